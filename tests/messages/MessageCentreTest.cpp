// Tessaly tests — the message centre and the message detail: segments, paging with a failed page and
// a stale answer, delete, the empty list, and the answer to a binding request.
#include "messages/MyMessageAndRemindViewController.h"

#include "app/FrameProbes.h"
#include "messages/MyMessageAndRemindTableViewCell.h"
#include "messages/MyMessageDetailViewController.h"
#include "messages/MyMessageRemindViewController.h"
#include "messages/MyMessageTableViewCell.h"
#include "messages/MyMessageViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TableView.h"
#include "support/ScriptedServer.h"

#include <QJsonArray>
#include <QPlainTextEdit>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

// One MSG_LIST item; its default full time lets the tests tell the centre's date-only rows
// ("2026-12-01") from the views that show the time whole.
QJsonObject entry(int id, int type, const QString& time = "2026-12-01 08:30:00") {
    return {{"ID", QString::number(id)},
            {"TITLE", QString("消息%1").arg(id)},
            {"TYPE", type},
            {"CREATE_TIME", time}};
}

// `count` entries of `type` numbered from `first`.
QJsonObject page(int first, int count, int type) {
    // With count 0 this gives an empty MSG_LIST, which the empty-list test uses.
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(entry(first + i, type));
    return {{"code", 0}, {"CODE", 0}, {"MSG_LIST", list}};
}

// Each test gets its own scripted server as the API base and worker 1001 as uid, which the
// requests carry as workerId.
class MessageCentre : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        QXUser::sharedUser().uid = "1001";
    }
    void TearDown() override { frameprobes::freshRun(); }

    // Showing the centre starts its first userMsgs request, so a test installs its handler or
    // answer before calling open.
    void open() {
        centre = new MyMessageAndRemindViewController;
        nav = new plat::NavigationController(centre);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    // Null while the row's cell is not built or is another cell type, which is why tests wait on
    // row(n) before using it.
    MyMessageAndRemindTableViewCell* row(int r) {
        return dynamic_cast<MyMessageAndRemindTableViewCell*>(
            centre->MyTableView()->cellForRowAtIndexPath(plat::IndexPath::forRow(r, 0)));
    }

    testsupport::ScriptedServer server;
    MyMessageAndRemindViewController* centre = nullptr;
    plat::NavigationController* nav = nullptr;
};

TEST_F(MessageCentre, SegmentsAskForTheirTypeAndEntriesLandByTheirOwnType) {
    // Type 1 gets messages 1 to 3 plus id 50 of type 2 with a short time; any other type gets ids
    // 60 and 61 of type 3.
    server.handle("center/userMsgs", [](const RecordedRequest& r) {
        if (r.queryValue("type") == "1") {
            QJsonObject p = page(1, 3, 1);
            QJsonArray list = p.value("MSG_LIST").toArray();
            list.append(entry(50, 2, "2026-12"));
            p.insert("MSG_LIST", list);
            return ScriptedAnswer::json(p);
        }
        return ScriptedAnswer::json(page(60, 2, 3));
    });
    open();
    // Three, not four: the type-2 entry from the messages page is sorted among the reminders by
    // its own TYPE.
    ASSERT_TRUE(waitUntil([&] { return centre->messageArray().size() == 3; }));
    const RecordedRequest first = server.lastRequest("center/userMsgs");
    EXPECT_EQ(first.queryValue("currPage"), "1");
    EXPECT_EQ(first.queryValue("pageSize"), "20");
    EXPECT_EQ(first.queryValue("workerId"), "1001");
    EXPECT_EQ(centre->remindArray().size(), 1) << "a reminder in a messages page lands among the reminders";
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(row(0)->titleLabel()->text(), "通知");
    EXPECT_EQ(row(0)->detailLabel()->text(), "消息1");
    // "2026-12-01 08:30:00" is cut to its date part in the centre's rows.
    EXPECT_EQ(row(0)->timeLabel()->text(), "2026-12-01");
    EXPECT_TRUE(row(0)->deleteBtn()->isVisibleTo(row(0)));

    frameprobes::tap(centre->MySegment()->segmentButton(1));
    ASSERT_TRUE(server.waitForRequests(2, testsupport::machineTime(5000), "center/userMsgs"));
    EXPECT_EQ(server.lastRequest("center/userMsgs").queryValue("type"), "2");
    EXPECT_EQ(server.lastRequest("center/userMsgs").queryValue("currPage"), "1");
    // The reminders go from 1 (the stray entry) to 2, not 3: page 1 of the segment replaces its
    // list with ids 60 and 61.
    ASSERT_TRUE(waitUntil([&] { return centre->remindArray().size() == 2; }))
        << "the segment's list is emptied when its page 1 arrives";
    EXPECT_EQ(centre->messageArray().size(), 3) << "the other segment keeps its list";
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(row(0)->titleLabel()->text(), "") << "type 3 has no text";
    EXPECT_FALSE(row(0)->deleteBtn()->isVisibleTo(row(0))) << "reminders cannot be deleted";
}

TEST_F(MessageCentre, AFailedPageCountsForNothingAndAStaleAnswerIsDropped) {
    // The counter is shared between the handler and the test's waits, hence atomic.
    std::atomic<int> page2Calls{0};
    server.handle("center/userMsgs", [&](const RecordedRequest& r) {
        const int p = r.queryValue("currPage").toInt();
        // Post-increment: the first page-2 request sees 0 and gets CODE 1, a failure; every later
        // one gets a page.
        if (p == 2 && page2Calls++ == 0)
            return ScriptedAnswer::json({{"code", 0}, {"CODE", 1}});
        // Page 1 is a full 20 (so more can load), later pages 5 each, numbered from 100 times the
        // page.
        return ScriptedAnswer::json(page(100 * p, p == 1 ? 20 : 5, 1));
    });
    open();
    ASSERT_TRUE(waitUntil([&] { return centre->messageArray().size() == 20; }));
    plat::TableView* table = centre->MyTableView();
    table->beginLoadingMore();
    // Waits for the failed pull to finish as well before the retry starts.
    ASSERT_TRUE(waitUntil([&] { return page2Calls == 1 && !table->isLoadingMore(); }));
    EXPECT_TRUE(waitUntil([] { return frameprobes::messageShown("网络访问失败，请重试。"); }));
    // The page stays 1, so the retry asks for page 2 again.
    EXPECT_EQ(centre->currPage(), 1) << "a failed page does not count";
    EXPECT_EQ(centre->messageArray().size(), 20);
    table->beginLoadingMore();
    // 20 + 5 = 25 once the retried page 2 lands.
    ASSERT_TRUE(waitUntil([&] { return centre->messageArray().size() == 25; }));
    EXPECT_EQ(server.lastRequest("center/userMsgs").queryValue("currPage"), "2");
    EXPECT_EQ(centre->currPage(), 2);
    // No end of data: the next pull asks for page 3.
    table->beginLoadingMore();
    // Four requests by now: page 1, the failed page 2, page 2 and page 3.
    ASSERT_TRUE(server.waitForRequests(4, testsupport::machineTime(5000), "center/userMsgs"));
    EXPECT_EQ(server.lastRequest("center/userMsgs").queryValue("currPage"), "3");
    // 25 + 5 = 30, since page 3 also holds 5 entries.
    ASSERT_TRUE(waitUntil([&] { return centre->messageArray().size() == 30; }));

    // A slow pull-down overtaken by a segment change: its answer is dropped, and until then the list
    // stays as it is.
    server.handle("center/userMsgs", [](const RecordedRequest& r) {
        // The pull-down's type-1 page is held for 500 ms, while the reminders answer at once with
        // a single entry.
        if (r.queryValue("type") == "1") {
            ScriptedAnswer slow = ScriptedAnswer::json(page(900, 20, 1));
            slow.delayMs = 500;
            return slow;
        }
        return ScriptedAnswer::json(page(700, 1, 2));
    });
    // Counting first makes the wait match the pull-down's own request only.
    const int before = int(server.requests("center/userMsgs").size());
    table->beginRefreshing();
    ASSERT_TRUE(server.waitForRequests(before + 1, testsupport::machineTime(5000), "center/userMsgs"));
    EXPECT_EQ(centre->messageArray().size(), 30) << "a pull-down empties the list only when page 1 arrives";
    frameprobes::tap(centre->MySegment()->segmentButton(1));
    ASSERT_TRUE(waitUntil([&] { return centre->remindArray().size() == 1; }));
    // 800 ms outlasts the 500 ms delay; had the late page 1 been taken, the messages would number
    // 20, not 30.
    testsupport::spin(800);
    EXPECT_EQ(centre->messageArray().size(), 30) << "the overtaken answer was dropped";
}

TEST_F(MessageCentre, DeleteReloadsTheSegmentOrShowsTheRefusal) {
    std::atomic<int> loads{0};
    server.handle("center/userMsgs", [&](const RecordedRequest&) {
        // The first load returns ids 1 to 3 and every later one ids 2 to 4, so a reload shows as a
        // first ID of "2".
        return ScriptedAnswer::json(page(loads++ == 0 ? 1 : 2, 3, 1));
    });
    // RESULT 3 is a refusal; the test expects "3" itself as the shown message.
    server.answerJson("center/deleteUserMsg", {{"code", 0}, {"RESULT", 3}});
    open();
    ASSERT_TRUE(waitUntil([&] { return centre->messageArray().size() == 3 && row(0); }));
    int updates = 0;
    QObject observer;
    // Counts KUSERINFORMATIONUPDATE posts; only the successful delete should post one.
    plat::NotificationCenter::defaultCenter().addObserver(&observer, "KUSERINFORMATIONUPDATE",
                                                          [&](const plat::Notification&) { ++updates; });
    frameprobes::tap(row(0)->deleteBtn());
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/deleteUserMsg"));
    // The delete names the tapped row's message, id 1.
    EXPECT_EQ(server.lastRequest("center/deleteUserMsg").queryValue("id"), "1");
    EXPECT_TRUE(waitUntil([] { return frameprobes::messageShown("3"); }));
    EXPECT_EQ(centre->messageArray().first().ID, "1") << "a refused delete changes nothing";

    server.answerJson("center/deleteUserMsg", {{"code", 0}, {"RESULT", 0}});
    frameprobes::tap(row(0)->deleteBtn());
    // A successful delete reloads the segment: the second load's ids 2 to 4 replace the list,
    // still 3 entries.
    ASSERT_TRUE(waitUntil(
        [&] { return !centre->messageArray().isEmpty() && centre->messageArray().first().ID == "2"; }));
    EXPECT_EQ(centre->messageArray().size(), 3);
    EXPECT_EQ(updates, 1);
    // The observer is a local object, so it is removed before it goes out of scope.
    plat::NotificationCenter::defaultCenter().removeObserver(&observer);
}

// An empty page hides the table and bottom view behind the picture and label; tapping the label
// loads again.
TEST_F(MessageCentre, AnEmptyListShowsItsPictureAndCanBeLoadedAgain) {
    server.answerJson("center/userMsgs", page(1, 0, 1));
    open();
    ASSERT_TRUE(waitUntil([&] { return centre->noneLabel()->isVisibleTo(centre->view()); }));
    EXPECT_FALSE(centre->MyTableView()->isVisibleTo(centre->view()));
    EXPECT_FALSE(centre->bottomView()->isVisibleTo(centre->view()));
    server.answerJson("center/userMsgs", page(1, 2, 1));
    frameprobes::tap(centre->noneLabel());
    ASSERT_TRUE(waitUntil([&] { return centre->messageArray().size() == 2; }));
    EXPECT_TRUE(centre->MyTableView()->isVisibleTo(centre->view()));
    EXPECT_FALSE(centre->noneImage()->isVisibleTo(centre->view()));

    // A row opens the detail of its message.
    ASSERT_TRUE(waitUntil([&] { return row(1) != nullptr; }));
    // A failing detail answer is enough here: only the push of the detail and its msgID are
    // checked.
    server.answerJson("center/userMsgDetail", {{"code", 0}, {"CODE", 1}});
    frameprobes::tap(row(1));
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
    auto* detail = qobject_cast<MyMessageRemindViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    // Row 1 of page(1, 2, 1) holds id "2".
    EXPECT_EQ(detail->msgID(), "2");
}

TEST_F(MessageCentre, TheDetailAnswersABindingRequest) {
    struct Case {
        const char* name;
        QString type, status;
        QString title;
        bool buttons;
        // isNull tells "hidden" apart from an empty label text.
        QString label; // null: hidden
    };
    // Status decides what shows for a binding (type "2"): 0 gives both buttons, 1 and 2 a label,
    // anything else neither; type "1" is a plain message with neither.
    const std::vector<Case> cases = {
        {"pending binding", "2", "0", "提醒详情", true, {}},
        {"agreed binding", "2", "1", "提醒详情", false, "已同意"},
        {"refused binding", "2", "2", "提醒详情", false, "已拒绝"},
        {"odd status", "2", "7", "提醒详情", false, {}},
        {"plain message", "1", "0", "消息详情", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case answers the detail anew and builds a new detail under a new root, so no state
        // carries between cases.
        server.answerJson("center/userMsgDetail", {{"code", 0},
                                                   {"CODE", 0},
                                                   {"MSG_DETAIL", QJsonObject{{"ID", "9003"},
                                                                              {"TITLE", "团队绑定申请"},
                                                                              {"CONTENT", "加入团队"},
                                                                              {"TYPE", c.type},
                                                                              {"CREATE_TIME", "2026-12"},
                                                                              {"STATUS", c.status}}}});
        auto* detail = new MyMessageRemindViewController;
        detail->setMsgID("9003");
        plat::Application::keyWindow()->setRootViewController(new plat::NavigationController(detail));
        plat::Application::keyWindow()->makeKeyAndVisible();
        // msgDetail being set shows the answer was read before the labels are checked.
        ASSERT_TRUE(waitUntil([&] { return detail->msgDetail().has_value(); }));
        EXPECT_EQ(server.lastRequest("center/userMsgDetail").queryValue("id"), "9003");
        EXPECT_EQ(detail->title(), c.title);
        EXPECT_EQ(detail->titleLabel()->text(), "团队绑定申请");
        EXPECT_EQ(detail->timeLabel()->text(), "2026-12") << "a short date is shown whole";
        EXPECT_EQ(detail->detailMessagelabel()->text(), "加入团队");
        EXPECT_EQ(detail->agreeBtn()->isVisibleTo(detail->view()), c.buttons);
        EXPECT_EQ(detail->refuseBtn()->isVisibleTo(detail->view()), c.buttons);
        EXPECT_EQ(detail->agreeLabel()->isVisibleTo(detail->view()), !c.label.isNull());
        if (!c.label.isNull()) {
            EXPECT_EQ(detail->agreeLabel()->text(), c.label);
        }
        // Only the pending binding has buttons to tap, so the others stop here.
        if (!c.buttons)
            continue;
        // Refused by the server: its message as a toast, the buttons stay.
        server.answerJson("center/bindConfirm", {{"code", 0}, {"flag", 0}, {"message", "稍后再试"}});
        frameprobes::tap(detail->agreeBtn());
        EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("稍后再试"); }));
        EXPECT_TRUE(detail->agreeBtn()->isVisibleTo(detail->view()));
        // A second tap now gets flag 1, which turns the buttons into the label.
        server.answerJson("center/bindConfirm", {{"code", 0}, {"flag", 1}, {"message", "已同意"}});
        frameprobes::tap(detail->agreeBtn());
        ASSERT_TRUE(waitUntil([&] { return detail->agreeLabel()->isVisibleTo(detail->view()); }));
        EXPECT_EQ(detail->agreeLabel()->text(), "已同意");
        EXPECT_FALSE(detail->agreeBtn()->isVisibleTo(detail->view()));
        const RecordedRequest answer = server.lastRequest("center/bindConfirm");
        // Agreeing sends status 1 for worker 1001.
        EXPECT_EQ(answer.queryValue("status"), "1");
        EXPECT_EQ(answer.queryValue("workerId"), "1001");
    }
}

// The single list shows every message type together and has a delete mode with multiple marks.
TEST_F(MessageCentre, TheSingleListMarksAndDeletesSeveralAtOnce) {
    server.answerJson("center/userMsgs", page(1, 4, 1));
    auto* list = new MyMessageViewController;
    nav = new plat::NavigationController(list);
    plat::Application::keyWindow()->setRootViewController(nav);
    plat::Application::keyWindow()->makeKeyAndVisible();
    ASSERT_TRUE(waitUntil([&] { return list->messageArray().size() == 4; }));
    // No type query: the single list asks for all messages at once.
    EXPECT_FALSE(server.lastRequest("center/userMsgs").hasQuery("type")) << "all messages in one list";
    EXPECT_EQ(list->title(), "我的消息");
    auto cell = [&](int r) {
        return dynamic_cast<MyMessageTableViewCell*>(
            list->tableView()->cellForRowAtIndexPath(plat::IndexPath::forRow(r, 0)));
    };
    ASSERT_TRUE(waitUntil([&] { return cell(3) != nullptr; }));
    // Unlike the centre's rows, this list shows the full time.
    EXPECT_EQ(cell(0)->messageTime()->text(), "2026-12-01 08:30:00") << "the whole time";

    // The bar button is found by its title among the navigation view's buttons; the last match is
    // kept.
    plat::Button* barButton = nullptr;
    for (plat::Button* b : nav->view()->findChildren<plat::Button*>())
        if (b->title() == "删除")
            barButton = b;
    ASSERT_NE(barButton, nullptr);
    frameprobes::tap(barButton);
    // The same button toggles delete mode, its title switching between the two texts.
    ASSERT_TRUE(list->isInDelete());
    EXPECT_EQ(barButton->currentTitle(), "取消");
    ASSERT_NE(list->deleteView(), nullptr);
    EXPECT_FALSE(list->deleteButton()->isEnabled()) << "nothing marked yet";
    // In delete mode a tap marks its row's ID: rows 1 and 3 give "2" and "4".
    frameprobes::tap(cell(1));
    frameprobes::tap(cell(3));
    EXPECT_EQ(list->removeArray(), QSet<QString>({"2", "4"}));
    EXPECT_TRUE(cell(1)->checkBtn()->isSelected());
    EXPECT_TRUE(list->deleteButton()->isEnabled());

    server.answerJson("center/deleteUserMsg", {{"code", 0}, {"RESULT", 0}});
    frameprobes::tap(list->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return list->messageArray().size() == 2; }));
    // Both marked ids go in one request as "{2,4}"; 4 − 2 = 2 entries remain and the marks are
    // cleared.
    EXPECT_EQ(server.lastRequest("center/deleteUserMsg").queryValue("id"), "{2,4}");
    EXPECT_TRUE(list->removeArray().isEmpty());

    // Select all marks every entry; pressed again, none.
    auto* all = qobject_cast<plat::Button*>(
        plat::viewWithTag(list->deleteView(), MyMessageViewController::kSelectAllTag));
    frameprobes::tap(all);
    // Marks both remaining entries; the second tap clears them.
    EXPECT_EQ(list->removeArray().size(), 2);
    frameprobes::tap(all);
    EXPECT_TRUE(list->removeArray().isEmpty());

    // Out of delete mode a row opens its detail.
    frameprobes::tap(barButton);
    EXPECT_FALSE(list->isInDelete());
    // Leaving delete mode removes the delete view entirely.
    EXPECT_EQ(list->deleteView(), nullptr);
    server.answerJson(
        "center/userMsgDetail",
        {{"code", 0},
         {"CODE", 0},
         {"MSG_DETAIL",
          QJsonObject{{"TITLE", "T"}, {"CONTENT", "正文"}, {"CREATE_TIME", "2026-12-01 08:30:00"}}}});
    ASSERT_TRUE(waitUntil([&] { return cell(0) != nullptr; }));
    // Out of delete mode the same tap opens the plain message detail for id "1" instead of marking
    // it.
    frameprobes::tap(cell(0));
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
    auto* detail = qobject_cast<MyMessageDetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->msgID(), "1");
    // The content lands in a plain-text editor once the detail answer arrives.
    ASSERT_TRUE(waitUntil([&] { return detail->contentView()->toPlainText() == "正文"; }));
    EXPECT_EQ(detail->timeLabel()->text(), "2026-12-01 08:30:00");
}

} // namespace
