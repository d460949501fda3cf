// Tessaly tests — the real sandbox: the demo worker, the order hall, and the state a worker's actions leave.
#include "core/net/QXNetAPIClient.h"
#include "core/net/QXNetAPIManager.h"
#include "core/net/ThreeDES.h"
#include "sandbox/SandboxCalls.h"
#include "support/SandboxProcess.h"
#include "support/Wait.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <gtest/gtest.h>

using testsupport::SandboxProcess;
using testsupport::waitUntil;
using namespace sandboxcalls;

namespace {

// Seed facts the tests rely on (sandbox/data/seed.json).
const QString kDemoWorker = "1001";         // "demo", phone 13800000000, password 123456, skill 2, 南京市
// The paging test expects this county to fill pages 1 and 2 of 20 and part of page 3 (more than 4,
// fewer than 20), so it must hold between 45 and 59 listed orders.
const QString kXuanwu = "320102";           // the county with the most open orders
const QString kOpenDelivery = "2001";       // open, type 0, 玄武区
const QString kOpenMaintenance = "2004";    // open, type 3
// The seed still marks this order open, so only its run-out validity can keep it out of the hall;
// grabbing it is expected to answer 4.
const QString kExpired = "2051";            // open but its validity has run out
// The cancel test needs this order in state 0, where a cancel is accepted and leaves it in state
// 5.
const QString kAwaitingPickUp = "2077";     // the demo worker's, state 0
// The cancel test needs this order in state 1, where a cancel is refused with 2; the completion
// test also starts from this state.
const QString kAwaitingCompletion = "2080"; // the demo worker's, state 1

// Every test in the suite shares one sandbox process. Each test starts from a reset, so the grabs,
// cancels and completions of one test do not carry into the next.
class SandboxTest : public ::testing::Test {
protected:
    // Created once for the whole suite and reached through the static pointer; SetUp only resets
    // its data.
    static void SetUpTestSuite() { sandbox = new SandboxProcess(); }
    // The pointer is cleared after the delete so it no longer points at the destroyed process.
    static void TearDownTestSuite() {
        delete sandbox;
        sandbox = nullptr;
    }
    void SetUp() override {
        // If the process is not running, the test stops here and prints the sandbox's captured
        // log.
        ASSERT_TRUE(sandbox->isRunning()) << sandbox->log().constData();
        // The reset puts the seed back, so the fixed order IDs above are in their seed states
        // whatever order the tests run in.
        admin(*sandbox, "reset");
    }
    static SandboxProcess* sandbox;
};
SandboxProcess* SandboxTest::sandbox = nullptr;

// Phone number and user name both log in the demo worker with result 0. A wrong password and an
// unknown account both give 1, and a closed account gives 2.
TEST_F(SandboxTest, DemoWorkerLogsInWithThePasswordCipherText) {
    struct Case {
        const char* name;
        QString account, password;
        int expected;
    };
    const std::vector<Case> cases = {
        {"by phone", "13800000000", "123456", 0},  {"by user name", "demo", "123456", 0},
        {"wrong password", "demo", "654321", 1},   {"unknown account", "nobody", "123456", 1},
        {"closed account", "closed", "123456", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The password goes out as the client's own 3DES cipher text, so the sandbox has to read
        // the client's exact encoding.
        const QJsonObject answer =
            call("login/index", {{"name", c.account}, {"passwd", ThreeDES::encrypt3DES(c.password)}});
        EXPECT_EQ(result(answer), c.expected);
        // Only a successful login carries a USER_MSG record to inspect.
        if (c.expected == 0) {
            const QJsonObject user = answer.value("USER_MSG").toObject();
            EXPECT_EQ(user.value("ID").toString(), kDemoWorker);
            EXPECT_EQ(user.value("IS_APPROVE").toInt(), 1);
            EXPECT_EQ(user.value("CITY_ID").toString(), "3201");
            // The user record handed to the client must not include the stored password.
            EXPECT_FALSE(user.contains("PASSWORD"));
        }
    }
}

TEST_F(SandboxTest, OrderHallPagesAndFilters) {
    // Builds a hall query for the demo worker with pages of 20 and merges the extra filters into
    // it before the call.
    auto pageOf = [](const QVariantMap& extra, int pageNo) {
        QVariantMap params{{"workerId", kDemoWorker}, {"currPage", pageNo}, {"pageSize", 20}};
        params.insert(extra);
        return call("home/toOrders", params).value("ORDER_LIST").toArray();
    };
    const QVariantMap xuanwu{{"getCountyId", kXuanwu}};
    EXPECT_EQ(pageOf(xuanwu, 1).size(), 20);
    EXPECT_EQ(pageOf(xuanwu, 2).size(), 20);
    const QJsonArray third = pageOf(xuanwu, 3);
    EXPECT_GT(third.size(), 4);
    EXPECT_LT(third.size(), 20);
    // A type-3 filter alone must return only type-3 orders, each in state 6 and in the demo
    // worker's city.
    for (const QJsonValue& v : pageOf({{"orderType", 3}}, 1)) {
        EXPECT_EQ(v.toObject().value("ORDER_TYPE").toInt(), 3);
        EXPECT_EQ(v.toObject().value("STATE").toInt(), 6);
        EXPECT_EQ(v.toObject().value("CITY_NAME").toString(), "南京市");
    }
    // The expired order belongs to this county, but it must stay out of the first page even though
    // its state is still open.
    for (const QJsonValue& v : pageOf(xuanwu, 1))
        EXPECT_NE(v.toObject().value("ID").toString(), kExpired);

    const QJsonObject home = call("home/index", {{"workerId", kDemoWorker}});
    // ORDER_CNT arrives as a string and is parsed, so a missing or non-numeric value becomes 0 and
    // fails this check.
    EXPECT_GT(home.value("ORDER_CNT").toString().toInt(), 45);
    EXPECT_FALSE(home.value("CAROUSEL_LIST").toArray().isEmpty());
    EXPECT_TRUE(home.value("ORDER").toObject().contains("ID"));
    // Pictures are served by the sandbox itself, on the port it listens on.
    EXPECT_TRUE(home.value("ORDER")
                    .toObject()
                    .value("ORDER_IMG")
                    .toString()
                    .startsWith(sandbox->baseUrl() + "images/"));
}

// The cases run in order against one reset sandbox. The refusals leave 2001 open, then the demo
// worker grabs it (0), so worker 1006's later grab finds it taken (2).
TEST_F(SandboxTest, GrabOutcomes) {
    struct Case {
        const char* name;
        QString order, worker;
        int expected;
    };
    const std::vector<Case> cases = {
        {"account closed", kOpenDelivery, "1002", 5},
        {"not verified", kOpenDelivery, "1003", 3},
        {"default team", kOpenDelivery, "1004", 7},
        {"skill does not match", kOpenMaintenance, kDemoWorker, 6},
        {"expired", kExpired, kDemoWorker, 4},
        {"no worker", kOpenDelivery, "", 1},
        {"grabbed", kOpenDelivery, kDemoWorker, 0},
        {"already grabbed", kOpenDelivery, "1006", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            result(call("center/grabOrder", {{"orderId", c.order}, {"workerId", c.worker}, {"state", "0"}})),
            c.expected);
    }
    // The grab sticks: the order is the worker's, awaiting pick-up, and left the hall.
    EXPECT_EQ(call("center/orderDetails", {{"orderId", kOpenDelivery}})
                  .value("ORDER")
                  .toObject()
                  .value("STATE")
                  .toInt(),
              0);
    // Scans the demo worker's first page of state-0 orders for the grabbed order. This shows the
    // grab reached the worker's own list as well as the order record.
    bool listed = false;
    for (const QJsonValue& v :
         call("center/toOrders", {{"workerId", kDemoWorker}, {"state", 0}, {"currPage", 1}, {"pageSize", 20}})
             .value("ORDER_LIST")
             .toArray())
        listed = listed || v.toObject().value("ID").toString() == kOpenDelivery;
    EXPECT_TRUE(listed);
}

// The worker's order lists: each tab's state filter over the demo worker's orders in every state.
TEST_F(SandboxTest, OwnOrderListsFilterByTheTabsStates) {
    // Collects the distinct states on the first page of 20. The page-2 check below shows this one
    // page holds all of the demo worker's orders.
    auto statesListed = [&](const QVariantMap& extra) {
        QVariantMap params{{"workerId", kDemoWorker}, {"currPage", 1}, {"pageSize", 20}};
        params.insert(extra);
        QSet<int> states;
        for (const QJsonValue& v : call("center/toOrders", params).value("ORDER_LIST").toArray())
            states.insert(v.toObject().value("STATE").toInt());
        return states;
    };
    struct Case {
        const char* name;
        QVariantMap params;
        QSet<int> states;
    };
    // The state-0 tab also lists state 7, and the unfiltered list spans every state except 6, the
    // state the hall orders carry.
    const std::vector<Case> cases = {
        {"全部: no state", {}, {0, 1, 2, 3, 4, 5, 7}},
        {"待提货 covers 7", {{"state", 0}}, {0, 7}},
        {"待完成", {{"state", 1}}, {1}},
        {"待审核", {{"state", 2}}, {2}},
        {"已完成", {{"state", 4}}, {4}},
        {"已取消", {{"state", 5}}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statesListed(c.params), c.states);
    }
    // Someone else's orders are never listed, and a page past the end is empty.
    EXPECT_TRUE(call("center/toOrders", {{"workerId", "1006"}, {"currPage", 1}, {"pageSize", 20}})
                    .value("ORDER_LIST")
                    .toArray()
                    .isEmpty());
    // Page 2 is empty, so all the demo worker's orders fit in the first 20, which makes each state
    // set collected above complete.
    EXPECT_TRUE(call("center/toOrders", {{"workerId", kDemoWorker}, {"currPage", 2}, {"pageSize", 20}})
                    .value("ORDER_LIST")
                    .toArray()
                    .isEmpty());
}

TEST_F(SandboxTest, CancelIsRefusedAfterPickUp) {
    // Cancel before pick-up works; after pick-up it is refused with 2.
    EXPECT_EQ(result(call("center/cancelOrder", {{"workerId", kDemoWorker}, {"orderId", kAwaitingPickUp}})),
              0);
    // A cancelled order moves to state 5, the same state the 已取消 tab filters on.
    EXPECT_EQ(call("center/orderDetails", {{"orderId", kAwaitingPickUp}})
                  .value("ORDER")
                  .toObject()
                  .value("STATE")
                  .toInt(),
              5);
    EXPECT_EQ(
        result(call("center/cancelOrder", {{"workerId", kDemoWorker}, {"orderId", kAwaitingCompletion}})), 2);
}

// The customer's code, then the proof photos (multipart, the client's exact bytes).
TEST_F(SandboxTest, CustomerCodeAndProofPhotosCompleteTheOrder) {
    // The customer's code is read through the sandbox's admin interface; the test only relies on
    // it having four characters.
    const QString code =
        admin(*sandbox, "customer-code?orderId=" + kAwaitingCompletion).value("code").toString();
    ASSERT_EQ(code.size(), 4);
    // A wrong code is refused with 1, and the real code is accepted with 0.
    EXPECT_EQ(result(call("center/checkNoteMsg", {{"orderId", kAwaitingCompletion}, {"noteMsg", "0000"}})),
              1);
    EXPECT_EQ(result(call("center/checkNoteMsg", {{"orderId", kAwaitingCompletion}, {"noteMsg", code}})), 0);

    // Sends the given number of identical 64x48 photos through the real client's multipart upload.
    // It then waits up to the scaled time limit for the callback.
    auto upload = [](int photos) {
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkYellow);
        QList<QImage> list;
        for (int i = 0; i < photos; ++i)
            list.append(photo);
        QJsonValue answer;
        bool done = false;
        QXNetAPIClient::sharedJsonClient().uploadImagesToPath(
            "center/finshOrder", {{"finishImgUrls", QVariant::fromValue(list)}},
            {{"orderId", kAwaitingCompletion}, {"workerId", kDemoWorker}},
            [&](const QJsonValue& a, const auto&) {
                answer = a;
                done = true;
            },
            false);
        // If the callback never runs, answer stays empty, and the result is taken from an empty
        // object.
        EXPECT_TRUE(waitUntil([&] { return done; }, testsupport::machineTime(10000)));
        return result(answer.toObject());
    };
    // One photo is refused with 1 and two are accepted with 0. The stored record must then show
    // state 2 with two photos, which is the 待审核 tab's state.
    EXPECT_EQ(upload(1), 1);
    EXPECT_EQ(upload(2), 0);
    const QJsonObject stored = admin(*sandbox, "order?orderId=" + kAwaitingCompletion);
    EXPECT_EQ(stored.value("STATE").toInt(), 2);
    EXPECT_EQ(stored.value("FINISH_PHOTOS").toInt(), 2);
}

TEST_F(SandboxTest, PickUpAtTheDetailAndByQrCode) {
    // Stays empty until the callback runs, so the wait can tell no answer apart from any answer, 0
    // included.
    std::optional<qint64> pickUp;
    QXNetAPIManager::sharedManager().request_UpdateCargoTime(kDemoWorker, kAwaitingPickUp,
                                                             [&](const auto& r, const auto&) { pickUp = r; });
    ASSERT_TRUE(waitUntil([&] { return pickUp.has_value(); }, testsupport::machineTime(10000)));
    // Pick-up through the manager moves order 2077 from state 0 to state 1.
    EXPECT_EQ(*pickUp, 0);
    EXPECT_EQ(call("center/orderDetails", {{"orderId", kAwaitingPickUp}})
                  .value("ORDER")
                  .toObject()
                  .value("STATE")
                  .toInt(),
              1);

    // The QR-code route uses lower-case keys (flag, object, message) and numeric IDs, unlike the
    // string IDs sent to the other endpoints.
    const QString other = "2078"; // the demo worker's second order awaiting pick-up
    const QJsonObject goods = call("center/getRaiseGoodsInfoByOrderId", {{"orderId", other.toLongLong()}});
    EXPECT_EQ(goods.value("flag").toInt(), 0);
    EXPECT_FALSE(goods.value("object").toObject().value("title").toString().isEmpty());
    const QVariantMap done{{"orderId", other.toLongLong()}, {"workerId", kDemoWorker.toLongLong()}};
    EXPECT_EQ(call("center/raiseGoodsDone", done).value("flag").toInt(), 0);
    // A second pick-up of the same order must fail with a non-zero flag and a message that is not
    // empty.
    const QJsonObject again = call("center/raiseGoodsDone", done);
    EXPECT_NE(again.value("flag").toInt(), 0);
    EXPECT_FALSE(again.value("message").toString().isEmpty());
}

// All three requests are sent before any wait, so they are in flight together. Each callback sets
// its own flag, and the single wait ends when all three have answered.
TEST_F(SandboxTest, ListsOfPlacesMoneyAndNotices) {
    bool placesDone = false;
    QXNetAPIManager::sharedManager().request_Places(QXNetAPIManager::kCounties, "3201",
                                                    [&](const QList<Places>& counties, const auto&) {
                                                        EXPECT_EQ(counties.size(), 5);
                                                        placesDone = true;
                                                    });
    bool moneyDone = false;
    // Page 2 of 20 over the seed's 26 records leaves 26 - 20 = 6.
    QXNetAPIManager::sharedManager().reques_MoneyRecords(2, 20, kDemoWorker,
                                                         [&](const QList<MoneyRecord>& records, const auto&) {
                                                             EXPECT_EQ(records.size(), 6); // 26 in the seed
                                                             moneyDone = true;
                                                         });
    bool noticesDone = false;
    QXNetAPIManager::sharedManager().request_NoticeList(
        1, 20, [&](const QList<MessageItem>& carousel, const QList<MessageItem>& notices, const auto&) {
            // The notice list returns carousel items separately from the paged notices, and the
            // first page of 20 is full.
            EXPECT_EQ(carousel.size(), 3);
            EXPECT_EQ(notices.size(), 20);
            noticesDone = true;
        });
    EXPECT_TRUE(
        waitUntil([&] { return placesDone && moneyDone && noticesDone; }, testsupport::machineTime(10000)));
    const QJsonObject detail = call("center/getRecordDetail", {{"id", "5001"}});
    EXPECT_TRUE(detail.value("RECORD").toObject().contains("ORDER_CODE"));

    // The notice's web page is a signed GET address.
    QNetworkAccessManager network;
    // The notice page is fetched as a plain GET built by the client's signing helper, outside the
    // JSON client.
    QNetworkReply* page =
        network.get(QXNetAPIClient::creatGetUrlRequest("platform/toPlatform", {{"id", "1"}}));
    // The body must contain the notice's title text; deleteLater hands the reply back to Qt for
    // disposal.
    ASSERT_TRUE(waitUntil([&] { return page->isFinished(); }, testsupport::machineTime(10000)));
    EXPECT_TRUE(QString::fromUtf8(page->readAll()).contains("Tessaly师傅端新版上线"));
    page->deleteLater();
}

// Each fault of the sandbox reaches the order detail operation as the client would meet it.
TEST_F(SandboxTest, FaultsReachTheTypedOperations) {
    struct Case {
        const char* kind;
        // The order flag means a record with a non-empty ID arrives.
        bool order;    // a record arrives (an unreadable one is an error, never a blank record)
        bool error;    // an error arrives
        int errorCode; // its code, when it matters
    };
    // Every fault kind except the delay must end in an error and no record, and code:3 must arrive
    // with error code 3. A 200 ms delay must still deliver the record.
    const std::vector<Case> cases = {
        {"close", false, true, 0},     {"status500", false, true, 0}, {"html", false, true, 0},
        {"empty", false, true, 0},     {"code:3", false, true, 3},    {"badtypes", false, true, 0},
        {"delay:200", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Installs a fault on center/orderDetails only; each case's fault stays in place until the
        // next case's fault or the delete below.
        ASSERT_EQ(sandbox->admin("POST", QString("fault?path=center/orderDetails&kind=") + c.kind), 200);
        bool done = false;
        QXNetAPIManager::sharedManager().request_OrderDetail(
            kOpenDelivery, [&](const std::optional<Order>& order, const QXNetAPIManager::Error& error) {
                EXPECT_EQ(order.has_value(), c.order);
                EXPECT_EQ(error.has_value(), c.error);
                // An errorCode of 0 means any code is accepted.
                if (error && c.errorCode) {
                    EXPECT_EQ(error->code, c.errorCode);
                }
                if (order) {
                    EXPECT_FALSE(order->idStr.isEmpty());
                }
                done = true;
            });
        EXPECT_TRUE(waitUntil([&] { return done; }, testsupport::machineTime(10000)));
    }
    // Deletes the installed fault through the admin interface, which must answer 200.
    EXPECT_EQ(sandbox->admin("DELETE", "fault"), 200);
}

} // namespace
