// Tessaly tests — the first-launch guide, the splash of later launches and the one hand-over to the tabs.
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "frame/TabBarViewController.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Button.h"
#include "platform/widgets/PageControl.h"
#include "platform/widgets/ScrollView.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from a fresh run, with the scripted server answering every unscripted request
// with the fallback JSON.
class FirstLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        server.setFallback(testsupport::ScriptedAnswer::json({{"code", 0}, {"RESULT", -1}}));
    }
    void TearDown() override {
        // Restores the default screen size, since one test changes it, and clears state again so
        // the window does not leak into the next test.
        plat::Application::setScreenSize(QSize(375, 667));
        frameprobes::freshRun();
    }

    FirstLaunchViewController* launch() {
        // The guide gets TabBarViewController::make to build the tabs screen it later hands over
        // to.
        auto* first = new FirstLaunchViewController(&TabBarViewController::make);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(first);
        window->makeKeyAndVisible();
        return first;
    }

    // Collects pages named guidePage1, guidePage2 and so on until the first missing number. With
    // no scroll view, the list is empty.
    static QStringList pageImages(FirstLaunchViewController* first) {
        QStringList names;
        auto* scroll = qobject_cast<plat::ScrollView*>(
            plat::viewWithTag(first->view(), FirstLaunchViewController::kScrollViewTag));
        for (int i = 1; scroll; ++i) {
            QWidget* page = scroll->findChild<QWidget*>(QString("guidePage%1").arg(i));
            if (!page)
                break;
            names << page->property("imageName").toString();
        }
        return names;
    }

    testsupport::ScriptedServer server;
};

TEST_F(FirstLaunchTest, FirstLaunchShowsFourGuidePagesUntilTheEndButton) {
    struct Case {
        QSize screen;
        const char* prefix;
    };
    for (const Case& c : {Case{{375, 667}, "introduce_big_"}, Case{{320, 480}, "introduce_small_"}}) {
        SCOPED_TRACE(c.prefix);
        // SetUp runs once per test, so each screen case in the loop resets state itself.
        frameprobes::freshRun();
        plat::Application::setScreenSize(c.screen);
        FirstLaunchViewController* first = launch();
        const QString p = c.prefix;
        EXPECT_EQ(pageImages(first), QStringList({p + "1", p + "2", p + "3", p + "4"}));
        auto* scroll = qobject_cast<plat::ScrollView*>(plat::viewWithTag(first->view(), 200));
        ASSERT_NE(scroll, nullptr);
        // The content is one screen-sized page per guide image, four across.
        EXPECT_EQ(scroll->contentSize(), QSizeF(c.screen.width() * 4, c.screen.height()));
        EXPECT_TRUE(scroll->isPagingEnabled());
        auto* dots = qobject_cast<plat::PageControl*>(plat::viewWithTag(first->view(), 201));
        ASSERT_NE(dots, nullptr);
        EXPECT_EQ(dots->numberOfPages(), 4);

        // The end button sits on the fourth page only.
        auto* end = frameprobes::find<plat::Button>(first->view(), "guideEndButton");
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->parentWidget()->objectName(), "guidePage4");
        // On a 375×667 screen the button is at x = (375 − 82) / 2 + 5 = 151, y = 667 − 50 = 617.
        // On 320×480 it is at 124, 430.
        EXPECT_EQ(end->geometry(), QRect((c.screen.width() - 82) / 2 + 5, c.screen.height() - 50, 82, 21));

        // After letting the loop run, nothing has been presented and kFirstUse is still unset: the
        // guide waits for the end button.
        testsupport::spin(50);
        EXPECT_FALSE(first->didPresent()) << "the guide waits for the worker";
        EXPECT_FALSE(plat::UserDefaults::standard().boolValue("kFirstUse"));

        // Moves to the fourth page and reports the end of deceleration, so the page control picks
        // up page 3 (zero-based).
        scroll->setContentOffset(QPointF(c.screen.width() * 3, 0));
        first->scrollViewDidEndDecelerating(scroll);
        EXPECT_EQ(dots->currentPage(), 3);

        // Tapping the end button presents the tabs screen and marks the guide as seen.
        frameprobes::tap(end);
        EXPECT_TRUE(first->didPresent());
        EXPECT_EQ(first->presentedViewController(), first->tabbarVc());
        EXPECT_TRUE(plat::UserDefaults::standard().boolValue("kFirstUse"));
    }
}

// With kFirstUse already set, the guide shows a single splash image and no page control. The
// hand-over is deferred, hence the wait.
TEST_F(FirstLaunchTest, LaterLaunchesHandOverFromTheSplashWithoutATap) {
    plat::UserDefaults::standard().setValue("kFirstUse", true);
    FirstLaunchViewController* first = launch();
    EXPECT_EQ(pageImages(first), QStringList({"firstlaunch_big"}));
    EXPECT_EQ(plat::viewWithTag(first->view(), 201), nullptr) << "no page control for one page";
    EXPECT_FALSE(first->didPresent()) << "the hand-over happens on the loop's next pass";
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->didPresent(); }, testsupport::machineTime(1000)));
    EXPECT_EQ(first->presentedViewController(), first->tabbarVc());
}

TEST_F(FirstLaunchTest, TheTabsArePresentedOnceWhenTheEndButtonAndAPushMeet) {
    FirstLaunchViewController* first = launch();
    plat::TabBarController* tabs = first->tabbarVc();
    ASSERT_NE(tabs, nullptr);
    frameprobes::tap(frameprobes::find<plat::Button>(first->view(), "guideEndButton"));
    // Both triggers fire before the loop runs, so the controller must present the tabs only once.
    first->scrollViewDisapper(); // push handling ends the guide at the same moment
    testsupport::spin(20);
    EXPECT_EQ(first->presentedViewController(), tabs);
    int tabBars = 0;
    // Counts TabBarViewController instances anywhere in the presented chain. Exactly one is
    // allowed.
    for (plat::ViewController* p : frameprobes::presentedChain(first))
        tabBars += qobject_cast<TabBarViewController*>(p) ? 1 : 0;
    EXPECT_EQ(tabBars, 1);
    EXPECT_EQ(first->tabbarVc(), tabs) << "the tab bar is created once";
    EXPECT_EQ(plat::Application::keyWindow()->rootViewController(), first) << "the guide stays the root";
}

} // namespace
