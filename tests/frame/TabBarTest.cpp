// Tessaly tests — the three tabs, their look and the "我的" tab's login guard.
#include "account/HomeMyViewController.h"
#include "account/UserLoginViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "frame/TabBarViewController.h"
#include "orders/HomeTaskViewController.h"
#include "orders/HomeViewController.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"
#include "support/ScriptedServer.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using frameprobes::presentedChain;
using frameprobes::presentedRoot;

// Sets kFirstUse, then shows a FirstLaunchViewController built with TabBarViewController::make as
// the window's root. After waiting for it to present, the test takes the tab bar controller from
// it.
class TabBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        // The fallback answers every unscripted route with RESULT and CODE -1.
        server.setFallback(testsupport::ScriptedAnswer::json({{"code", 0}, {"RESULT", -1}, {"CODE", -1}}));
        plat::UserDefaults::standard().setValue("kFirstUse", true);
        first = new FirstLaunchViewController(&TabBarViewController::make);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(first);
        window->makeKeyAndVisible();
        ASSERT_TRUE(testsupport::waitUntil([&] { return first->didPresent(); }));
        tabs = first->tabbarVc();
    }
    void TearDown() override { frameprobes::freshRun(); }

    // Counts the view controllers presented from the tabs whose root is a UserLoginViewController.
    // The tests compare counts before and after taps, because any login screens already shown are
    // part of the count.
    int loginScreensShown() const {
        int n = 0;
        for (plat::ViewController* p : presentedChain(tabs))
            if (presentedRoot<UserLoginViewController>(p))
                ++n;
        return n;
    }

    testsupport::ScriptedServer server;
    FirstLaunchViewController* first = nullptr;
    plat::TabBarController* tabs = nullptr;
};

// Each of the three tabs holds its own home screen and has a title, both images, both title
// colours and a title offset of (0, -5). The navigation bar title colour is checked too, and the
// first tab must be selected at start.
TEST_F(TabBarTest, ThreeTabsEachInItsNavigationController) {
    const QList<plat::ViewController*> controllers = tabs->viewControllers();
    ASSERT_EQ(controllers.size(), 3);
    EXPECT_NE(presentedRoot<HomeViewController>(controllers[0]), nullptr);
    EXPECT_NE(presentedRoot<HomeTaskViewController>(controllers[1]), nullptr);
    EXPECT_NE(presentedRoot<HomeMyViewController>(controllers[2]), nullptr);
    const QStringList titles = {"首页", "订单", "我的"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        plat::TabBarItem* item = controllers[i]->tabBarItem();
        EXPECT_EQ(item->title, titles[i]);
        EXPECT_FALSE(item->image.isNull());
        EXPECT_FALSE(item->selectedImage.isNull());
        EXPECT_EQ(item->titleColor, plat::rgba(0.6, 0.6, 0.6));
        EXPECT_EQ(item->selectedTitleColor, plat::rgba(0.81, 0, 0));
        EXPECT_EQ(item->titlePositionAdjustment, QPoint(0, -5));
    }
    EXPECT_EQ(plat::NavigationBar::appearance().titleColor, plat::rgba(0.33, 0.33, 0.33));
    EXPECT_EQ(tabs->selectedIndex(), 0);
}

// With no uid, tapping tab 2 leaves tab 1 selected and presents exactly one login screen. Once uid
// is set to "1001", the same tap selects tab 2 and presents no further login screen.
TEST_F(TabBarTest, MyTabAsksForALoginWhileNobodyIsLoggedIn) {
    const int before = loginScreensShown();
    tabs->tapTab(1);
    EXPECT_EQ(tabs->selectedIndex(), 1) << "other tabs need no login";
    tabs->tapTab(2);
    EXPECT_EQ(tabs->selectedIndex(), 1) << "the current tab stays";
    EXPECT_EQ(loginScreensShown(), before + 1);

    QXUser::sharedUser().uid = "1001";
    tabs->tapTab(2);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(loginScreensShown(), before + 1);
}

// setSelectedIndex goes around the tap guard, so tab 2 is selected with no login screen even
// though nobody is logged in.
TEST_F(TabBarTest, SelectingByIndexSkipsTheGuard) {
    const int before = loginScreensShown();
    tabs->setSelectedIndex(2);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(loginScreensShown(), before);
}

} // namespace

// The home tab's title must stay a visible Label reading "Tessaly" after each trip. No label named
// "navigationTitle" may appear in the bar.
TEST_F(TabBarTest, HomePageKeepsItsTitleAfterPushedScreensAndTabSwitches) {
    auto* homeNav = qobject_cast<plat::NavigationController*>(tabs->viewControllers().at(0));
    ASSERT_NE(homeNav, nullptr);
    // Returns an empty string when the title widget is not a Label or is hidden, so a replaced or
    // hidden title fails the comparison.
    auto shownTitle = [&]() -> QString {
        auto* label = qobject_cast<plat::Label*>(homeNav->navigationBar()->titleWidget());
        return label && !label->isHidden() ? label->text() : QString();
    };
    EXPECT_EQ(shownTitle(), "Tessaly");
    struct Trip {
        const char* name;
        std::function<void()> goAndComeBack;
    };
    const Trip trips[] = {
        {"a pushed screen",
         [&] {
             homeNav->pushViewController(new plat::ViewController, false);
             homeNav->popViewController(false);
         }},
        {"another tab",
         [&] {
             tabs->tapTab(1);
             tabs->tapTab(0);
         }},
        {"both, twice",
         [&] {
             for (int i = 0; i < 2; ++i) {
                 homeNav->pushViewController(new plat::ViewController, false);
                 tabs->tapTab(1);
                 tabs->tapTab(0);
                 homeNav->popViewController(false);
             }
         }},
    };
    // The trips run one after another with no reset, so each trip starts from the state the
    // previous one left.
    for (const Trip& trip : trips) {
        SCOPED_TRACE(trip.name);
        trip.goAndComeBack();
        // Lets queued events run before the title is read.
        testsupport::spin(0);
        EXPECT_EQ(tabs->selectedIndex(), 0);
        EXPECT_EQ(shownTitle(), "Tessaly");
        EXPECT_EQ(homeNav->navigationBar()->findChildren<plat::Label*>("navigationTitle").size(), 0)
            << "the tab's name never stands in for the page's own title";
    }
}
