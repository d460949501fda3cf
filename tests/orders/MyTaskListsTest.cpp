// Tessaly tests — the worker's own order lists: the tabs' queries, paging and its failures, stale answers,
// the no-data view, the rows' texts and the way to the order detail and back.
#include "orders/MyTaskContainerViewController.h"
#include "orders/MyTaskFilterTableViewCell.h"
#include "orders/MyTaskFilterViewController.h"
#include "orders/TaskDetailViewController.h"

#include "app/FrameProbes.h"
#include "core/model/QXUser.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PagedContainer.h"
#include "platform/ui/Window.h"
#include "platform/widgets/ScrollView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// Tests for the worker's order lists, which are filter screens that each ask center/toOrders for
// pages of 20 orders, either alone or as the six state tabs of a paged container. The MyOrders
// fixture scripts a local server as the API base, sets the shared user's uid to "7" and pushes the
// screen under test onto a fresh navigation stack; most tests override the default answers with a
// handler before showing anything. Each test then drives the screen by taps, table loading and
// refreshing, notifications or navigation, and checks the recorded queries and the screen's list
// and views. The last test re-lays the tab row at several screen widths and restores the default
// size afterwards.
QJsonObject orderJson(int id, int state = 0) {
    return {{"ID", id},
            {"TITLE", QString("订单%1").arg(id)},
            {"STATE", state},
            {"ORDER_TYPE", 1},
            {"ORDER_NO", QString("NO%1").arg(id)},
            {"WAGES", "88.5"},
            {"CREATE_TIME", "2016-05-01 10:00:00"},
            {"VALIDITY_PERIOD", "24"}};
}

// A page of `count` orders numbered from `first`.
QJsonObject pageJson(int first, int count, int state = 0) {
    // Ids run from first upwards, so pageJson(200, 19) gives orders 200 to 218, and a count of 0
    // gives an empty list that still reports success.
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(orderJson(first + i, state));
    return {{"code", 0}, {"RESULT", 0}, {"ORDER_LIST", list}};
}

class MyOrders : public ::testing::Test {
protected:
    // Default answers are scripted before any screen is shown, because a list asks for its first
    // page as soon as it appears; resetting the shared user first drops anything left by an
    // earlier test, and "7" is the workerId every query is checked for.
    void SetUp() override {
        server.useAsApiBase();
        server.answerJson("center/toOrders", pageJson(1, 20));
        server.answerJson("center/orderDetails", {{"code", 0}, {"RESULT", 0}, {"ORDER", orderJson(1)}});
        QXUser::resetSharedUser();
        QXUser::sharedUser().uid = "7";
    }
    // Resetting the key window lets the next test's show() start from an empty window rather than
    // from this test's stack.
    void TearDown() override {
        plat::Application::resetKeyWindow();
        QXUser::resetSharedUser();
    }

    // Shows `screen` as the "我的" tab pushes it: on a navigation stack over a root screen.
    void show(plat::ViewController* screen) {
        // The blank root keeps the screen under test second on the stack, so popping a pushed
        // detail lands back on it, as the last order test needs.
        nav = new plat::NavigationController(new plat::ViewController);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        nav->pushViewController(screen, false);
    }

    // A list of its own, as an order shortcut opens it; waits for its first page.
    void openAlone(quint64 state) {
        list = new MyTaskFilterViewController;
        list->setOState(state);
        list->setTaskType(MyTaskFilterViewController::kTaskTypeAlone);
        show(list);
        // Only the first request is awaited, not its answer, so callers still wait for taskList()
        // to fill before reading it.
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/toOrders"));
    }

    ScriptedServer server;
    plat::NavigationController* nav = nullptr;
    MyTaskFilterViewController* list = nullptr;
};

// Walks all six tabs in order: tab 0 has already loaded when shown, and each later tab is tapped
// and must issue one new request carrying its own state code.
TEST_F(MyOrders, EachTabAsksForItsStateAndNoTabAsksForAwaitingRating) {
    auto* container = new MyTaskContainerViewController;
    show(container);
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/toOrders"));
    EXPECT_EQ(container->navigationItem()->title(), "我的订单");
    const QList<plat::Button*> buttons = container->container()->menuButtons();
    ASSERT_EQ(buttons.size(), 6);

    struct Case {
        int tab;
        QString title;
        QString state; // null: "state" left out
    };
    const std::vector<Case> cases = {
        {0, "全部", {}},    {1, "待提货", "0"}, {2, "待完成", "1"},
        {3, "待审核", "2"}, {4, "已完成", "4"}, {5, "已取消", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(buttons.at(c.tab)->title(), c.title);
        // The request count taken just before the tap makes the wait below succeed only on a
        // request the tap caused.
        if (c.tab > 0) {
            const int before = int(server.requests("center/toOrders").size());
            frameprobes::tap(buttons.at(c.tab));
            ASSERT_TRUE(
                server.waitForRequests(before + 1, testsupport::machineTime(5000), "center/toOrders"));
        }
        const RecordedRequest r = server.lastRequest("center/toOrders");
        EXPECT_EQ(r.queryValue("workerId"), "7");
        EXPECT_EQ(r.queryValue("state"), c.state);
        EXPECT_EQ(r.queryValue("currPage"), "1");
        EXPECT_EQ(r.queryValue("pageSize"), "20");
        // The filter parameters that only the hall's search uses must never reach this query.
        for (const char* absent : {"orderType", "title", "volume", "wages", "countyId"})
            EXPECT_FALSE(r.hasQuery(absent)) << absent;
        // Every tab gets the default 20-order page, so 20 marks its own answer as applied, and
        // only the tab just tapped reports that it is appearing.
        ASSERT_TRUE(waitUntil([&] { return container->tab(c.tab)->taskList().size() == 20; }));
        EXPECT_TRUE(container->tab(c.tab)->isAppearing());
    }
    // "3" is the awaiting-rating state, which no tab lists, so no request made during the walk may
    // carry it.
    for (const RecordedRequest& r : server.requests("center/toOrders"))
        EXPECT_NE(r.queryValue("state"), "3");

    // A tab that already lists orders is not asked again when shown; "全部" is, on every appearance.
    const int before = int(server.requests("center/toOrders").size());
    frameprobes::tap(buttons.at(2));
    // Spinning for 200 ms gives a needless reload time to be sent before the count is compared.
    testsupport::spin(200);
    EXPECT_EQ(server.requests("center/toOrders").size(), before);
    frameprobes::tap(buttons.at(0));
    ASSERT_TRUE(server.waitForRequests(before + 1, testsupport::machineTime(5000), "center/toOrders"));
    EXPECT_FALSE(server.lastRequest("center/toOrders").hasQuery("state"));
    EXPECT_FALSE(container->tab(2)->isAppearing()) << "only the tab shown appears";
}

// The handler serves a full page 1, fails only the first page-2 call with code 500, and answers
// later pages with 19 orders numbered from 100 times the page, so a retried page 2 brings orders
// 200 to 218.
TEST_F(MyOrders, AFailedPageIsAskedForAgainAndAFullPageReopensLoadingMore) {
    std::atomic<int> page2Calls{0};
    server.handle("center/toOrders", [&](const RecordedRequest& r) {
        const int page = r.queryValue("currPage").toInt();
        if (page == 1)
            return ScriptedAnswer::json(pageJson(1, 20));
        // The post-increment makes only the first page-2 call see 0, so the retry succeeds.
        if (page == 2 && page2Calls++ == 0)
            return ScriptedAnswer::json({{"code", 500}});
        return ScriptedAnswer::json(pageJson(100 * page, 19));
    });
    openAlone(1);
    ASSERT_TRUE(waitUntil([&] { return list->taskList().size() == 20; }));
    plat::TableView* table = list->layoutTableView();

    table->beginLoadingMore();
    // Both conditions are needed: the failing call must have arrived and the table must have left
    // its loading-more state before the list is inspected.
    ASSERT_TRUE(waitUntil([&] { return page2Calls == 1 && !table->isLoadingMore(); }));
    EXPECT_EQ(list->curPage(), 1) << "a failed page does not count as loaded";
    EXPECT_EQ(list->taskList().size(), 20);
    EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("加载失败，请重试"); }));

    table->beginLoadingMore();
    // 20 from page 1 plus 19 from the retried page 2 give 39; the failure appended nothing.
    ASSERT_TRUE(waitUntil([&] { return list->taskList().size() == 39; }));
    EXPECT_EQ(server.lastRequest("center/toOrders").queryValue("currPage"), "2");
    EXPECT_EQ(list->taskList().at(20).idStr, "200");
    // 19 is below the page size of 20, which is how the list tells that the server has no further
    // page.
    EXPECT_TRUE(table->hasNoMoreData()) << "19 orders: no more data";
    EXPECT_FALSE(list->canLoadMore());

    // Refreshing asks for page 1 again; the full 20 replace the 39 rather than adding to them and
    // reset the page counter.
    table->beginRefreshing();
    ASSERT_TRUE(waitUntil([&] { return list->taskList().size() == 20 && !table->isRefreshing(); }));
    EXPECT_FALSE(table->hasNoMoreData()) << "a full page 1 makes loading more available again";
    EXPECT_EQ(list->curPage(), 1);
}

// A slow refresh answer that arrives after a newer reload has been answered must not overwrite the
// newer list.
TEST_F(MyOrders, AnAnswerOvertakenByANewerRequestIsDropped) {
    openAlone(Order::kStateAll);
    ASSERT_TRUE(waitUntil([&] { return list->taskList().size() == 20; }));
    // The first reload answers slowly with stale orders, the second at once.
    std::atomic<int> calls{0};
    // This handler replaces the default page only after the first page has loaded; its first call
    // answers orders 900 to 919 after 600 ms, and every later call answers three orders at once.
    server.handle("center/toOrders", [&](const RecordedRequest&) {
        if (calls++ == 0) {
            ScriptedAnswer slow = ScriptedAnswer::json(pageJson(900, 20));
            slow.delayMs = 600;
            return slow;
        }
        return ScriptedAnswer::json(pageJson(1, 3));
    });
    list->layoutTableView()->beginRefreshing();
    // Waiting for the first call to reach the server ensures that the notification below starts a
    // second, newer request rather than one that is sent first.
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    plat::NotificationCenter::defaultCenter().post("kNotifyRefreshOrderList");
    ASSERT_TRUE(waitUntil([&] { return list->taskList().size() == 3; }));
    // 900 ms is longer than the 600 ms delay, so the stale answer has arrived by the time the list
    // is checked again.
    testsupport::spin(900);
    ASSERT_EQ(list->taskList().size(), 3) << "the late answer changes nothing";
    EXPECT_EQ(list->taskList().first().idStr, "1");
    // The dropped answer must still leave the table out of its refreshing state.
    EXPECT_FALSE(list->layoutTableView()->isRefreshing());
}

// Only the cancelled tab (state "5") receives an empty page, so it alone should show the no-data
// view, while every other tab gets 20 orders.
TEST_F(MyOrders, AnEmptyTabShowsTheNoDataViewAndIsAskedAgainWhenShownOrTapped) {
    server.handle("center/toOrders", [](const RecordedRequest& r) {
        return ScriptedAnswer::json(r.queryValue("state") == "5" ? pageJson(1, 0) : pageJson(1, 20));
    });
    auto* container = new MyTaskContainerViewController;
    show(container);
    const QList<plat::Button*> buttons = container->container()->menuButtons();
    // Tab 0 is allowed to finish loading first so that the tap below is the only thing that can
    // ask for state 5.
    ASSERT_TRUE(waitUntil([&] { return container->tab(0)->taskList().size() == 20; }));
    frameprobes::tap(buttons.at(5));
    MyTaskFilterViewController* cancelled = container->tab(5);
    QWidget* noData = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        noData = frameprobes::find(cancelled->view(), "noDataView");
        return noData && noData->isVisible();
    }));
    EXPECT_EQ(frameprobes::find<plat::Button>(noData, "noDataButton")->title(), "没有数据，点击重新加载");

    // Counts the requests for state 5 across all recorded calls, since the other tabs share the
    // same path.
    auto cancelledAsks = [&] {
        int n = 0;
        for (const RecordedRequest& r : server.requests("center/toOrders"))
            n += r.queryValue("state") == "5";
        return n;
    };
    ASSERT_EQ(cancelledAsks(), 1);
    // Leaving the cancelled tab and coming back asks again, unlike a tab that already lists orders
    // in the first test, because an empty tab is reloaded whenever it is shown.
    frameprobes::tap(buttons.at(1));
    frameprobes::tap(buttons.at(5));
    ASSERT_TRUE(waitUntil([&] { return cancelledAsks() == 2; }));
    frameprobes::tap(frameprobes::find<plat::Button>(cancelled->view(), "noDataButton"));
    ASSERT_TRUE(waitUntil([&] { return cancelledAsks() == 3; }));
}

// Row 0 shows the default order 1 as loaded, and then one reused cell is fed hand-built orders to
// check the state text, deadline and pay formatting.
TEST_F(MyOrders, RowsShowStateNumberTypeDeadlineAndPay) {
    openAlone(Order::kStateAll);
    ASSERT_TRUE(waitUntil([&] { return list->taskList().size() == 20; }));
    auto* cell = dynamic_cast<MyTaskFilterTableViewCell*>(
        list->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath::forRow(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->taskService()->text(), "订单1");
    EXPECT_EQ(cell->taskID()->text(), "NO1");
    // ORDER_TYPE 1 in orderJson shows as "安装", and the wages "88.5" are shown with two decimals.
    EXPECT_EQ(cell->taskTypeLabel()->text(), "安装");
    EXPECT_EQ(cell->taskCost()->text(), "88.50");
    EXPECT_EQ(list->layoutTableView()->rectForRowAtIndexPath(plat::IndexPath::forRow(0, 1)).height(), 130);

    struct Case {
        const char* name;
        quint64 state;
        QString created, validity, wages;
        QString stateText, deadline, cost;
    };
    // The deadline is the creation time plus the validity in whole hours: 1.5 counts as 1, 23:30
    // plus 1 hour crosses into 2017-01-01 00:30, and 0 hours leaves the creation time; pay is
    // rounded to two decimals (0.005 gives 0.01), and empty or non-numeric wages give 0.00.
    const std::vector<Case> cases = {
        {"a day", 0, "2016-05-01 10:00:00", "24", "88.5", "待提货", "2016-05-02 10:00:00前完成任务", "88.50"},
        {"1.5 hours count as 1", 1, "2016-05-01 10:00:00", "1.5", "3", "待完成",
         "2016-05-01 11:00:00前完成任务", "3.00"},
        {"awaiting pick-up too", 7, "2016-12-31 23:30:00", "1", "0.005", "待提货",
         "2017-01-01 00:30:00前完成任务", "0.01"},
        {"awaiting rating", 3, "2016-05-01 10:00:00", "0", "131072.01", "待评价",
         "2016-05-01 10:00:00前完成任务", "131072.01"},
        {"an unreadable time has no deadline", 4, "2016/05/01", "24", "", "已完成", "", "0.00"},
        {"no time at all", 5, QString(), "24", "x", "已取消", "", "0.00"},
        {"an open order's state has no list text", 6, "2016-05-01 10:00:00", "24", "1", "",
         "2016-05-02 10:00:00前完成任务", "1.00"},
    };
    // Each case overwrites the previous order in the same cell, so every expected text must be set
    // or cleared by setOrder itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Order order;
        order.state = c.state;
        order.createTime = c.created;
        order.validityPeriod = c.validity;
        order.wages = c.wages;
        cell->setOrder(order);
        EXPECT_EQ(cell->taskStatus()->text(), c.stateText);
        EXPECT_EQ(cell->taskTime()->text(), c.deadline);
        EXPECT_EQ(cell->taskCost()->text(), c.cost);
        // A missing or unreadable time must leave the deadline empty rather than printing a null
        // value.
        EXPECT_FALSE(cell->taskTime()->text().contains("null"));
    }
}

// Pages are answered with 20 orders numbered from 100 times the page, all in state 1, so page 1
// holds 100 to 119 and page 2 holds 200 to 219.
TEST_F(MyOrders, ARowOpensItsDetailAndComingBackListsPageOneAfresh) {
    server.handle("center/toOrders", [](const RecordedRequest& r) {
        const int page = r.queryValue("currPage").toInt();
        return ScriptedAnswer::json(pageJson(100 * page, 20, 1));
    });
    auto* container = new MyTaskContainerViewController;
    show(container);
    frameprobes::tap(container->container()->menuButtons().at(2)); // "待完成"
    MyTaskFilterViewController* tab = container->tab(2);
    ASSERT_TRUE(waitUntil([&] { return tab->taskList().size() == 20; }));
    tab->layoutTableView()->beginLoadingMore();
    ASSERT_TRUE(waitUntil([&] { return tab->taskList().size() == 40; }));

    // The index path forRow(0, 1) picks the second order of page 1, whose id is 101.
    QWidget* row = tab->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath::forRow(0, 1));
    frameprobes::tap(row);
    auto* detail = qobject_cast<TaskDetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->orderId(), "101");
    EXPECT_EQ(detail->oState(), 1u);

    // The detail may have changed the order's state: the tab lists page 1 again, nothing doubled.
    const int before = int(server.requests("center/toOrders").size());
    nav->popViewController(false);
    ASSERT_TRUE(server.waitForRequests(before + 1, testsupport::machineTime(5000), "center/toOrders"));
    EXPECT_EQ(server.lastRequest("center/toOrders").queryValue("currPage"), "1");
    EXPECT_EQ(server.lastRequest("center/toOrders").queryValue("state"), "1");
    // After the pop the tab holds exactly one fresh page, 20 rows with the page counter back at 1,
    // not the 40 it had or 60.
    ASSERT_TRUE(waitUntil([&] { return tab->taskList().size() == 20 && tab->curPage() == 1; }));
}

} // namespace

// The cases use widths of 375, 320 and 414 points, where all six tabs must fit, and 240 points,
// where the row must scroll; the container and key window are rebuilt for each case.
TEST_F(MyOrders, EveryStateTabCanBeSeenOrTheRowShowsThatItScrolls) {
    struct Case {
        const char* name;
        int width;
        bool allShown; // every tab in view at once; else the row scrolls and says so
    };
    const std::vector<Case> cases = {
        {"375 points", 375, true},
        {"320 points", 320, true},
        {"414 points", 414, true},
        {"240 points", 240, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen size is global, so it is put back to 375 by 667 after the loop, for the tests
        // that follow.
        plat::Application::setScreenSize({c.width, 667});
        auto* container = new MyTaskContainerViewController;
        show(container);
        // A zero-length spin lets pending layout run before any geometry is read.
        testsupport::spin(0);
        plat::PagedContainerViewController* paged = container->container();
        QWidget* menu = paged->view()->findChild<QWidget*>("containerMenu");
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->width(), c.width);
        // cues[0] is the fade at the left edge and cues[1] the one at the right, as the scroll
        // checks below bear out.
        const QList<QWidget*> cues = paged->scrollCues();
        ASSERT_EQ(cues.size(), 2);
        // A button counts as in view only if its whole rectangle, mapped into the menu's
        // coordinates, lies within the menu's own rectangle.
        auto inView = [&](plat::Button* b) {
            return menu->rect().contains(QRect(b->mapTo(menu, QPoint(0, 0)), b->size()));
        };
        // Every title must fit within its button's width, whether or not the row scrolls.
        auto textFits = [&](plat::Button* b) {
            return QFontMetrics(b->titleFont()).horizontalAdvance(b->title()) <= b->width();
        };
        const QList<plat::Button*> buttons = paged->menuButtons();
        ASSERT_EQ(buttons.size(), 6);
        for (plat::Button* b : buttons) {
            SCOPED_TRACE(b->title().toStdString());
            EXPECT_TRUE(textFits(b));
            if (c.allShown) {
                EXPECT_TRUE(inView(b));
            }
        }
        if (c.allShown) {
            EXPECT_TRUE(cues[0]->isHidden());
            EXPECT_TRUE(cues[1]->isHidden());
        } else {
            // Some tab is out of view, and the edge it lies beyond shows the fade.
            EXPECT_FALSE(inView(buttons.last()));
            EXPECT_TRUE(cues[0]->isHidden());
            EXPECT_FALSE(cues[1]->isHidden());
            // Scrolled to the end, the hidden tabs lie to the left.
            auto* row = qobject_cast<plat::ScrollView*>(menu);
            ASSERT_NE(row, nullptr);
            // An x offset of the content width minus the visible width scrolls the row to its
            // right end.
            row->setContentOffset(QPointF(row->contentSize().width() - row->width(), 0));
            EXPECT_TRUE(inView(buttons.last()));
            EXPECT_FALSE(cues[0]->isHidden());
            EXPECT_TRUE(cues[1]->isHidden());
            // Back at the start, choosing the last tab brings it into view.
            row->setContentOffset(QPointF(0, 0));
            EXPECT_FALSE(cues[1]->isHidden());
            // Selecting the last tab from the start position must scroll it into view and hide the
            // right fade.
            paged->selectIndex(5);
            EXPECT_TRUE(inView(buttons.last())) << "the chosen tab scrolls into view";
            EXPECT_TRUE(cues[1]->isHidden());
        }
        plat::Application::resetKeyWindow();
    }
    plat::Application::setScreenSize({375, 667});
}
