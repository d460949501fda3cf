// Tessaly tests — the upgrade offer end to end: the client started against a sandbox that offers an optional
// or a compulsory upgrade shows the "升级" alert with the buttons of that offer.
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "frame/AppDelegate.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "support/SandboxProcess.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Titles come in buttonWidgets order, the same order the tests use when they tap a button by
// index.
QStringList buttonTitles(plat::AlertView* alert) {
    QStringList titles;
    for (plat::Button* button : alert->buttonWidgets())
        titles << button->title();
    return titles;
}

// The first open alert titled "升级" that is visible, or null when none is.
plat::AlertView* upgradeAlert() {
    for (plat::AlertView* alert : plat::AlertView::openAlerts())
        if (alert->title() == "升级" && alert->isVisibleAlert())
            return alert;
    return nullptr;
}

// Counts the version requests in the sandbox log; each activation is meant to add one.
int versionChecks(const testsupport::SandboxProcess& sandbox) {
    return int(QString::fromUtf8(sandbox.log()).count("/common/clientVersion"));
}

// The sandbox is made inside each test, since each test starts it with its own arguments.
class UpgradeJourney : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        // Clears the record of opened addresses, which the tests read to see what "更新" opened.
        plat::UrlOpener::resetForTests(true);
    }
    void TearDown() override {
        // Open alerts are dismissed before the client is destroyed, so none is left for the next
        // test.
        for (plat::AlertView* alert : plat::AlertView::openAlerts())
            alert->dismiss();
        delegate.reset();
        frameprobes::freshRun();
    }
    // Starts the client; the window coming to the front is what asks for the version.
    void start() {
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions();
        bringToFront();
    }
    static void bringToFront() {
        // Going inactive and then active again makes an activation, which is what asks for the
        // version.
        plat::Application::instance()->setActive(false);
        plat::Application::instance()->setActive(true);
    }
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(UpgradeJourney, AnOptionalUpgradeOffersCancelAndUpdate) {
    testsupport::SandboxProcess sandbox({"--client-version", "optional"});
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    start();
    ASSERT_TRUE(
        testsupport::waitUntil([] { return upgradeAlert() != nullptr; }, testsupport::machineTime(8000)));
    EXPECT_NE(qobject_cast<FirstLaunchViewController*>(delegate->window()->rootViewController()), nullptr)
        << "the alert comes over the first screen";
    plat::AlertView* alert = upgradeAlert();
    EXPECT_EQ(alert->message(), "1.1.0 版本：订单大厅加载更快，修复已知问题。");
    EXPECT_EQ(buttonTitles(alert), (QStringList{"取消", "更新"}));

    // "取消" only closes it; the next activation asks again and "更新" opens the store page.
    frameprobes::tap(alert->buttonWidgets().at(0));
    // "取消" closes the alert without opening any address.
    ASSERT_TRUE(testsupport::waitUntil([] { return upgradeAlert() == nullptr; }));
    EXPECT_TRUE(plat::UrlOpener::opened().isEmpty());
    // A new activation asks again, and the offer is still there, so the alert comes back.
    bringToFront();
    ASSERT_TRUE(
        testsupport::waitUntil([] { return upgradeAlert() != nullptr; }, testsupport::machineTime(8000)));
    // Index 1 is "更新" in the order checked above.
    frameprobes::tap(upgradeAlert()->buttonWidgets().at(1));
    ASSERT_TRUE(testsupport::waitUntil([] { return !plat::UrlOpener::opened().isEmpty(); }));
    EXPECT_EQ(plat::UrlOpener::opened().first().host(), "itunes.apple.com");
}

TEST_F(UpgradeJourney, ACompulsoryUpgradeSetAtRunTimeOffersOnlyUpdate) {
    testsupport::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    start();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return versionChecks(sandbox) >= 1; }, testsupport::machineTime(8000)));
    // The answer to the first check is given time to be handled, so an alert it brought would be
    // seen.
    testsupport::spin(200);
    EXPECT_EQ(upgradeAlert(), nullptr) << "the installed client is current";

    QByteArray body;
    // The sandbox's offer is changed to compulsory while the client runs; a status other than 200
    // stops the test with the reply body.
    ASSERT_EQ(sandbox.admin("POST", "client-version?kind=compulsory", &body), 200) << body.constData();
    // The change takes effect only on the next check, which this activation triggers.
    bringToFront();
    ASSERT_TRUE(
        testsupport::waitUntil([] { return upgradeAlert() != nullptr; }, testsupport::machineTime(8000)));
    EXPECT_EQ(buttonTitles(upgradeAlert()), QStringList{"更新"});
    frameprobes::tap(upgradeAlert()->buttonWidgets().at(0));
    ASSERT_TRUE(testsupport::waitUntil([] { return !plat::UrlOpener::opened().isEmpty(); }));
}

TEST_F(UpgradeJourney, AnUnreadableVersionAnswerOffersNoAlert) {
    testsupport::SandboxProcess sandbox(
        {"--client-version", "optional", "--fault", "common/clientVersion=badtypes"});
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    start();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return versionChecks(sandbox) >= 1; }, testsupport::machineTime(8000)));
    // The unreadable answer is given time to be handled before the test checks that it brought no
    // alert.
    testsupport::spin(300);
    EXPECT_EQ(upgradeAlert(), nullptr);
}

} // namespace
