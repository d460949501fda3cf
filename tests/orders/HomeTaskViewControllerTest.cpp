// Tessaly tests — the order hall: filters to query, paging and its failures, stale answers, city changes,
// the empty list and the rows' countdown.
#include "orders/HomeTaskViewController.h"

#include "core/model/QXUser.h"
#include "app/FrameProbes.h"
#include "core/util/QXHelper.h"
#include "orders/TaskCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/widgets/DropDownMenu.h"
#include "platform/widgets/TableView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// Every order is in state 6 and is created now with a 48-hour validity, so its countdown starts
// near 48 hours. The type defaults to 0.
QJsonObject orderJson(int id, int type = 0) {
    return {{"ID", id},
            {"TITLE", QString("订单%1").arg(id)},
            {"STATE", 6},
            {"ORDER_TYPE", type},
            {"WAGES", "120.5"},
            {"COUNTY_NAME", "东城区"},
            {"CREATE_TIME", QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")},
            {"VALIDITY_PERIOD", "48"}};
}

// A page of `count` orders numbered from `first`.
QJsonObject pageJson(int first, int count) {
    // For pageJson(100, 19) the ids run from 100 to 118.
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(orderJson(first + i));
    return {{"code", 0}, {"RESULT", 0}, {"ORDER_LIST", list}};
}

// The first county id is a number and the second a string. The filter test expects both to be sent
// as the same kind of decimal text, "110101" and "110102".
QJsonObject countiesJson() {
    return {{"code", 0},
            {"COUNTY_LIST", QJsonArray{QJsonObject{{"ID", 110101}, {"NAME", "东城区"}},
                                       QJsonObject{{"ID", "110102"}, {"NAME", "西城区"}}}}};
}

class Hall : public ::testing::Test {
protected:
    // Answers are scripted before any screen is shown, so the hall's first requests find them. The
    // shared user gets uid 7 and city 110100, which the requests echo as workerId and cityId.
    void SetUp() override {
        server.useAsApiBase();
        server.answerJson("common/getCounties", countiesJson());
        server.answerJson("home/toOrders", pageJson(1, 20));
        // Resetting first keeps a user left behind by an earlier test from leaking in.
        QXUser::resetSharedUser();
        QXUser::sharedUser().uid = "7";
        QXUser::sharedUser().CITY_ID = "110100";
    }
    // Resetting the key window drops the hall and its navigation controller between tests.
    void TearDown() override {
        plat::Application::resetKeyWindow();
        QXUser::resetSharedUser();
    }

    // Shows the hall as the "订单" tab shows it and waits for its first request.
    void show() {
        hall = new HomeTaskViewController;
        nav = new plat::NavigationController(hall);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Waits only for the request to arrive, not for its answer to be shown.
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "home/toOrders"));
    }

    // Shows the hall and waits for its first page and its counties.
    void open() {
        show();
        // Three entries in data2 are "全部" plus the two scripted counties.
        ASSERT_TRUE(waitUntil([&] { return hall->data2().size() == 3 && hall->menu(); }));
        ASSERT_TRUE(waitUntil([&] { return !hall->taskList().isEmpty(); }));
    }

    // Chooses a row of a column as the worker does: the column's title, then the row.
    void choose(int column, int row) {
        // Column titles are found by the object name "columnButton" followed by the column number.
        auto* button = hall->menu()->findChild<QPushButton*>(QString("columnButton%1").arg(column));
        QTest::mouseClick(button, Qt::LeftButton);
        // Once the column is open, the drop-down list is looked up in the hall's view, and the row
        // is clicked at the centre of its rectangle.
        auto* list = hall->view()->findChild<QListWidget*>("dropDownList");
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    ScriptedServer server;
    HomeTaskViewController* hall = nullptr;
    plat::NavigationController* nav = nullptr;
};

TEST_F(Hall, FirstLoadAsksForPageOneOfTwentyWithoutFilters) {
    open();
    const auto request = server.lastRequest("home/toOrders");
    EXPECT_EQ(request.queryValue("workerId"), "7");
    EXPECT_EQ(request.queryValue("currPage"), "1");
    EXPECT_EQ(request.queryValue("pageSize"), "20");
    // With no filter chosen, none of these keys is sent at all, not even with an empty value.
    for (const char* absent : {"orderType", "getCountyId", "state"})
        EXPECT_FALSE(request.hasQuery(absent)) << absent;
    EXPECT_EQ(server.lastRequest("common/getCounties").queryValue("cityId"), "110100");
    EXPECT_EQ(hall->data2(), QStringList({"全部", "东城区", "西城区"}));
    EXPECT_EQ(hall->taskList().size(), 20);
}

TEST_F(Hall, AWorkerNotLoggedInStillSeesTheOpenOrders) {
    // The hall tab is reachable before a login; the server answers an empty "workerId".
    QXUser::resetSharedUser();
    show();
    const auto request = server.lastRequest("home/toOrders");
    EXPECT_TRUE(request.hasQuery("workerId"));
    EXPECT_EQ(request.queryValue("workerId"), "");
    EXPECT_TRUE(waitUntil([&] { return hall->taskList().size() == 20; }));
}

TEST_F(Hall, EachFilterChoiceSendsItsQueryForPageOne) {
    open();
    struct Case {
        const char* name;
        int column, row;
        QString orderType, county; // null: left out
    };
    // The cases run in order and the filters add up. Once "仅配送" sets orderType 0, every county
    // case still sends it, and choosing "全部" counties only drops getCountyId. Row 4 of column 0
    // gives type 3 and row 5 gives type 4.
    const std::vector<Case> cases = {
        {"保养", 0, 4, "3", {}},
        {"全部 types again", 0, 0, {}, {}},
        {"仅配送", 0, 1, "0", {}},
        {"first county", 1, 1, "0", "110101"},
        {"second county, id sent as text", 1, 2, "0", "110102"},
        {"全部 counties", 1, 0, "0", {}},
        {"维修", 0, 5, "4", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting requests before the click lets the wait below pick out the one request this
        // choice sends.
        const int before = int(server.requests("home/toOrders").size());
        choose(c.column, c.row);
        ASSERT_TRUE(server.waitForRequests(before + 1, testsupport::machineTime(5000), "home/toOrders"));
        const auto request = server.lastRequest("home/toOrders");
        EXPECT_EQ(request.queryValue("currPage"), "1");
        EXPECT_EQ(request.queryValue("orderType"), c.orderType);
        EXPECT_EQ(request.queryValue("getCountyId"), c.county);
        // Waiting for the list to refill keeps the next choice from overlapping this one's answer.
        ASSERT_TRUE(waitUntil([&] { return !hall->taskList().isEmpty(); }));
    }
}

TEST_F(Hall, AFailedPageTwoIsAskedForAgainAndNothingIsSkippedOrDoubled) {
    open();
    plat::TableView* table = hall->tableView();
    // Page 2 fails once, then answers 19 orders.
    std::atomic<int> page2Calls{0};
    server.handle("home/toOrders", [&](const testsupport::RecordedRequest& r) {
        if (r.queryValue("currPage") == "1")
            return ScriptedAnswer::json(pageJson(1, 20));
        // The post-increment makes only the first page-2 request fail with code 500. Later ones
        // fall through to a page of 19.
        if (r.queryValue("currPage") == "2" && page2Calls++ == 0)
            return ScriptedAnswer::json({{"code", 500}});
        // Ids start at 100 times the page number, so page 2 holds 200 to 218 and lands at index
        // 20, after the 20 orders of page 1.
        return ScriptedAnswer::json(pageJson(100 * r.queryValue("currPage").toInt(), 19));
    });
    table->beginLoadingMore();
    ASSERT_TRUE(waitUntil([&] { return page2Calls == 1 && !table->isLoadingMore(); }));
    EXPECT_EQ(hall->curPage(), 1) << "a failed page does not count as loaded";
    EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("加载失败，请重试"); })) << "and says so";
    EXPECT_EQ(hall->taskList().size(), 20);
    // A failed page does not mark the end of the data, so loading more stays possible.
    EXPECT_FALSE(table->hasNoMoreData());

    table->beginLoadingMore();
    // 20 + 19 = 39 orders once the retried page is in.
    ASSERT_TRUE(waitUntil([&] { return hall->taskList().size() == 39; }));
    EXPECT_EQ(server.lastRequest("home/toOrders").queryValue("currPage"), "2");
    EXPECT_EQ(hall->curPage(), 2);
    EXPECT_EQ(hall->taskList().at(20).idStr, "200");
    EXPECT_TRUE(table->hasNoMoreData()) << "19 orders: no more data";

    // A pull whose page is full makes loading more available again.
    table->beginRefreshing();
    // The refresh gets page 1's 20 orders, which replace the 39.
    ASSERT_TRUE(waitUntil([&] { return hall->taskList().size() == 20 && !table->isRefreshing(); }));
    EXPECT_FALSE(table->hasNoMoreData());
    EXPECT_TRUE(hall->canLoadMore());
}

TEST_F(Hall, AnAnswerOvertakenByANewerRequestIsDropped) {
    open();
    // The unfiltered page answers slowly, the filtered one at once.
    server.handle("home/toOrders", [](const testsupport::RecordedRequest& r) {
        if (r.hasQuery("orderType"))
            return ScriptedAnswer::json(pageJson(500, 3));
        ScriptedAnswer slow = ScriptedAnswer::json(pageJson(1, 20));
        slow.delayMs = 600;
        return slow;
    });
    hall->tableView()->beginRefreshing(); // unfiltered page 1, slow
    // Request 1 was the first load, so request 2 is this pull.
    ASSERT_TRUE(server.waitForRequests(2, testsupport::machineTime(5000), "home/toOrders"));
    choose(0, 4); // "保养": filtered page 1, fast
    ASSERT_TRUE(waitUntil([&] { return hall->taskList().size() == 3; }));
    // 900 ms outlasts the 600 ms delay, so the slow answer has arrived by the time the list is
    // checked.
    testsupport::spin(900); // the slow answer arrives and must change nothing
    ASSERT_EQ(hall->taskList().size(), 3);
    EXPECT_EQ(hall->taskList().first().idStr, "500");
    EXPECT_FALSE(hall->tableView()->isRefreshing()) << "the pull's spinner still ends";
}

TEST_F(Hall, ACityChangeRebuildsOneMenuResetsTheCountyAndReloads) {
    open();
    // A county is chosen first so that there is one for the city change to reset.
    choose(1, 1);
    ASSERT_TRUE(waitUntil([&] { return server.lastRequest("home/toOrders").hasQuery("getCountyId"); }));
    // The new city's county list is scripted before the notification, so the rebuild reads it.
    server.answerJson(
        "common/getCounties",
        {{"code", 0}, {"COUNTY_LIST", QJsonArray{QJsonObject{{"ID", 310101}, {"NAME", "黄浦区"}}}}});
    const int loads = int(server.requests("home/toOrders").size());
    QXUser::sharedUser().CITY_ID = "310100";
    // The notification is posted twice. The checks below still expect one rebuilt county list and
    // a single visible menu.
    plat::NotificationCenter::defaultCenter().post("kNotifyCityDidChange");
    plat::NotificationCenter::defaultCenter().post("kNotifyCityDidChange");
    ASSERT_TRUE(waitUntil([&] { return hall->data2() == QStringList({"全部", "黄浦区"}); }));
    EXPECT_EQ(server.lastRequest("common/getCounties").queryValue("cityId"), "310100");
    ASSERT_TRUE(server.waitForRequests(loads + 1, testsupport::machineTime(5000), "home/toOrders"));
    const auto request = server.lastRequest("home/toOrders");
    EXPECT_FALSE(request.hasQuery("getCountyId")) << "the county of the earlier city is not sent";
    EXPECT_EQ(request.queryValue("currPage"), "1");
    EXPECT_EQ(hall->countryId(), HomeTaskViewController::kAllCounties);
    // Only visible DropDownMenu children of the view are counted, so a hidden leftover menu does
    // not count.
    int menus = 0;
    for (auto* m : hall->view()->findChildren<plat::DropDownMenu*>())
        menus += m->isVisible() ? 1 : 0;
    EXPECT_EQ(menus, 1);
    // With the reset, the county column's title goes back to "按区域".
    EXPECT_EQ(hall->menu()->titleOfColumnButton(1), "按区域");
}

TEST_F(Hall, CountiesAreFetchedOnceTheLoginFillsTheCity) {
    // With no city, no county request goes out and data2 holds only "全部".
    QXUser::sharedUser().CITY_ID = "";
    show();
    testsupport::spin(100);
    EXPECT_EQ(server.requests("common/getCounties").size(), 0);
    EXPECT_EQ(hall->data2(), QStringList({"全部"}));

    QXUser::sharedUser().CITY_ID = "110100";
    // The hall is made to disappear and then appear again. On reappearing it fetches the counties
    // for the city that is now filled in.
    hall->beginAppearanceTransition(false, false);
    hall->endAppearanceTransition();
    hall->beginAppearanceTransition(true, false);
    hall->endAppearanceTransition();
    ASSERT_TRUE(waitUntil([&] { return hall->data2().size() == 3; }));
}

TEST_F(Hall, AnEmptyFirstPageShowsThePlaceholderAndHidesTheFooter) {
    // The first load gets an empty ORDER_LIST.
    server.answerJson("home/toOrders", pageJson(1, 0));
    show();
    QWidget* empty = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The placeholder is found by its object name "OrderNoneDataView".
        empty = hall->view()->findChild<QWidget*>("OrderNoneDataView");
        return empty && empty->isVisible();
    }));
    EXPECT_TRUE(hall->tableView()->hasNoMoreData());

    server.answerJson("home/toOrders", pageJson(1, 20));
    hall->tableView()->beginRefreshing();
    ASSERT_TRUE(waitUntil([&] { return hall->taskList().size() == 20; }));
    // The same placeholder widget is hidden once a full page arrives.
    EXPECT_FALSE(empty->isVisible());
}

TEST_F(Hall, RowsShowTheOrderAndCountDown) {
    open();
    // The cell of row 0 in section 0.
    auto* cell =
        dynamic_cast<TaskCell*>(hall->tableView()->cellForRowAtIndexPath(plat::IndexPath::forRow(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), "订单1");
    // Type 0 reads as "配送", and "120.5" is shown with two decimals.
    EXPECT_EQ(cell->addressLabel()->text(), "订单类型:配送");
    EXPECT_EQ(cell->toAddressLabel()->text(), "目的地:东城区");
    EXPECT_EQ(cell->priceLabel()->text(), "120.50元");
    // Rows are 100 high.
    EXPECT_EQ(hall->tableView()->rectForRowAtIndexPath(plat::IndexPath::forRow(1, 0)).height(), 100);

    struct Case {
        const char* name;
        int secondsLeft;
        QString text;
    };
    // Hours are not folded into days: 90061 s is 25 h 1 min 1 s. Under an hour the hour part is
    // left out, and a time past the deadline shows 0分0秒.
    const std::vector<Case> cases = {
        {"an hour exactly", 3600, "剩余时间:1时0分0秒"},
        {"just under an hour", 3599, "剩余时间:59分59秒"},
        {"over a day", 90061, "剩余时间:25时1分1秒"},
        {"expired", -5, "剩余时间:0分0秒"},
    };
    // With a 48-hour validity the deadline is created plus 172800 s. A clock set to 172800 -
    // secondsLeft after created therefore leaves exactly secondsLeft.
    const QDateTime created = QDateTime::fromString("2026-01-01 08:00:00", "yyyy-MM-dd HH:mm:ss");
    Order order;
    order.createTime = "2026-01-01 08:00:00";
    order.validityPeriod = "48";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // setOrder reads the test clock at once, so the label is checked without waiting for a
        // tick.
        QXHelper::setClockForTesting([=] { return created.addSecs(48 * 3600 - c.secondsLeft); });
        cell->setOrder(order);
        EXPECT_EQ(cell->timeLabel()->text(), c.text);
    }
    // The timer recomputes from the clock every second.
    QXHelper::setClockForTesting([=] { return created.addSecs(48 * 3600 - 10); });
    cell->setOrder(order);
    // The clock jumps by 2 s, and the label then shows 8 rather than 9. This shows that each tick
    // reads the clock instead of counting down by one.
    QXHelper::setClockForTesting([=] { return created.addSecs(48 * 3600 - 8); });
    EXPECT_TRUE(waitUntil([&] { return cell->timeLabel()->text() == "剩余时间:0分8秒"; }, 2500));
    // A row out of view counts nothing; shown again it reads the clock at once and goes on.
    cell->hide();
    // Hiding the row stops its timer.
    EXPECT_FALSE(cell->isCounting());
    QXHelper::setClockForTesting([=] { return created.addSecs(48 * 3600 - 5); });
    cell->show();
    EXPECT_TRUE(cell->isCounting());
    // The label is checked without waiting, because showing the row reads the clock at once.
    EXPECT_EQ(cell->timeLabel()->text(), "剩余时间:0分5秒");
    // An empty function puts the real clock back for later tests.
    QXHelper::setClockForTesting({});
}

} // namespace
