// Tessaly tests — the messages and notices a worker reaches by taps: the home page's news button, a notice
// and the ticker lead to the signed notice pages; the "我的" tab's message area leads to the message centre,
// a reminder's detail and the answer to the binding request, which the sandbox keeps.
#include "account/HomeMyViewController.h"
#include "account/UserLoginViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "app/MessageCell.h"
#include "frame/AppDelegate.h"
#include "frame/TabBarViewController.h"
#include "messages/MyMessageAndRemindTableViewCell.h"
#include "messages/MyMessageAndRemindViewController.h"
#include "messages/MyMessageRemindViewController.h"
#include "messages/NoticeViewController.h"
#include "messages/NoticeWebDetailViewController.h"
#include "messages/PushManager.h"
#include "orders/HomeViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/widgets/TableView.h"
#include "support/SandboxProcess.h"

#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

using frameprobes::presentedChain;
using frameprobes::presentedRoot;
using testsupport::waitUntil;

// Fixture for the message journeys. The sandbox process is a member, so each test has its own
// sandbox for as long as the fixture lives. The delegate and `first` stay empty until
// loginToTheHomePage builds them.
class MessagesJourney : public ::testing::Test {
protected:
    // Each test starts from a fresh run with the shared push manager emptied, so no state from an
    // earlier test reaches this one.
    void SetUp() override {
        frameprobes::freshRun();
        PushManager::shareInstance().reset();
    }
    // The delegate and its screens are destroyed first; the push manager singleton and the run are
    // cleared after them.
    void TearDown() override {
        delegate.reset();
        PushManager::shareInstance().reset();
        frameprobes::freshRun();
    }

    // Taps the guide's end button, finds the presented login, signs in as demo, and returns the
    // home page once hMessage() holds a value. It returns null if no login screen appears within 5
    // s. EXPECT is used instead of ASSERT because gtest's ASSERT cannot sit in a function that
    // returns a value, so every caller must check for null.
    HomeViewController* loginToTheHomePage() {
        EXPECT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions();
        first = qobject_cast<FirstLaunchViewController*>(delegate->window()->rootViewController());
        frameprobes::tap(frameprobes::find<plat::Button>(first->view(), "guideEndButton"));
        // The login may sit at any depth of the chain presented over the first screen, possibly
        // wrapped in a navigation controller, so presentedRoot is tried on each presented
        // controller.
        auto presentedLogin = [&]() -> UserLoginViewController* {
            for (plat::ViewController* p : presentedChain(first))
                if (auto* l = presentedRoot<UserLoginViewController>(p))
                    return l;
            return nullptr;
        };
        UserLoginViewController* login = nullptr;
        // The login is stored inside the predicate, so the screen found on the last poll is kept
        // when the wait ends.
        EXPECT_TRUE(
            waitUntil([&] { return (login = presentedLogin()) != nullptr; }, testsupport::machineTime(5000)));
        if (!login)
            return nullptr;
        login->uidField()->setText("demo");
        login->pwdField()->setText("123456");
        frameprobes::tap(frameprobes::find<plat::Button>(login->view(), "loginButton"));
        // The login counts as finished only when no login screen is presented anywhere in the
        // chain.
        EXPECT_TRUE(waitUntil([&] { return presentedLogin() == nullptr; }, testsupport::machineTime(5000)));
        // QList::value gives null for a missing index, so an empty tab bar yields a null home page
        // rather than a crash.
        auto* home = presentedRoot<HomeViewController>(first->tabbarVc()->viewControllers().value(0));
        // The && skips the wait when home is null. Otherwise the wait allows up to 8 s for
        // hMessage() to hold a value.
        EXPECT_TRUE(home &&
                    waitUntil([&] { return home->hMessage().has_value(); }, testsupport::machineTime(8000)));
        return home;
    }

    // Returns null when the index is out of range or when the tab's controller is not a navigation
    // controller.
    plat::NavigationController* tab(int index) {
        return qobject_cast<plat::NavigationController*>(first->tabbarVc()->viewControllers().value(index));
    }

    // The bar's or the screen's back button, as a worker taps it.
    void tapBack(plat::NavigationController* nav) {
        // The depth is taken before the tap, so the wait below demands that exactly one controller
        // was popped.
        const int depth = int(nav->viewControllers().size());
        plat::Button* back = nullptr;
        // The back button is any visible button whose top-left corner lies less than 60 px from
        // the left and 64 px from the top of the navigation view. If several match, the last one
        // found is tapped.
        for (plat::Button* b : nav->view()->findChildren<plat::Button*>())
            if (b->isVisible() && b->mapTo(nav->view(), QPoint(0, 0)).y() < 64 &&
                b->mapTo(nav->view(), QPoint(0, 0)).x() < 60)
                back = b;
        ASSERT_NE(back, nullptr);
        frameprobes::tap(back);
        // A failed ASSERT here returns only from this helper; the calling test goes on with its
        // next step.
        ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == depth - 1; },
                              testsupport::machineTime(5000)));
    }

    testsupport::SandboxProcess sandbox;
    std::unique_ptr<AppDelegate> delegate;
    // Set by loginToTheHomePage. tab() dereferences it, so it must only be called after a login.
    FirstLaunchViewController* first = nullptr;
};

TEST_F(MessagesJourney, NoticesFromTheNewsButtonAndTheTicker) {
    HomeViewController* home = loginToTheHomePage();
    ASSERT_NE(home, nullptr);
    plat::NavigationController* nav = tab(0);
    frameprobes::tap(frameprobes::find<plat::Button>(nav->view(), "newsButton"));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<NoticeViewController*>(nav->topViewController()); }));
    auto* list = qobject_cast<NoticeViewController*>(nav->topViewController());
    // The list counts as loaded only when it holds exactly 20 notices, the number the sandbox's
    // seed is expected to give.
    ASSERT_TRUE(waitUntil([&] { return list->messageList().size() == 20; }, testsupport::machineTime(5000)));
    EXPECT_GE(list->carouselList().size(), 2) << "the seed's notices with pictures";
    for (const MessageItem& banner : list->carouselList())
        EXPECT_FALSE(banner.imgUrl.isEmpty());
    // Table row 2 is paired below with messageList index 1, so the table is expected to show one
    // row ahead of the notices.
    plat::TableViewCell* row = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (row = list->tbView()->cellForRowAtIndexPath(plat::IndexPath::forRow(2, 0))); }));
    frameprobes::tap(row);
    ASSERT_TRUE(
        waitUntil([&] { return qobject_cast<NoticeWebDetailViewController*>(nav->topViewController()); }));
    auto* page = qobject_cast<NoticeWebDetailViewController*>(nav->topViewController());
    EXPECT_EQ(page->nId(), list->messageList().at(1).idStr);
    // The page's URL must carry the notice id as its "id" query item and end in the platform page
    // path.
    EXPECT_EQ(QUrlQuery(QUrl(page->webUrl())).queryItemValue("id"), page->nId());
    EXPECT_TRUE(QUrl(page->webUrl()).path().endsWith("/platform/toPlatform"));
    // The first back leaves the detail for the notice list; the second leaves the list for the
    // home page.
    tapBack(nav);
    tapBack(nav);
    EXPECT_EQ(nav->topViewController(), home);

    // The ticker's current notice.
    auto* ticker = dynamic_cast<MessageCell*>(
        home->tbView()->cellForRowAtIndexPath(plat::IndexPath::forRow(HomeViewController::TickerRow, 0)));
    // The dynamic_cast gives null if the cell at TickerRow is not a MessageCell.
    ASSERT_NE(ticker, nullptr);
    // The tap only opens a page once the ticker has a current notice, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return ticker->currentItem().has_value(); }));
    frameprobes::tap(ticker);
    ASSERT_TRUE(
        waitUntil([&] { return qobject_cast<NoticeWebDetailViewController*>(nav->topViewController()); }));
    page = qobject_cast<NoticeWebDetailViewController*>(nav->topViewController());
    EXPECT_FALSE(page->nId().isEmpty());
    // The notice page opened from the ticker must also hide the tab bar when it is pushed.
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

TEST_F(MessagesJourney, TheMyTabLeadsToTheMessagesAndABindingAnswerStays) {
    ASSERT_NE(loginToTheHomePage(), nullptr);
    // Tab 2 is the "我的" tab.
    first->tabbarVc()->tapTab(2);
    plat::NavigationController* nav = tab(2);
    // nav is null if tab 2 is not a navigation controller, so the predicate checks it first. It
    // then waits for the top view to load, because the message area is looked up by name inside
    // that view.
    ASSERT_TRUE(waitUntil(
        [&] { return nav && nav->topViewController() && nav->topViewController()->isViewLoaded(); }));
    QWidget* area = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (area = frameprobes::find(nav->view(), "headMessageArea")) != nullptr; }));
    frameprobes::tap(area);
    ASSERT_TRUE(
        waitUntil([&] { return qobject_cast<MyMessageAndRemindViewController*>(nav->topViewController()); }));
    auto* centre = qobject_cast<MyMessageAndRemindViewController*>(nav->topViewController());
    // At least two messages must arrive from the sandbox within 5 s.
    ASSERT_TRUE(
        waitUntil([&] { return centre->messageArray().size() >= 2; }, testsupport::machineTime(5000)));

    // Segment button 1 switches the centre to its reminders, which fill remindArray.
    frameprobes::tap(centre->MySegment()->segmentButton(1));
    ASSERT_TRUE(waitUntil([&] { return !centre->remindArray().isEmpty(); }, testsupport::machineTime(5000)));
    // The reminder with TYPE 2 is taken as the binding request. If several match, the last one
    // wins; if none does, the test stops.
    int bindingRow = -1;
    for (int i = 0; i < centre->remindArray().size(); ++i)
        if (centre->remindArray().at(i).TYPE == 2)
            bindingRow = i;
    ASSERT_GE(bindingRow, 0);
    MyMessageAndRemindTableViewCell* cell = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (cell = dynamic_cast<MyMessageAndRemindTableViewCell*>(
                    centre->MyTableView()->cellForRowAtIndexPath(plat::IndexPath::forRow(bindingRow, 0))));
    }));
    frameprobes::tap(cell);
    ASSERT_TRUE(
        waitUntil([&] { return qobject_cast<MyMessageRemindViewController*>(nav->topViewController()); }));
    auto* detail = qobject_cast<MyMessageRemindViewController*>(nav->topViewController());
    ASSERT_TRUE(waitUntil([&] { return detail->msgDetail().has_value(); }, testsupport::machineTime(5000)));
    EXPECT_EQ(detail->title(), "提醒详情");
    // The agree button must show before any answer is given.
    ASSERT_TRUE(detail->agreeBtn()->isVisibleTo(detail->view()));
    frameprobes::tap(detail->agreeBtn());
    // The label replaces the button once the sandbox has accepted the answer, which can take up to
    // 5 s.
    ASSERT_TRUE(waitUntil([&] { return detail->agreeLabel()->isVisibleTo(detail->view()); },
                          testsupport::machineTime(5000)));
    EXPECT_EQ(detail->agreeLabel()->text(), "已同意");

    // Back and in again: the sandbox kept the answer.
    tapBack(nav);
    // After going back, the cell is fetched again instead of reusing the earlier pointer, because
    // the table may have rebuilt its rows.
    ASSERT_TRUE(waitUntil([&] {
        return (cell = dynamic_cast<MyMessageAndRemindTableViewCell*>(
                    centre->MyTableView()->cellForRowAtIndexPath(plat::IndexPath::forRow(bindingRow, 0))));
    }));
    frameprobes::tap(cell);
    ASSERT_TRUE(
        waitUntil([&] { return qobject_cast<MyMessageRemindViewController*>(nav->topViewController()); }));
    detail = qobject_cast<MyMessageRemindViewController*>(nav->topViewController());
    ASSERT_TRUE(waitUntil([&] { return detail->msgDetail().has_value(); }, testsupport::machineTime(5000)));
    // On the second visit the answer comes from the sandbox: the label reads "已同意" and the button
    // stays hidden.
    EXPECT_EQ(detail->agreeLabel()->text(), "已同意");
    EXPECT_FALSE(detail->agreeBtn()->isVisibleTo(detail->view()));
}

} // namespace
