// Tessaly tests — screens: lifecycle order through push, present, dismiss and pop; tabs; bars.
#include <QPointer>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"

namespace {

// Function-local static, so every Recorder in every test appends to one list that outlives each
// test; a test calls take() first to drop what earlier tests left.
QStringList& events() {
    static QStringList list;
    return list;
}

// Logs each lifecycle callback as "<objectName>.<event>", so a test can compare the exact order
// across several screens with one list comparison.
class Recorder : public plat::ViewController {
public:
    explicit Recorder(const QString& name) { setObjectName(name); }
    // The view's size when viewDidLoad ran. Tests compare it with the room left by bars, e.g.
    // 375x(667-64) under a navigation bar, to show layout was done before loading.
    QSize sizeAtLoad;

protected:
    void viewDidLoad() override {
        sizeAtLoad = view()->size();
        events() << objectName() + ".didLoad";
    }
    void viewWillAppear(bool) override { events() << objectName() + ".willAppear"; }
    void viewDidAppear(bool) override { events() << objectName() + ".didAppear"; }
    void viewWillDisappear(bool) override { events() << objectName() + ".willDisappear"; }
    void viewDidDisappear(bool) override { events() << objectName() + ".didDisappear"; }
};

// Returns everything logged since the last call and empties the list, so each expectation sees
// only the events of the step just before it.
QStringList take() {
    QStringList out = events();
    events().clear();
    return out;
}

using NavigationTest = UiTest;

TEST_F(NavigationTest, LifecycleFollowsThePhonesOrderThroughPushPresentDismissPop) {
    // Discards whatever earlier tests or fixture setup logged into the shared list.
    take();
    auto* a = new Recorder("A");
    auto* nav = new plat::NavigationController(a);
    window->setRootViewController(nav);
    EXPECT_EQ(take(), QStringList({"A.didLoad", "A.willAppear", "A.didAppear"}));

    auto* b = new Recorder("B");
    nav->pushViewController(b, true);
    // The incoming screen loads first. Then both will-callbacks run, outgoing before incoming, and
    // then both did-callbacks in the same order.
    EXPECT_EQ(take(),
              QStringList({"B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(nav->viewControllers(), QList<plat::ViewController*>({a, b}));
    EXPECT_EQ(b->navigationController(), nav);

    auto* c = new Recorder("C");
    auto* modalNav = new plat::NavigationController(c);
    bool completed = false;
    // Presenting from b puts the modal over the whole stack. The completion only sets a flag, so
    // the test can tell when it ran.
    b->presentViewController(modalNav, true, [&] { completed = true; });
    EXPECT_FALSE(completed) << "completions come through the event loop";
    EXPECT_EQ(take(),
              QStringList({"C.didLoad", "B.willDisappear", "C.willAppear", "B.didDisappear", "C.didAppear"}));
    testsupport::spin(0);
    EXPECT_TRUE(completed);
    EXPECT_EQ(window->topViewController(), c);
    // The presenter recorded is the navigation controller holding b, not b itself.
    EXPECT_EQ(c->presentingViewController(), nav);
    EXPECT_EQ(c->navigationController(), modalNav);

    // A second modal stacks on the first; dismissing from the bottom closes both.
    auto* d = new Recorder("D");
    c->presentViewController(d, false);
    EXPECT_EQ(take(),
              QStringList({"D.didLoad", "C.willDisappear", "D.willAppear", "C.didDisappear", "D.didAppear"}));
    QPointer<plat::ViewController> watchD(d), watchModal(modalNav);
    // Dismissing from the bottom presenter takes away both modals. Only the top screen D and the
    // revealed B get callbacks; C, hidden in between, gets none.
    nav->dismissViewController(true);
    EXPECT_EQ(take(), QStringList({"D.willDisappear", "B.willAppear", "D.didDisappear", "B.didAppear"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    // Deletion of the dismissed controllers is deferred to the event loop, so the QPointers are
    // checked only after a spin.
    testsupport::spin(0);
    EXPECT_TRUE(watchD.isNull());
    EXPECT_TRUE(watchModal.isNull());

    QPointer<plat::ViewController> watchB(b);
    EXPECT_EQ(nav->popViewController(true), b);
    EXPECT_EQ(take(), QStringList({"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
    testsupport::spin(0);
    EXPECT_TRUE(watchB.isNull()) << "a popped screen that the stack owned is deleted";
    // With only the root left, pop returns nullptr and the stack is unchanged.
    EXPECT_EQ(nav->popViewController(), nullptr) << "the root stays";
}

// Callbacks go only to the screen leaving the top and the one it reveals. Screens popped from
// under it are skipped.
TEST_F(NavigationTest, PopToRootAndToAGivenScreenSkipTheHiddenOnes) {
    auto* a = new Recorder("A");
    auto* nav = new plat::NavigationController(a);
    window->setRootViewController(nav);
    auto* b = new Recorder("B");
    auto* c = new Recorder("C");
    auto* d = new Recorder("D");
    nav->pushViewController(b);
    nav->pushViewController(c);
    nav->pushViewController(d);
    take();
    // Removed screens come back bottom to top: popping to b from [a,b,c,d] gives [c,d].
    EXPECT_EQ(nav->popToViewController(b), QList<plat::ViewController*>({c, d}));
    EXPECT_EQ(take(), QStringList({"D.willDisappear", "B.willAppear", "D.didDisappear", "B.didAppear"}));
    EXPECT_EQ(nav->popToRootViewController(), QList<plat::ViewController*>({b}));
    EXPECT_EQ(nav->topViewController(), a);
    // Already at the root, nothing is removed and the list is empty.
    EXPECT_TRUE(nav->popToRootViewController().isEmpty());
}

TEST_F(NavigationTest, BarShowsTitleItemsAndABackButtonThatPops) {
    auto* a = new Recorder("A");
    a->setTitle("首页");
    auto* nav = new plat::NavigationController(a);
    window->setRootViewController(nav);
    // The root screen has nothing to go back to, so the bar shows no back button.
    EXPECT_EQ(nav->navigationBar()->backButton(), nullptr);
    auto* b = new Recorder("B");
    b->setTitle("订单详情");
    nav->pushViewController(b);
    ASSERT_NE(nav->navigationBar()->backButton(), nullptr);
    // The fixture's screen is 375x667 and the bar is 64 high, so content starts at y=64 and is 603
    // high.
    EXPECT_EQ(b->view()->mapTo(window, QPoint(0, 0)), QPoint(0, 64)) << "content starts under the bar";
    EXPECT_EQ(b->view()->height(), 667 - 64);
    EXPECT_EQ(b->sizeAtLoad, QSize(375, 667 - 64)) << "viewDidLoad already sees the room the bar leaves";

    auto* right = new plat::Button("删除");
    right->resize(40, 30);
    b->navigationItem()->setRightBarButtonItem(plat::BarButtonItem::withCustomView(right));
    EXPECT_EQ(right->parentWidget(), nav->navigationBar());
    // QRect::right() is inclusive, hence +1. The custom view's right edge sits 16 px in from the
    // 375-wide bar, at x=359.
    EXPECT_EQ(right->geometry().right() + 1, 375 - 16);

    tapOn(nav->navigationBar()->backButton());
    EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(NavigationTest, TabsSelectByTapThroughTheHookAndInCodeWithoutIt) {
    auto* tabs = new plat::TabBarController;
    QList<plat::ViewController*> roots;
    for (const char* name : {"T0", "T1", "T2"}) {
        auto* r = new Recorder(name);
        r->setTitle(name);
        roots << new plat::NavigationController(r);
    }
    tabs->setViewControllers(roots);
    QList<int> asked;
    bool allow = false;
    // The hook records the index of the tab asked for and answers with `allow`, which the test
    // flips later.
    tabs->setShouldSelect([&](plat::TabBarController* t, plat::ViewController* vc) {
        asked << int(t->viewControllers().indexOf(vc));
        return allow;
    });
    window->setRootViewController(tabs);
    take();

    // Tab buttons are found by object name ("tab0".."tab2").
    tapOn(tabs->tabBar()->findChild<QWidget*>("tab2"));
    EXPECT_EQ(asked, QList<int>({2}));
    EXPECT_EQ(tabs->selectedIndex(), 0) << "the hook refused";
    // A refused tap changes no screen, so no lifecycle events are logged.
    EXPECT_TRUE(take().isEmpty());

    tabs->setSelectedIndex(2);
    EXPECT_EQ(asked.size(), 1) << "selection in code skips the hook";
    // T2 is loaded only on its first selection, before the appearance callbacks run.
    EXPECT_EQ(take(), QStringList({"T2.didLoad", "T0.willDisappear", "T2.willAppear", "T0.didDisappear",
                                   "T2.didAppear"}));

    allow = true;
    tapOn(tabs->tabBar()->findChild<QWidget*>("tab1"));
    EXPECT_EQ(tabs->selectedIndex(), 1);

    auto* t2 = static_cast<plat::NavigationController*>(roots[2])->topViewController();
    // T2's root loaded below both bars: 667 minus 64 minus the tab bar height.
    EXPECT_EQ(static_cast<Recorder*>(t2)->sizeAtLoad,
              QSize(375, 667 - 64 - plat::TabBarController::kTabBarHeight));

    // A pushed screen that hides the bottom bar gives its room to the content.
    auto* nav = static_cast<plat::NavigationController*>(roots[1]);
    auto* pushed = new Recorder("P");
    pushed->setHidesBottomBarWhenPushed(true);
    // While the tab bar shows, the tab's navigation view stops above it.
    EXPECT_EQ(nav->view()->height(), 667 - plat::TabBarController::kTabBarHeight);
    nav->pushViewController(pushed);
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_EQ(nav->view()->height(), 667);
    // The pushed screen loads with the tab bar already gone, so only the 64-high navigation bar is
    // taken off.
    EXPECT_EQ(pushed->sizeAtLoad, QSize(375, 667 - 64));
    nav->popViewController();
    EXPECT_FALSE(tabs->isTabBarHidden());
}

TEST_F(NavigationTest, TheTabBarLeavesOnlyALoadOfWhatItsTabShowsAndAbandonsIt) {
    struct Case {
        const char* name;
        // Each case runs on a fresh tab controller and tab 1 is tapped. The loader's tab decides
        // whether the tap may leave the overlay's screen.
        int loader; // the tab whose first screen the overlay's load belongs to; -1: no load (a change)
        bool lets;  // the tap on another tab goes through
    };
    const Case cases[] = {
        {"a load of the tab shown", 0, true},
        {"a change", -1, false},
        {"a load of a tab not shown", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tabs = new plat::TabBarController;
        QList<plat::ViewController*> roots;
        for (const char* name : {"T0", "T1", "T2"})
            roots << new plat::NavigationController(new Recorder(name));
        tabs->setViewControllers(roots);
        window->setRootViewController(tabs);
        auto root = [&](int tab) {
            return static_cast<plat::NavigationController*>(roots[tab])->topViewController();
        };
        // Null for the "change" case, meaning the overlay is not tied to any screen's load.
        plat::ViewController* loader = c.loader >= 0 ? root(c.loader) : nullptr;
        plat::ViewController::LoadTicket load, otherLoad;
        {
            // Within the scope, currentLoad() gives a ticket tied to the given screen. The ticket
            // stays usable after the scope ends.
            plat::ViewController::LoadScope scope(loader);
            load = plat::ViewController::currentLoad();
        }
        {
            // A load belonging to tab 1, the tab being tapped to, which must survive the switch.
            plat::ViewController::LoadScope scope(root(1));
            otherLoad = plat::ViewController::currentLoad();
        }
        // Held in a QPointer because the overlay may be gone after the tap when the switch goes
        // through.
        QPointer<plat::ProgressOverlay> overlay = plat::ProgressOverlay::showOn(window);
        overlay->setLeavableScreen(loader);
        ASSERT_TRUE(overlay->isUp());

        tapOn(tabs->tabBar()->findChild<QWidget*>("tab1"));
        EXPECT_EQ(tabs->selectedIndex(), c.lets ? 1 : 0);
        EXPECT_EQ(overlay && overlay->isUp(), !c.lets) << "the overlay goes with the load";
        EXPECT_EQ(load.isAbandoned(), c.lets);
        EXPECT_FALSE(otherLoad.isAbandoned()) << "the tab come into view keeps its loads";
        if (overlay)
            overlay->dismiss(false);
        // Clearing the root and spinning tears down this case's tabs and overlay before the next
        // case builds new ones.
        window->setRootViewController(nullptr);
        testsupport::spin(0);
    }
}

// Dismiss sent from a screen pushed inside a presented navigation closes that whole navigation.
// Only C2 on top and A underneath get callbacks.
TEST_F(NavigationTest, DismissFromInsideAPresentedNavigationClosesIt) {
    auto* a = new Recorder("A");
    window->setRootViewController(a);
    auto* c = new Recorder("C");
    auto* modal = new plat::NavigationController(c);
    a->presentViewController(modal, true);
    auto* c2 = new Recorder("C2");
    modal->pushViewController(c2);
    take();
    c2->dismissViewController(true);
    EXPECT_EQ(take(), QStringList({"C2.willDisappear", "A.willAppear", "C2.didDisappear", "A.didAppear"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
}

} // namespace
