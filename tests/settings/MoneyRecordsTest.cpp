// Tessaly tests — "我的资金": money texts of the rows, paging and stale answers, the record detail and the
// "提现" hand-over by both roads.
#include "settings/CashCouponTableViewCell.h"
#include "settings/MyMoneyRecordDetailViewController.h"
#include "settings/MyMoneyRecordViewController.h"

#include "app/FrameProbes.h"
#include "app/QXWebViewController.h"
#include "core/model/QXUser.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QLocale>
#include <gtest/gtest.h>

using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

namespace {

// One money record with its ID as a string, the type given (1 by default) and a fixed time and
// remainder.
QJsonObject recordJson(int id, const QString& money, int type = 1) {
    return {{"ID", QString::number(id)},
            {"MONEY", money},
            {"TYPE", type},
            {"TRANSACTION_TIME", "2016-05-01 10:00:00"},
            {"REMAINDER", "1280.505"}};
}

// A page of `count` records with IDs first to first+count-1, each for "80". RESULT 0 marks it as a
// good page.
QJsonObject pageJson(int first, int count, int type = 1) {
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(recordJson(first + i, "80", type));
    return {{"code", 0}, {"RESULT", 0}, {"RECORD_LIST", list}};
}

// Fixture for the money records screen. By default it answers every records request with a full
// page of 20.
class Money : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        // Schemes registered in one test must not carry into the next;
        // WithdrawOpensTheFinanceAppOrElseItsWebPage registers one.
        plat::UrlOpener::resetForTests();
        server.useAsApiBase();
        server.answerJson("center/getMoneyRecords", pageJson(1, 20));
        QXUser::sharedUser().uid = "1001";
    }
    void TearDown() override {
        plat::UrlOpener::resetForTests();
        frameprobes::freshRun();
    }

    void open() {
        money = new MyMoneyRecordViewController;
        nav = new plat::NavigationController(new plat::ViewController);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        nav->pushViewController(money, false);
        // open() returns only after the screen has asked for its first page.
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/getMoneyRecords"));
    }

    testsupport::ScriptedServer server;
    plat::NavigationController* nav = nullptr;
    MyMoneyRecordViewController* money = nullptr;
};

TEST_F(Money, RowsShowKindSignedAmountTimeAndBalanceWhateverTheLocale) {
    const QLocale saved;
    // German formatting would use "." for grouping and "," for decimals. The expected texts use
    // the opposite, so the cell must format without the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CashCouponTableViewCell cell;
    const QColor red = plat::rgba(0.82, 0.15, 0.15), green = plat::rgba(0.21, 0.62, 0.21);
    struct Case {
        QString money;
        quint64 type;
        QString kind, amount;
        QColor color;
    };
    // Decimals are cut, not rounded: "1.999" shows "+1.99". Negative amounts are red with "-",
    // others green with "+". An empty amount shows "+0.00元". Type 1 reads "订单完成" and the other
    // types tested read "提现".
    const std::vector<Case> cases = {
        {"-200", 2, "提现", "-200.00元", red},
        {"1234.5", 1, "订单完成", "+1,234.50元", green},
        {"+80.00", 1, "订单完成", "+80.00元", green},
        {"1.999", 1, "订单完成", "+1.99元", green},
        {"-1234567.891", 3, "提现", "-1,234,567.89元", red},
        {"", 0, "提现", "+0.00元", green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money.toStdString());
        MoneyRecord record;
        record.money = c.money;
        record.type = c.type;
        record.transactionTime = "2016-05-01 10:00:00";
        record.remainder = "131072.019";
        cell.setMRecord(record);
        EXPECT_EQ(cell.cLabel_1()->text(), c.kind);
        EXPECT_EQ(cell.cLabel_2()->text(), c.amount);
        EXPECT_EQ(cell.cLabel_2()->textColor(), c.color);
        // The index of the last character, the "元" unit, which must be grey and 10 points.
        const int unit = int(c.amount.size()) - 1;
        EXPECT_EQ(cell.cLabel_2()->attributedText().colorAt(unit, c.color), plat::rgba(0.68, 0.67, 0.68));
        EXPECT_EQ(cell.cLabel_2()->attributedText().fontAt(unit, cell.cLabel_2()->font()).pointSizeF(),
                  plat::systemFont(10).pointSizeF());
        EXPECT_EQ(cell.cLabel_3()->text(), "2016-05-01 10:00:00");
        // The remainder "131072.019" is grouped and cut to "131,072.01".
        EXPECT_EQ(cell.cLabel_4()->text(), "账户余额:131,072.01");
    }
    QLocale::setDefault(saved);
}

TEST_F(Money, PagingFailedPagesStaleAnswersAndGreyEvenRows) {
    // Atomics, because the handler writes them while the test's waits read them.
    std::atomic<int> page2Calls{0};
    std::atomic<int> firstPageSize{12};
    // Page 1 returns firstPageSize records. The first page-2 request fails with code 500; later
    // ones return 5 records starting at ID 100.
    server.handle("center/getMoneyRecords", [&](const RecordedRequest& r) {
        const int page = r.queryValue("currPage").toInt();
        if (page == 1)
            return ScriptedAnswer::json(pageJson(1, firstPageSize));
        if (page2Calls++ == 0)
            return ScriptedAnswer::json({{"code", 500}});
        return ScriptedAnswer::json(pageJson(100, 5));
    });
    open();
    const RecordedRequest first = server.lastRequest("center/getMoneyRecords");
    EXPECT_EQ(first.queryValue("workerId"), "1001");
    EXPECT_EQ(first.queryValue("pageSize"), "20");
    EXPECT_EQ(first.queryValue("currPage"), "1");
    plat::TableView* table = money->tableView();
    ASSERT_TRUE(waitUntil([&] { return money->recordList().size() == 12; }));
    // 12 records is less than the page size of 20, so no further page is offered.
    EXPECT_TRUE(table->hasNoMoreData()) << "12 records: no more data";
    EXPECT_EQ(money->navigationItem()->title(), "我的资金");
    for (int row : {0, 1, 2, 3}) {
        auto* cell = table->cellForRowAtIndexPath(plat::IndexPath::forRow(row, 0));
        ASSERT_NE(cell, nullptr);
        // Even rows are light grey and odd rows white.
        EXPECT_EQ(cell->backgroundColor(), row % 2 == 0 ? plat::rgba(0.94, 0.94, 0.94) : QColor(Qt::white));
    }

    // A refresh reloads page 1 as a full page of 20, so more data may follow.
    firstPageSize = 20;
    table->beginRefreshing();
    ASSERT_TRUE(waitUntil([&] { return money->recordList().size() == 20 && !table->isRefreshing(); }));
    EXPECT_FALSE(table->hasNoMoreData());
    table->beginLoadingMore();
    ASSERT_TRUE(waitUntil([&] { return page2Calls == 1 && !table->isLoadingMore(); }));
    // After the failed page-2 request the current page stays at 1, so the next load-more asks for
    // page 2 again.
    EXPECT_EQ(money->curPage(), 1) << "a failed page does not count as loaded";
    table->beginLoadingMore();
    // 20 + 5 = 25. A page of 5 is short, so there is no more data.
    ASSERT_TRUE(waitUntil([&] { return money->recordList().size() == 25; }));
    EXPECT_EQ(server.lastRequest("center/getMoneyRecords").queryValue("currPage"), "2");
    EXPECT_TRUE(table->hasNoMoreData());

    // A slow reload overtaken by a newer one changes nothing when it arrives late.
    std::atomic<int> calls{0};
    // The first reload is delayed 500 ms and carries records 900 to 919. Later reloads return 3
    // records straight away.
    server.handle("center/getMoneyRecords", [&](const RecordedRequest&) {
        if (calls++ == 0) {
            ScriptedAnswer slow = ScriptedAnswer::json(pageJson(900, 20));
            slow.delayMs = 500;
            return slow;
        }
        return ScriptedAnswer::json(pageJson(1, 3));
    });
    money->requestData(1);
    // Waiting until the slow call is recorded makes sure it was sent before the fast one.
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    money->requestData(1);
    ASSERT_TRUE(waitUntil([&] { return money->recordList().size() == 3; }));
    // 800 ms is long enough for the late answer to arrive. The list must still hold the 3 newer
    // records.
    testsupport::spin(800);
    EXPECT_EQ(money->recordList().size(), 3);
}

TEST_F(Money, AnOrderIncomeOpensItsDetailAWithdrawalNothing) {
    // Record 7 is a withdrawal (type 2); record 8 is an order income (type 1).
    QJsonArray list{recordJson(7, "-50", 2), recordJson(8, "88.5", 1)};
    server.answerJson("center/getMoneyRecords", {{"code", 0}, {"RECORD_LIST", list}});
    server.answerJson("center/getRecordDetail",
                      {{"code", 0},
                       {"RESULT", 0},
                       {"RECORD", QJsonObject{{"TITLE", "订单完成"},
                                              {"MONEY", "1234.567"},
                                              {"DEDUCT_MONEY", "4.005"},
                                              {"TRANSACTION_NOTE", "工资入账"},
                                              {"ORDER_CODE", "QX2016001900"},
                                              {"TRANSACTION_TIME", "2016-05-01 10:00:00"},
                                              {"REMAINDER", "131072.01"}}}});
    open();
    ASSERT_TRUE(waitUntil([&] { return money->recordList().size() == 2; }));
    // The delegate is called directly. A withdrawal row pushes no screen.
    money->didSelectRowAtIndexPath(money->tableView(), plat::IndexPath::forRow(0, 0));
    EXPECT_EQ(nav->topViewController(), money) << "a withdrawal opens nothing";

    frameprobes::tap(money->tableView()->cellForRowAtIndexPath(plat::IndexPath::forRow(1, 0)));
    auto* detail = qobject_cast<MyMoneyRecordDetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/getRecordDetail"));
    // The detail screen asks for the tapped record's ID.
    EXPECT_EQ(server.lastRequest("center/getRecordDetail").queryValue("id"), "8");
    ASSERT_TRUE(waitUntil([&] { return detail->detail().has_value(); }));
    EXPECT_EQ(detail->navigationItem()->title(), "资金详情");
    struct Case {
        const char* outlet;
        QString text;
    };
    // The payable amount gets a sign, grouping, two cut decimals and the unit. The fee "4.005"
    // shows as "4.01". The balance is shown as sent, without grouping.
    for (const Case& c : {Case{"typeLabel", "订单完成"}, Case{"titleLabel", "订单完成"},
                          Case{"payableLabel", "+1,234.56元"}, Case{"feeDeDuctionLabel", "4.01"},
                          Case{"balanceLabel", "131072.01"}, Case{"decriptionLabel", "工资入账"},
                          Case{"orderIDLabel", "QX2016001900"}, Case{"timeLabel", "2016-05-01 10:00:00"}}) {
        SCOPED_TRACE(c.outlet);
        EXPECT_EQ(detail->label(c.outlet)->text(), c.text);
    }
}

TEST_F(Money, WithdrawOpensTheFinanceAppOrElseItsWebPage) {
    open();
    // No finance app: its web page in the in-app browser.
    frameprobes::tap(money->withdrawButton());
    auto* web = qobject_cast<QXWebViewController*>(nav->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->webUrl(), config::value("finance/base_url"));
    EXPECT_TRUE(plat::UrlOpener::opened().isEmpty());
    // Popping the browser makes the money screen the top controller again for the second tap.
    nav->popViewController(false);

    // A handler for the finance app's scheme: the app takes over, no page is pushed.
    QList<QUrl> handed;
    plat::UrlOpener::registerScheme("qxrovk", [&](const QUrl& url) { handed << url; });
    frameprobes::tap(money->withdrawButton());
    EXPECT_EQ(nav->topViewController(), money);
    EXPECT_EQ(handed, QList<QUrl>{QUrl("qxrovk://")});
}

} // namespace
