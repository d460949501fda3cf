// Tessaly tests — the upgrade check run on activation, against a server slow to answer it: its overlay
// shows and takes the taps on what the screen shows, but holds no way out (the login's back, the tab bar),
// and its alert still comes with the answer; an upgrade whose store page nothing opens says so.
#include "account/UserLoginViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "frame/AppDelegate.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TabBarController.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::machineTime;
using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

// A tap as a finger makes it: through the window, where a progress overlay may take it.
void fingerTap(QWidget* widget) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
    testsupport::spin(0);
}

// The upgrade check's overlay (the only request under way), while it is up.
plat::ProgressOverlay* checkOverlay() {
    for (plat::ProgressOverlay* overlay : plat::ProgressOverlay::overlaysOn(nullptr))
        if (overlay->mode() == plat::ProgressOverlay::Indeterminate)
            return overlay;
    return nullptr;
}

bool anySpinnerUp() {
    for (plat::ProgressOverlay* overlay : plat::ProgressOverlay::overlaysOn(nullptr))
        if (overlay->mode() == plat::ProgressOverlay::Indeterminate)
            return true;
    return false;
}

plat::AlertView* upgradeAlert() {
    for (plat::AlertView* alert : plat::AlertView::openAlerts())
        if (alert->title() == "升级" && alert->isVisibleAlert())
            return alert;
    return nullptr;
}

const QJsonObject kNoUpgrade{{"code", 0}, {"FLAG", 1}};
const QJsonObject kOptionalUpgrade{{"code", 0}, {"FLAG", 0}, {"UPGRADE", 0}, {"DESCRIPTION", "新版本"}};

class ActivationCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        plat::UrlOpener::resetForTests(true);
        server.useAsApiBase();
        server.setFallback(ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}, {"CODE", 0}}));
        server.answerJson("common/clientVersion", kNoUpgrade);
        // Past the guide; nobody logged in, so the login is presented over the home page at start.
        plat::UserDefaults::standard().setValue("kFirstUse", true);
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions();
        first = qobject_cast<FirstLaunchViewController*>(delegate->window()->rootViewController());
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(waitUntil([&] { return login() != nullptr && !anySpinnerUp(); }, machineTime(5000)));
    }
    void TearDown() override {
        for (plat::AlertView* alert : plat::AlertView::openAlerts())
            alert->dismiss();
        delegate.reset();
        plat::UrlOpener::resetForTests(true);
        frameprobes::freshRun();
    }

    UserLoginViewController* login() const {
        for (plat::ViewController* p : frameprobes::presentedChain(first))
            if (auto* l = frameprobes::presentedRoot<UserLoginViewController>(p))
                return l;
        return nullptr;
    }
    // The window comes to the front again: the check asks the server, which answers with `answer`.
    void activateWith(const ScriptedAnswer& answer) {
        server.answer("common/clientVersion", answer);
        server.clearRequests();
        plat::Application::instance()->setActive(false);
        plat::Application::instance()->setActive(true);
        ASSERT_TRUE(server.waitForRequests(1, machineTime(5000), "common/clientVersion"));
        ASSERT_NE(checkOverlay(), nullptr) << "the check shows its overlay while it waits";
    }
    QWidget* tabButton(int tab) const {
        return first->tabbarVc()->tabBar()->findChild<QWidget*>(QStringLiteral("tab%1").arg(tab));
    }

    testsupport::ScriptedServer server;
    std::unique_ptr<AppDelegate> delegate;
    FirstLaunchViewController* first = nullptr;
};

TEST_F(ActivationCheckTest, TheChecksOverlayLeavesTheWaysOutAndItsAlertStillComes) {
    // Answered well after the taps below (a check that held them would still hold them then).
    ScriptedAnswer late = ScriptedAnswer::json(kOptionalUpgrade);
    late.delayMs = machineTime(3000);
    activateWith(late);
    if (HasFatalFailure())
        return;

    // What the screen shows stays under the overlay: the login button is not a way out.
    login()->uidField()->setText("demo");
    login()->pwdField()->setText("123456");
    fingerTap(frameprobes::find<plat::Button>(login()->view(), "loginButton"));
    testsupport::spin(100);
    EXPECT_TRUE(server.requests("login/index").isEmpty()) << "the overlay took the tap";

    QWidget* back = login()->navigationItem()->leftBarButtonItems().value(0)->customView();
    ASSERT_NE(back, nullptr);
    fingerTap(back);
    EXPECT_EQ(login(), nullptr) << "the login's back closes it at once";

    plat::TabBarController* tabs = first->tabbarVc();
    fingerTap(tabButton(1));
    EXPECT_EQ(tabs->selectedIndex(), 1) << "the tab bar selects at once";
    fingerTap(tabButton(0));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_NE(checkOverlay(), nullptr) << "the check still waits, under its overlay";
    EXPECT_EQ(upgradeAlert(), nullptr);

    ASSERT_TRUE(waitUntil([] { return upgradeAlert() != nullptr; }, machineTime(8000)))
        << "the answer still brings its alert";
    EXPECT_EQ(checkOverlay(), nullptr);
}

TEST_F(ActivationCheckTest, AStorePageThatNothingOpensSaysSoAndTheAlertCloses) {
    plat::UrlOpener::setDesktopForTests([](const QUrl&) { return false; }); // no browser
    activateWith(ScriptedAnswer::json(kOptionalUpgrade));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntil([] { return upgradeAlert() != nullptr; }, machineTime(5000)));
    frameprobes::tap(upgradeAlert()->buttonWidgets().at(1)); // "更新"
    EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("打开失败"); }));
    EXPECT_TRUE(waitUntil([] { return upgradeAlert() == nullptr; })) << "the alert closes as before";
}

} // namespace
