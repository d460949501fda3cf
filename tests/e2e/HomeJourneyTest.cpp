// Tessaly tests — the worker's way to the home page against the sandbox: guide, login, the filled home
// page, a grab of the offered order; a second start lands there silently; a failing login service
// leaves an empty home page and the login on the "我的" tab, without a crash.
#include "account/UserLoginViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "app/MessageCell.h"
#include "app/QXBannarsView.h"
#include "frame/AppDelegate.h"
#include "frame/TabBarViewController.h"
#include "orders/GrabAtOnceCell.h"
#include "orders/HomeCell.h"
#include "orders/HomeViewController.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/widgets/TableView.h"
#include "support/SandboxProcess.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using frameprobes::presentedChain;
using frameprobes::presentedRoot;

// Returns null when the window's root screen is not a FirstLaunchViewController, because
// qobject_cast yields null on a class mismatch.
FirstLaunchViewController* rootOf(const AppDelegate& delegate) {
    return qobject_cast<FirstLaunchViewController*>(delegate.window()->rootViewController());
}

// Walks every screen in the presented chain over `first` and returns the first one whose root is a
// login screen. It returns null when no login is presented, so callers can wait either for it to
// appear or for it to be dismissed.
UserLoginViewController* presentedLogin(FirstLaunchViewController* first) {
    for (plat::ViewController* p : presentedChain(first))
        if (auto* login = presentedRoot<UserLoginViewController>(p))
            return login;
    return nullptr;
}

// Tab 0's screen, unwrapped to its root HomeViewController. It is null when `first` is null, when
// there is no tab bar, or when the tab list is empty, since QList::value(0) then gives a null
// pointer.
HomeViewController* homeOf(FirstLaunchViewController* first) {
    plat::TabBarController* tabs = first ? first->tabbarVc() : nullptr;
    return tabs ? presentedRoot<HomeViewController>(tabs->viewControllers().value(0)) : nullptr;
}

// The cell at row `row` of section 0, cast to `Cell`. dynamic_cast gives null when the row has no
// cell yet or holds a cell of another class, so waits can poll on a row's type.
template <class Cell = plat::TableViewCell> Cell* rowOf(HomeViewController* home, int row) {
    return dynamic_cast<Cell*>(home->tbView()->cellForRowAtIndexPath(plat::IndexPath::forRow(row, 0)));
}

// Counts the occurrences of "/" + route anywhere in the sandbox log. For "home/index", each line
// containing "/home/index" adds one, so a fresh load is seen as the count rising above an earlier
// reading.
int sandboxCount(const testsupport::SandboxProcess& sandbox, const char* route) {
    return int(QString::fromUtf8(sandbox.log()).count(QString("/") + route));
}

// The home page shows what the sandbox holds for the demo worker: banners, a running ticker, an offered
// order counting down and the tiles.
void expectFilledHomePage(HomeViewController* home) {
    // Both the home message and the offered-order cell in row 2 must exist before any row is read.
    // ASSERT inside this void helper only returns from the helper, so callers must check
    // HasFatalFailure themselves.
    ASSERT_TRUE(testsupport::waitUntil([&] { return home->hMessage() && rowOf<GrabAtOnceCell>(home, 2); },
                                       testsupport::machineTime(8000)));
    // Unchecked cast: row 0's view with the carousel tag is taken to be a QXBannarsView.
    auto* carousel =
        static_cast<QXBannarsView*>(plat::viewWithTag(rowOf(home, 0), HomeViewController::kCarouselTag));
    EXPECT_TRUE(carousel->isVisible());
    EXPECT_GE(carousel->bannerList().size(), 2);
    auto* ticker = rowOf<MessageCell>(home, 1);
    ASSERT_NE(ticker, nullptr);
    EXPECT_GE(ticker->messages().size(), 2);
    EXPECT_TRUE(ticker->isTicking());
    auto* offered = rowOf<GrabAtOnceCell>(home, 2);
    EXPECT_FALSE(offered->titleLabel()->text().isEmpty());
    EXPECT_TRUE(offered->priceLabel()->text().endsWith("元"));
    EXPECT_TRUE(offered->isCounting());
    auto* tiles = rowOf<HomeCell>(home, 3);
    ASSERT_NE(tiles, nullptr);
    // The first tile's title must equal the order count from the home message. Because toInt
    // returns 0 for non-numeric text, the next check also rejects a non-numeric count.
    EXPECT_EQ(tiles->datas().at(0).title, home->hMessage()->orderCount);
    EXPECT_NE(home->hMessage()->orderCount.toInt(), 0);
}

// Each test begins and ends on a fresh run. In TearDown the client is destroyed before the reset,
// so no client outlives it.
class HomeJourney : public ::testing::Test {
protected:
    void SetUp() override { frameprobes::freshRun(); }
    void TearDown() override {
        delegate.reset();
        frameprobes::freshRun();
    }
    // Creates a client and launches it the way the platform would, then returns its first-launch
    // screen (null on a root mismatch).
    FirstLaunchViewController* start() {
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions();
        return rootOf(*delegate);
    }
    std::unique_ptr<AppDelegate> delegate;
};

// One sandbox serves both starts, so its log accumulates the requests of the first and the second
// start.
TEST_F(HomeJourney, LoginFillsTheHomePageAndTheOfferedOrderIsGrabbed) {
    testsupport::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();

    FirstLaunchViewController* first = start();
    // The guide's end button exists here because SetUp's fresh run leaves the guide unseen.
    frameprobes::tap(frameprobes::find<plat::Button>(first->view(), "guideEndButton"));
    UserLoginViewController* login = nullptr;
    // The lambda stores the found login screen in `login`, so it is ready for use once the wait
    // succeeds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (login = presentedLogin(first)) != nullptr; },
                                       testsupport::machineTime(5000)));
    login->uidField()->setText("demo");
    login->pwdField()->setText("123456");
    frameprobes::tap(frameprobes::find<plat::Button>(login->view(), "loginButton"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return presentedLogin(first) == nullptr; },
                                       testsupport::machineTime(5000)));

    HomeViewController* home = homeOf(first);
    ASSERT_NE(home, nullptr);
    expectFilledHomePage(home);
    // Stops the test when an ASSERT inside expectFilledHomePage failed, because that ASSERT could
    // only leave the helper.
    if (HasFatalFailure())
        return;

    // The grab: the sandbox gives the order to the demo worker and the page loads the next one.
    const QString grabbed = home->hMessage()->order->idStr;
    // Read before the grab, so the page's reload after the grab shows as a higher count.
    const int loadsBefore = sandboxCount(sandbox, "home/index");
    frameprobes::tap(rowOf<GrabAtOnceCell>(home, 2)->grabButton());
    EXPECT_TRUE(testsupport::waitUntil([] { return frameprobes::toastShown("抢单成功"); },
                                       testsupport::machineTime(5000)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return sandboxCount(sandbox, "home/index") > loadsBefore; },
                                       testsupport::machineTime(5000)));
    // Passes either when no order is offered any more or when the offered order is a different one
    // than the grabbed one.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return home->hMessage() &&
                   (!home->hMessage()->order || home->hMessage()->order->idStr != grabbed);
        },
        testsupport::machineTime(5000)));

    // Quit; the second start logs in silently and shows the filled home page without the login screen.
    delegate.reset();
    // The later checks require the first start's stored login to outlive this restart, unlike the
    // freshRun in SetUp.
    frameprobes::restart();
    first = start();
    // Without any typing, uid "1001" (the demo worker in the seed) shows the silent login has
    // finished.
    ASSERT_TRUE(testsupport::waitUntil([] { return QXUser::sharedUser().uid == "1001"; },
                                       testsupport::machineTime(5000)));
    home = homeOf(first);
    ASSERT_NE(home, nullptr);
    expectFilledHomePage(home);
    EXPECT_EQ(presentedLogin(first), nullptr);
    // The grabbed order must not be offered again after the restart.
    EXPECT_NE(home->hMessage()->order->idStr, grabbed);
}

// The first block only stores a login. Its sandbox is destroyed at the block's end, before each
// faulty sandbox starts.
TEST_F(HomeJourney, FailingSilentLoginLeavesAnEmptyHomePage) {
    // A worker who logged in before: the guide is seen and the credentials are stored.
    {
        testsupport::SandboxProcess sandbox;
        ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
        // Marks the guide as seen, so the launch goes straight to the login screen.
        plat::UserDefaults::standard().setValue("kFirstUse", true);
        FirstLaunchViewController* first = start();
        UserLoginViewController* login = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] { return (login = presentedLogin(first)) != nullptr; },
                                           testsupport::machineTime(5000)));
        login->uidField()->setText("demo");
        login->pwdField()->setText("123456");
        frameprobes::tap(frameprobes::find<plat::Button>(login->view(), "loginButton"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return presentedLogin(first) == nullptr; },
                                           testsupport::machineTime(5000)));
        delegate.reset();
    }
    // For each fault kind, the client restarts with the stored credentials against a sandbox whose
    // login/index route fails in that way.
    for (const char* fault : {"status500", "close", "code:9"}) {
        SCOPED_TRACE(fault);
        frameprobes::restart();
        testsupport::SandboxProcess sandbox({"--fault", QString("login/index=") + fault});
        ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
        FirstLaunchViewController* first = start();
        // Waits until the silent login has reached the sandbox at least once; the 300 ms spin then
        // gives the failure time to settle before the checks.
        ASSERT_TRUE(testsupport::waitUntil([&] { return sandboxCount(sandbox, "login/index") >= 1; },
                                           testsupport::machineTime(5000)));
        testsupport::spin(300);
        HomeViewController* home = homeOf(first);
        ASSERT_NE(home, nullptr);
        EXPECT_TRUE(QXUser::sharedUser().uid.isEmpty());
        EXPECT_EQ(presentedLogin(first), nullptr) << "a failed silent re-login presents nothing";
        // No home/index request is made while no worker is logged in.
        EXPECT_EQ(sandboxCount(sandbox, "home/index"), 0);
        EXPECT_FALSE(home->hMessage().has_value());
        // With no home message, row 2 holds the cell with the "nodatacell" reuse identifier.
        EXPECT_EQ(rowOf(home, 2)->reuseIdentifier(), "nodatacell");
        // A pull sends nothing and ends; the "我的" tab still leads to the login screen.
        home->tbView()->beginRefreshing();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !home->tbView()->isRefreshing(); },
                                           testsupport::machineTime(1000)));
        // Tab 2 is "我的"; with no logged-in worker, it must bring up the login screen.
        first->tabbarVc()->tapTab(2);
        EXPECT_TRUE(testsupport::waitUntil([&] { return presentedLogin(first) != nullptr; },
                                           testsupport::machineTime(3000)));
        delegate.reset();
    }
}

} // namespace
