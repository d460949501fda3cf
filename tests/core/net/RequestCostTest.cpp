// Tessaly tests — what each request spares: its progress overlay is painted only after the grace time (a
// request answered sooner never flashes it, yet taps are blocked while it runs), and the signing settings are
// held in memory but follow a changed setting or config file.
#include "core/net/Hashes.h"
#include "core/net/QXNetAPIClient.h"
#include "core/net/Sha1Sign.h"
#include "core/util/Toast.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QFile>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// Counts the paints of request overlays (spinners) anywhere in the application.
class OverlayPaints : public QObject {
public:
    // Installing the filter on the application object sends every event of every object through
    // eventFilter, so overlays the client creates later are counted too. The destructor removes
    // the filter, so a count never outlives the scope it was made in.
    OverlayPaints() { qApp->installEventFilter(this); }
    ~OverlayPaints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A paint counts only when the watched object is a ProgressOverlay in Indeterminate mode
        // that also reports itself painted. Returning false lets every event go on to its target,
        // so the counting never changes what is drawn.
        auto* overlay = qobject_cast<plat::ProgressOverlay*>(watched);
        if (overlay && event->type() == QEvent::Paint &&
            overlay->mode() == plat::ProgressOverlay::Indeterminate && overlay->isPainted())
            ++count;
        return false;
    }
    int count = 0;
};

// Returns the first overlay with kHUDTag on the current key window, or nullptr when none is up.
// The tests read that null as the overlay having been taken away.
plat::ProgressOverlay* upHud() {
    for (plat::ProgressOverlay* overlay : plat::ProgressOverlay::overlaysOn(plat::Application::keyWindow()))
        if (plat::tag(overlay) == kHUDTag)
            return overlay;
    return nullptr;
}

class RequestCost : public ::testing::Test {
protected:
    // Each test points the shared client at the scripted server and starts from a fresh 375 by 667
    // key window with one button under a root view controller. The button's clicked signal bumps
    // taps, so a tap that something blocks leaves taps unchanged.
    void SetUp() override {
        server.useAsApiBase();
        plat::Application::resetKeyWindow();
        plat::Application::setScreenSize(QSize(375, 667));
        window = plat::Application::keyWindow();
        window->makeKeyAndVisible();
        auto* screen = new plat::ViewController;
        window->setRootViewController(screen);
        button = new plat::Button("提交", screen->view());
        button->setGeometry(100, 500, 175, 44);
        button->show();
        QObject::connect(button, &plat::Button::clicked, [this] { ++taps; });
    }
    // The grace time goes back to 300 ms because the cases change it and the setting outlives a
    // test. Overrides and the key window are reset, so neither leaks into the next test.
    void TearDown() override {
        plat::ProgressOverlay::setGraceTime(300);
        config::clearOverrides();
        plat::Application::resetKeyWindow();
        testsupport::spin(0);
    }
    // The click goes to the window handle at the button's centre, mapped into window coordinates.
    // Whatever lies on top at that point therefore receives it, which is how a covering overlay
    // can swallow it.
    void tap() {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          button->mapTo(window, button->rect().center()));
        testsupport::spin(0);
    }
    static QXNetAPIClient& client() { return QXNetAPIClient::sharedJsonClient(); }

    ScriptedServer server;
    plat::Window* window = nullptr;
    plat::Button* button = nullptr;
    int taps = 0;
};

TEST_F(RequestCost, OverlayBlocksAtOnceAndIsPaintedOnlyForARequestOutlastingTheGraceTime) {
    struct Case {
        const char* name;
        int graceMs;
        int answerDelayMs;
        bool painted;
    };
    // In the first case a 60 s grace time meets an immediate answer, so the overlay must come and
    // go with zero counted paints. In the second a 50 ms grace time meets an answer held back 1500
    // ms, so the overlay must be painted before the answer lands.
    const Case cases[] = {
        {"answered within the grace time", 60000, 0, false},
        {"answered after it", 50, 1500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The grace time is set before the request, because the request creates the overlay that
        // must use it.
        plat::ProgressOverlay::setGraceTime(c.graceMs);
        ScriptedAnswer answer = ScriptedAnswer::json({{"code", 0}});
        answer.delayMs = c.answerDelayMs;
        server.answer("home/index", answer);
        // A new counter for each case, so paints from one case never count toward the other.
        OverlayPaints paints;
        bool done = false;
        client().requestJsonDataWithPath(
            "home/index", {{"workerId", "7"}}, QXNetAPIClient::Get,
            [&](const QJsonValue&, const std::optional<NetError>&) { done = true; });
        // This is checked as soon as the call returns, before the event loop turns, so the overlay
        // must be put up synchronously inside requestJsonDataWithPath.
        ASSERT_NE(upHud(), nullptr) << "the overlay is up from the first moment";
        tap();
        EXPECT_EQ(taps, 0) << "and takes the taps at once";
        if (c.painted) {
            EXPECT_TRUE(
                waitUntil([] { return upHud() && upHud()->isPainted(); }, testsupport::machineTime(5000)));
        }
        ASSERT_TRUE(waitUntil([&] { return done; }, testsupport::machineTime(10000)));
        // The extra 50 ms lets the overlay's removal take effect before the check that none is
        // left.
        testsupport::spin(50);
        EXPECT_EQ(upHud(), nullptr) << "never left behind";
        EXPECT_EQ(paints.count > 0, c.painted) << paints.count << " paints";
        // The same tap must now reach the button, so the block lasted only while the request ran.
        // taps is reset so the next case starts from zero.
        tap();
        EXPECT_EQ(taps, 1);
        taps = 0;
    }
}

TEST_F(RequestCost, SigningFollowsAChangedSettingAndConfigFile) {
    // The expectation is the uppercased SHA-1 of the constant, the payload and the constant again,
    // so each check tells which constant creatSign used at that moment.
    auto expected = [](const QString& constant) {
        return Hashes::sha1(constant + "a1" + constant).toUpper();
    };
    EXPECT_EQ(Sha1Sign::creatSign("a1"), expected(config::defaultValue("sign/constant")));
    // The result is checked right after setting the override, with no wait, so the constant must
    // be looked up on each call and not kept from start-up.
    config::setOverride("sign/constant", "00000000000000aa");
    EXPECT_EQ(Sha1Sign::creatSign("a1"), expected("00000000000000aa")) << "an override counts at once";
    config::clearOverrides();
    EXPECT_EQ(Sha1Sign::creatSign("a1"), expected(config::defaultValue("sign/constant")));

    // A written config file is noticed without a restart.
    {
        // The braces destroy the QSettings object, which writes the file, before the wait begins.
        // The change is then polled for up to 5 s, since it is noticed only after some delay.
        QSettings file(config::configFilePath(), QSettings::IniFormat);
        file.setValue("sign/constant", "00000000000000bb");
    }
    EXPECT_TRUE(waitUntil([&] { return Sha1Sign::creatSign("a1") == expected("00000000000000bb"); },
                          testsupport::machineTime(5000)));
    // Removing the file must bring back the default constant. It also leaves no file behind for
    // the tests that follow.
    QFile::remove(config::configFilePath());
    EXPECT_TRUE(waitUntil(
        [&] { return Sha1Sign::creatSign("a1") == expected(config::defaultValue("sign/constant")); },
        testsupport::machineTime(5000)));
}

} // namespace
