// Tessaly tests — the API manager: requests as sent, answers as records and lists, guards, finance platform.
#include "core/net/QXNetAPIManager.h"
#include "core/model/QXUser.h"
#include "platform/foundation/Config.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <map>

using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

using Params = std::map<QString, QString>;

// Every test in this fixture gets a scripted server as the API base. Its fallback answers {"code":
// 0} on any route not scripted, so every typed call gets a well-formed answer. The shared user is
// worker 1001, cleared again in TearDown.
struct ApiManagerTest : ::testing::Test {
    ScriptedServer server;
    void SetUp() override {
        server.useAsApiBase();
        server.setFallback(testsupport::ScriptedAnswer::json({{"code", 0}}));
        QXUser::sharedUser().uid = "1001";
    }
    void TearDown() override { QXUser::resetSharedUser(); }
    static QXNetAPIManager& api() { return QXNetAPIManager::sharedManager(); }

    // The query of the last request to `route`, the two signature fields checked and removed.
    Params sentTo(const QString& route) {
        const testsupport::RecordedRequest request = server.lastRequest(route);
        // Copying the query into a std::map makes the comparison ignore parameter order; a
        // repeated key keeps its last value.
        Params params;
        for (const auto& [key, value] : request.query)
            params[key] = value;
        // The two signature fields are checked by length only and then erased, so each case's
        // expected map lists only the operation's own parameters. operator[] inserts an empty
        // value for a missing field, which then fails the check with size 0.
        EXPECT_EQ(params["reqEncStr"].size(), 40) << qPrintable(route);
        EXPECT_EQ(params["reqTime"].size(), 19) << qPrintable(route);
        params.erase("reqEncStr");
        params.erase("reqTime");
        return params;
    }
};

// Each case makes one typed call and names the route and the exact query it must produce. Every
// request must be a GET.
TEST_F(ApiManagerTest, EachTypedOperationSendsItsPathAndParameters) {
    using M = QXNetAPIManager;
    // A generic lambda matching any two-argument completion, so one value serves calls whose
    // results have different types.
    auto ignoreList = [](const auto&, const auto&) {};
    struct Case {
        const char* name;
        std::function<void()> call;
        QString route;
        Params params;
    };
    // Sentinel arguments drop their parameter: kAnyState, kAnyType and kAnyCounty leave out state,
    // orderType and the county, and kNoLimit leaves out volume and wages. request_Places picks its
    // route from the kind: provinces with no parameter, cities with provinceId, counties with
    // cityId.
    const std::vector<Case> cases = {
        {"home message",
         [&] { api().request_HomeMessage(ignoreList); },
         "home/index",
         {{"workerId", "1001"}}},
        {"order hall, no filter",
         [&] {
             // The order hall names its county parameter getCountyId, while the own-orders list
             // below names it countyId.
             api().request_CommonOrderList("1001", 1, 20, M::kAnyState, M::kAnyType, M::kAnyCounty,
                                           ignoreList);
         },
         "home/toOrders",
         {{"workerId", "1001"}, {"currPage", "1"}, {"pageSize", "20"}}},
        {"order hall, filters",
         [&] { api().request_CommonOrderList("1001", 2, 20, 6, 3, 320102, ignoreList); },
         "home/toOrders",
         {{"workerId", "1001"},
          {"currPage", "2"},
          {"pageSize", "20"},
          {"state", "6"},
          {"orderType", "3"},
          {"getCountyId", "320102"}}},
        {"own orders, by state",
         [&] {
             // A state of 0 is not the any-state value, so it goes out as state "0".
             api().request_MyOrderList("1001", 1, 20, 0, M::kAnyType, QString(), M::kNoLimit, M::kNoLimit,
                                       M::kAnyCounty, ignoreList);
         },
         "center/toOrders",
         {{"workerId", "1001"}, {"currPage", "1"}, {"pageSize", "20"}, {"state", "0"}}},
        {"own orders, every filter",
         [&] {
             // Numbers are sent as written: 2.5 goes out as "2.5" and 100 as "100". The title is
             // sent as given.
             api().request_MyOrderList("1001", 3, 20, M::kAnyState, 2, "沙发", 2.5, 100, 320104, ignoreList);
         },
         "center/toOrders",
         {{"workerId", "1001"},
          {"currPage", "3"},
          {"pageSize", "20"},
          {"orderType", "2"},
          {"title", "沙发"},
          {"volume", "2.5"},
          {"wages", "100"},
          {"countyId", "320104"}}},
        {"own orders, county without wage limit",
         [&] {
             // A county alone is sent even when both limits are absent.
             api().request_MyOrderList("1001", 1, 20, M::kAnyState, M::kAnyType, QString(), M::kNoLimit,
                                       M::kNoLimit, 7, ignoreList);
         },
         "center/toOrders",
         {{"workerId", "1001"}, {"currPage", "1"}, {"pageSize", "20"}, {"countyId", "7"}}},
        {"order detail",
         [&] { api().request_OrderDetail("2001", ignoreList); },
         "center/orderDetails",
         {{"orderId", "2001"}}},
        {"cancel",
         [&] { api().request_CancelOrder("1001", "2001", ignoreList); },
         "center/cancelOrder",
         {{"workerId", "1001"}, {"orderId", "2001"}}},
        {"pick-up",
         [&] { api().request_UpdateCargoTime("1001", "2001", ignoreList); },
         "center/updateCargoTime",
         {{"workerId", "1001"}, {"orderId", "2001"}}},
        {"money records",
         [&] { api().reques_MoneyRecords(2, 20, "1001", ignoreList); },
         "center/getMoneyRecords",
         {{"currPage", "2"}, {"pageSize", "20"}, {"workerId", "1001"}}},
        {"money record detail",
         [&] { api().request_RecordDetail("5001", ignoreList); },
         "center/getRecordDetail",
         {{"id", "5001"}}},
        {"provinces",
         [&] { api().request_Places(M::kProvinces, QString(), ignoreList); },
         "common/getProvinces",
         {}},
        {"cities",
         [&] { api().request_Places(M::kCities, "32", ignoreList); },
         "common/getCities",
         {{"provinceId", "32"}}},
        {"counties",
         [&] { api().request_Places(M::kCounties, "3201", ignoreList); },
         "common/getCounties",
         {{"cityId", "3201"}}},
        {"captcha", [&] { api().request_IdentifierImage(ignoreList); }, "common/getVcode", {}},
        {"sms code",
         [&] {
             // The SMS-code call passes its parameter map through unchanged.
             api().request_getPhoneIdentifier({{"uuid", "u"}, {"phone", "138"}, {"vcode", "AB"}}, ignoreList);
         },
         "common/getNoteMsg",
         {{"uuid", "u"}, {"phone", "138"}, {"vcode", "AB"}}},
        {"phone check",
         [&] { api().request_ValidPhone("13800000000", ignoreList); },
         "login/validatePhone",
         {{"phone", "13800000000"}}},
        {"name check",
         [&] { api().request_ValidUserName("demo", ignoreList); },
         "login/validateUser",
         {{"name", "demo"}}},
        {"generic",
         [&] {
             // The generic call sends the given parameters, as they stand, to the given route.
             api().requestQX("center/index", {{"workerId", "1001"}}, ignoreList, true);
         },
         "center/index",
         {{"workerId", "1001"}}},
        {"feedback",
         [&] { api().request_FeedBack("1001", "很好用", 2, ignoreList); },
         "center/feedback",
         {{"workerId", "1001"}, {"content", "很好用"}, {"type", "2"}}},
        {"notice list",
         [&] { api().request_NoticeList(1, 20, [](auto&, auto&, auto&) {}); },
         "platform/getNoticeList",
         {{"currPage", "1"}, {"pageSize", "20"}}},
        {"notice detail",
         [&] { api().request_NoticeDetail("3", ignoreList); },
         "platform/getNoticeDetail",
         {{"id", "3"}}},
        {"goods",
         [&] { api().request_GoodsWith(2052, ignoreList); },
         "center/getRaiseGoodsInfoByOrderId",
         {{"orderId", "2052"}}},
        {"goods picked up",
         [&] { api().request_FinishGoodsWith(2052, 1001, ignoreList); },
         "center/raiseGoodsDone",
         {{"orderId", "2052"}, {"workerId", "1001"}}},
    };
    // Cases run one after another against the same server. Each clears the recorded requests
    // first, so waitForRequests(1) sees only its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        c.call();
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), c.route));
        const testsupport::RecordedRequest request = server.lastRequest(c.route);
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(sentTo(c.route), c.params);
        testsupport::spin(20); // let the completion run before the next case
    }
}

TEST_F(ApiManagerTest, AnswersBecomeRecordsAndLists) {
    // Numbers and texts are read either way: ORDER_CNT 48 becomes orderCount "48", ID 2001 becomes
    // idStr "2001", and STATE "6" becomes state 6.
    server.answerJson("home/index",
                      {{"code", 0},
                       {"ORDER_CNT", 48},
                       {"WAGES_SUM", "12.5"},
                       {"CAROUSEL_LIST", QJsonArray{QJsonObject{{"ID", 1}, {"CAROUSEL", "http://x/b.jpg"}}}},
                       {"ORDER", QJsonObject{{"ID", 2001}, {"STATE", "6"}}}});
    std::optional<HomeMessage> home;
    api().request_HomeMessage([&](const auto& r, const auto& e) {
        EXPECT_FALSE(e);
        home = r;
    });
    ASSERT_TRUE(waitUntil([&] { return home.has_value(); }));
    EXPECT_EQ(home->orderCount, "48");
    ASSERT_EQ(home->CAROUSEL_LIST.size(), 1);
    // The CAROUSEL field of each carousel entry becomes imgUrl.
    EXPECT_EQ(home->CAROUSEL_LIST[0].imgUrl, "http://x/b.jpg");
    ASSERT_TRUE(home->order.has_value());
    EXPECT_EQ(home->order->idStr, "2001");
    EXPECT_EQ(home->order->state, 6u);

    // This answer has no code field and still succeeds; COTENT is read into content.
    server.answerJson(
        "home/toOrders",
        {{"ORDER_LIST", QJsonArray{QJsonObject{{"ID", "1"}, {"COTENT", "轻放"}}, QJsonObject{{"ID", "2"}}}}});
    QList<Order> orders;
    bool listDone = false;
    api().request_CommonOrderList("1001", 1, 20, QXNetAPIManager::kAnyState, QXNetAPIManager::kAnyType,
                                  QXNetAPIManager::kAnyCounty, [&](const QList<Order>& list, const auto& e) {
                                      EXPECT_FALSE(e);
                                      orders = list;
                                      listDone = true;
                                  });
    ASSERT_TRUE(waitUntil([&] { return listDone; }));
    // Both entries come through, even the second, which carries only an ID.
    ASSERT_EQ(orders.size(), 2);
    EXPECT_EQ(orders[0].content, "轻放");
    EXPECT_EQ(orders[1].idStr, "2");

    // A missing list key is an empty list; a missing record key a null record, both without an error.
    server.answerJson("common/getCounties", {{"code", 0}});
    bool placesDone = false;
    api().request_Places(QXNetAPIManager::kCounties, "3201", [&](const QList<Places>& list, const auto& e) {
        EXPECT_TRUE(list.isEmpty());
        EXPECT_FALSE(e);
        placesDone = true;
    });
    // The places and detail requests run side by side and are awaited together below.
    server.answerJson("center/orderDetails", {{"RESULT", 1}});
    bool detailDone = false;
    api().request_OrderDetail("9", [&](const std::optional<Order>& order, const auto& e) {
        EXPECT_FALSE(order);
        EXPECT_FALSE(e);
        detailDone = true;
    });
    ASSERT_TRUE(waitUntil([&] { return placesDone && detailDone; }));

    // The goods call reads a lower-case flag and object envelope. totalAmount, sent as the text
    // "5", becomes the number 5.0.
    server.answerJson("center/getRaiseGoodsInfoByOrderId",
                      {{"flag", 0}, {"object", QJsonObject{{"title", "沙发"}, {"totalAmount", "5"}}}});
    std::optional<getRaisaGoodsModel> goods;
    api().request_GoodsWith(2052, [&](const auto& r, const auto&) { goods = r; });
    ASSERT_TRUE(waitUntil([&] { return goods.has_value(); }));
    EXPECT_EQ(goods->title, "沙发");
    EXPECT_EQ(goods->totalAmount, 5.0);
}

// RESULT is read as a whole number whether it is sent as a number or as text. A missing RESULT
// reads 0. A refused envelope, code 3, gives no number and an error.
TEST_F(ApiManagerTest, PickUpReportsTheResultNumber) {
    struct Case {
        const char* name;
        QJsonObject answer;
        std::optional<qint64> expected;
        bool error;
    };
    const std::vector<Case> cases = {
        {"success", {{"RESULT", 0}}, 0, false},
        {"closed account as text", {{"RESULT", "5"}}, 5, false},
        {"no RESULT reads 0", {{"code", 0}}, 0, false},
        {"refused envelope", {{"code", 3}}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answerJson("center/updateCargoTime", c.answer);
        bool done = false;
        api().request_UpdateCargoTime("1001", "2052",
                                      [&](const std::optional<qint64>& result, const auto& error) {
                                          EXPECT_EQ(result, c.expected);
                                          EXPECT_EQ(error.has_value(), c.error);
                                          done = true;
                                      });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
}

// The carousel is optional: without CAROUSEL_LIST it comes back empty and no error is raised,
// while the notice list is read in both cases.
TEST_F(ApiManagerTest, NoticeListWithAndWithoutCarousel) {
    const QJsonArray notices{QJsonObject{{"ID", "4"}, {"TITLE", "通知"}}};
    struct Case {
        const char* name;
        QJsonObject answer;
        int carousel;
    };
    const std::vector<Case> cases = {
        {"both lists", {{"NOTIC_LIST", notices}, {"CAROUSEL_LIST", QJsonArray{QJsonObject{{"ID", "1"}}}}}, 1},
        {"no carousel", {{"NOTIC_LIST", notices}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answerJson("platform/getNoticeList", c.answer);
        bool done = false;
        api().request_NoticeList(
            1, 20,
            [&](const QList<MessageItem>& carousel, const QList<MessageItem>& items, const auto& error) {
                EXPECT_FALSE(error);
                EXPECT_EQ(carousel.size(), c.carousel);
                ASSERT_EQ(items.size(), 1);
                EXPECT_EQ(items[0].title, "通知");
                done = true;
            });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
}

TEST_F(ApiManagerTest, FailuresReachTheCompletionAsErrors) {
    // code sent as the text "3" refuses the envelope: the error carries code 3, and the ORDER in
    // the same answer is dropped.
    server.answerJson("center/orderDetails", {{"code", "3"}, {"ORDER", QJsonObject{{"ID", "1"}}}});
    // A 500 with an HTML body must reach the list completion as an error with an empty list.
    server.answer("home/toOrders", testsupport::ScriptedAnswer::text("<html>", "text/html", 500));
    bool detailDone = false, listDone = false;
    api().request_OrderDetail("1", [&](const std::optional<Order>& order, const auto& error) {
        EXPECT_FALSE(order);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, 3);
        detailDone = true;
    });
    api().request_CommonOrderList("1001", 1, 20, QXNetAPIManager::kAnyState, QXNetAPIManager::kAnyType,
                                  QXNetAPIManager::kAnyCounty,
                                  [&](const QList<Order>& list, const auto& error) {
                                      EXPECT_TRUE(list.isEmpty());
                                      EXPECT_TRUE(error);
                                      listDone = true;
                                  });
    ASSERT_TRUE(waitUntil([&] { return detailDone && listDone; }));
}

// A null QString in a guarded argument stops the call before anything is sent, and the completion
// is not called. Both ids of a cancel are guarded.
TEST_F(ApiManagerTest, NullGuardedArgumentsSendNothingAndNeverCallBack) {
    using M = QXNetAPIManager;
    int calls = 0;
    auto count = [&](const auto&, const auto&) { ++calls; };
    api().request_CommonOrderList(QString(), 1, 20, M::kAnyState, M::kAnyType, M::kAnyCounty, count);
    api().request_MyOrderList(QString(), 1, 20, M::kAnyState, M::kAnyType, QString(), M::kNoLimit,
                              M::kNoLimit, M::kAnyCounty, count);
    api().request_OrderDetail(QString(), count);
    api().request_CancelOrder(QString(), "1", count);
    api().request_CancelOrder("1", QString(), count);
    api().request_UpdateCargoTime("1", QString(), count);
    api().reques_MoneyRecords(1, 20, QString(), count);
    api().request_Places(M::kCities, QString(), count);
    api().request_Places(M::kCounties, QString(), count);
    // request_Places sends nothing for kind 7 either, just as for a null parent id with cities or
    // counties.
    api().request_Places(7, "1", count);
    // The pause gives any request or completion time to appear before both counts are read as
    // zero.
    testsupport::spin(300);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(calls, 0);

    // An empty text is not null: the logged-out worker's empty id still goes out. Its answer is awaited:
    // it counts into this frame.
    api().request_OrderDetail("", count);
    EXPECT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(waitUntil([&] { return calls == 1; }));
}

// The finance server serves under a /finance/ prefix, matching the base URL set here. The public
// interface puts rovkws/public/ before the given path and posts a form rather than a signed GET.
TEST(ApiManagerFinance, PublicInterfacePostsAFormWithTokenAndNoSignature) {
    ScriptedServer finance("/finance/");
    config::setOverride("finance/base_url", QString("http://127.0.0.1:%1/finance").arg(finance.port()));
    config::setOverride("finance/salt", "qx_rovk_app");
    QXUser::sharedUser().uName = "demo";
    // The answer is served as text/plain yet is still parsed into a JSON object.
    finance.answer("rovkws/public/user/info", testsupport::ScriptedAnswer::text("{\"ok\":1}", "text/plain"));
    QJsonValue answer;
    bool done = false;
    QXNetAPIManager::sharedManager().requstRovkPublicInterface("user/info", {{"phone", "13800000000"}},
                                                               [&](const QJsonValue& a, const auto& error) {
                                                                   EXPECT_FALSE(error);
                                                                   answer = a;
                                                                   done = true;
                                                               });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(answer.toObject().value("ok").toInt(), 1);
    const testsupport::RecordedRequest request = finance.lastRequest("rovkws/public/user/info");
    EXPECT_EQ(request.method, "POST");
    // The body is read as a URL-encoded form: user_name comes from the shared user's uName and
    // phone from the call, while timestamp and token are added to them.
    const QUrlQuery form(QString::fromUtf8(request.body));
    EXPECT_EQ(form.queryItemValue("user_name"), "demo");
    EXPECT_EQ(form.queryItemValue("phone"), "13800000000");
    const QString seconds = form.queryItemValue("timestamp");
    EXPECT_FALSE(seconds.isEmpty());
    // Recomputed here with Qt's own SHA-1 over the salted fields, at the time the form carries.
    const QByteArray salted = "qx_rovk_app"
                              "timestamp" +
                              seconds.toUtf8() +
                              "user_name"
                              "demo"
                              "qx_rovk_app";
    // The token is the upper-case hex SHA-1 of salt, "timestamp", the timestamp, "user_name", the
    // user name and the salt again, run together without separators. Rebuilding it from the form's
    // own timestamp keeps the check independent of the clock.
    EXPECT_EQ(
        form.queryItemValue("token"),
        QString::fromLatin1(QCryptographicHash::hash(salted, QCryptographicHash::Sha1).toHex().toUpper()));
    // The finance form carries no reqEncStr signature.
    EXPECT_FALSE(form.hasQueryItem("reqEncStr"));

    // The user check posts to the address and path as they stand, without the public part.
    finance.answer("check", testsupport::ScriptedAnswer::text("not json", "text/plain"));
    done = false;
    QXNetAPIManager::sharedManager().requestUserCheck("/check", {{"a", "1"}},
                                                      [&](const QJsonValue& a, const auto& e) {
                                                          EXPECT_TRUE(a.isUndefined());
                                                          ASSERT_TRUE(e); // no JSON object: a failure
                                                          EXPECT_EQ(e->kind, NetError::Kind::Json);
                                                          done = true;
                                                      });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The user check's form holds only the given parameter, a=1, with no user_name, timestamp or
    // token. Its answer, not a JSON object, ended as a Json-kind error with an undefined value.
    EXPECT_EQ(finance.lastRequest("check").body, "a=1");
    // This test has no fixture, so it clears the overrides and the shared user itself.
    config::clearOverrides();
    QXUser::resetSharedUser();
}

// rovkToken takes the salt, the timestamp and the user name in that order and needs no server, so
// the digest can be pinned for fixed inputs.
TEST(ApiManagerFinance, TokenIsUpperCaseSha1OfTheSaltedFields) {
    // SHA-1 of "saltsalt_ab" "timestamp" "100" "user_name" "demo" "saltsalt_ab", upper case (python hashlib).
    EXPECT_EQ(QXNetAPIManager::rovkToken("saltsalt_ab", "100", "demo"),
              "65F2DDD294CA8E975868AB7C98BF935B1823EE62");
}

} // namespace
