// Tessaly tests — a request that changes something keeps its screen until it is answered, also when the
// screen starts it while it loads; a load started there lets the screen be left.
#include "core/net/QXNetAPIClient.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/Toast.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QImage>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// True only for an overlay on the key window that carries kHUDTag and is up; overlays without that
// tag are ignored.
bool hudUp() {
    for (plat::ProgressOverlay* overlay : plat::ProgressOverlay::overlaysOn(plat::Application::keyWindow()))
        if (plat::tag(overlay) == kHUDTag && overlay->isUp())
            return true;
    return false;
}

// A tap as a finger makes it: through the window, where a progress overlay may take it.
void fingerTap(QWidget* widget) {
    // The click goes to the window handle at the widget's centre, mapped into window coordinates,
    // so whatever lies on top at that point receives it. spin(0) then lets the click be handled
    // before the caller asserts.
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
    testsupport::spin(0);
}

TEST(ChangeWhileLoading, TheWayBackIsTakenOnlyFromALoad) {
    ScriptedServer server;
    server.useAsApiBase();
    // An 8×8 image gives the upload case a real image part.
    const QImage photo = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image;
    }();
    // Returns a sender for a signed GET to the route. The completion is null because only the
    // screen's behaviour is checked.
    auto signedGet = [](const QString& route) {
        return [route] {
            QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(route, {{"phone", "13912345678"}},
                                                                       QXNetAPIClient::Get, nullptr);
        };
    };
    struct Case {
        QString route;
        std::function<void()> send; // started while the screen loads
        bool leavable;
    };
    // Only the plain load, home/index, may be left while it runs; every other case changes
    // something and must keep its screen.
    const std::vector<Case> cases = {
        {"home/index", signedGet("home/index"), true},
        {"common/getNoteMsg",
         [] {
             QXNetAPIManager::sharedManager().request_getPhoneIdentifier({{"phone", "1"}}, nullptr);
         },
         false},
        {"login/index",
         [] {
             QXNetAPIManager::sharedManager().requestQX("login/index", {{"name", "a"}}, nullptr);
         },
         false},
        {"common/checkNoteMsg",
         [] {
             QXNetAPIManager::sharedManager().requestQX("common/checkNoteMsg", {{"noteMsg", "1"}}, nullptr);
         },
         false},
        {"center/carInfo",
         [photo] {
             QXNetAPIClient::sharedJsonClient().uploadImagesToPath(
                 "center/carInfo", {{"img", QVariant::fromValue(photo)}}, {}, nullptr, false);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route.toStdString());
        // Each case builds a fresh key window with a root screen and a pushed screen, so the
        // navigation bar has a back button and leaving shows the root.
        plat::Application::resetKeyWindow();
        plat::Window* window = plat::Application::keyWindow();
        auto* root = new plat::ViewController;
        auto* nav = new plat::NavigationController(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // QPointer, because the pushed screen may be destroyed once it is popped; data() then
        // gives null instead of a dangling pointer.
        QPointer<plat::ViewController> screen = new plat::ViewController;
        nav->pushViewController(screen, false);
        testsupport::spin(0);

        // The answer is held back 800 ms so the request is still running when the back button is
        // tapped.
        ScriptedAnswer late = ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}});
        late.delayMs = 800;
        server.answer(c.route, late);
        const int before = server.requests(c.route).size();
        {
            // The request is sent inside the load scope, and the scope ends right after, long
            // before the answer. What the screen does while waiting is therefore decided after the
            // scope has closed.
            plat::ViewController::LoadScope load(screen);
            c.send();
        }
        ASSERT_TRUE(server.waitForRequests(before + 1, testsupport::machineTime(5000), c.route));
        // Both kinds of request put the HUD up; they differ only in whether the tap through it is
        // taken.
        ASSERT_TRUE(hudUp());
        ASSERT_NE(nav->navigationBar()->backButton(), nullptr);
        fingerTap(nav->navigationBar()->backButton());
        if (c.leavable) {
            EXPECT_EQ(nav->topViewController(), root) << "a load is left";
        } else {
            // For a change, the tap is refused while the HUD is up. Once the answer arrives and
            // the HUD goes, a second tap leaves.
            EXPECT_EQ(nav->topViewController(), screen.data()) << "a change keeps its screen";
            ASSERT_TRUE(waitUntil([] { return !hudUp(); }, testsupport::machineTime(5000)));
            fingerTap(nav->navigationBar()->backButton());
            EXPECT_EQ(nav->topViewController(), root) << "until it is answered";
        }
        testsupport::spin(900); // the late answer of a load that was left
        // Exactly one request: neither the tap nor leaving the screen sent it again.
        EXPECT_EQ(server.requests(c.route).size(), before + 1);
    }
    plat::Application::resetKeyWindow();
    testsupport::spin(0);
}

} // namespace
