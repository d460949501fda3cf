// Tessaly tests — hostile answers against every completion shape of the service client and the API manager:
// each ends in its caller's failure path, once, within its time-out and size cap.
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIClient.h"
#include "core/net/QXNetAPIManager.h"
#include "platform/foundation/Config.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

using Done = std::function<void(bool failed)>;

// One completion shape: how to call it, where its request goes, and an answer whose types it must refuse.
struct Shape {
    const char* name;
    QString route;
    std::function<void(const Done&)> call;
    // Absent for shapes that have no wrongly typed answer to try; the others are run once more
    // against this answer.
    std::optional<QJsonObject> wrongTypes;
};

// Short name for the shared API manager used by several shapes.
QXNetAPIManager& api() {
    return QXNetAPIManager::sharedManager();
}

// Each shape reports failure only when its completion brought no value and an error together. A
// value alongside an error, or neither, reaches done as false.
std::vector<Shape> shapes() {
    using M = QXNetAPIManager;
    return {
        {"JSON request", "r",
         [](const Done& done) {
             // For the plain JSON request, the wrongly typed answer is a code wrapped in a list.
             QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(
                 "r", {}, QXNetAPIClient::Get, [done](const QJsonValue& a, const std::optional<NetError>& e) {
                     done(a.isUndefined() && e);
                 });
         },
         QJsonObject{{"code", QJsonArray{0}}}},
        {"upload", "r",
         [](const Done& done) {
             // The upload takes its form fields in the third argument and has no wrongly typed
             // answer.
             QXNetAPIClient::sharedJsonClient().uploadImagesToPath(
                 "r", {}, {{"workerId", "1001"}},
                 [done](const QJsonValue& a, const std::optional<NetError>& e) {
                     done(a.isUndefined() && e);
                 },
                 false);
         },
         std::nullopt},
        {"record", "center/orderDetails",
         [](const Done& done) {
             // The record shape must fail on an answer whose ORDER is a list instead of one
             // object.
             api().request_OrderDetail(
                 "3001", [done](const std::optional<Order>& order, const M::Error& e) { done(!order && e); });
         },
         QJsonObject{{"code", 0}, {"ORDER", QJsonArray{QJsonObject{{"ID", "3001"}}}}}},
        {"list", "home/toOrders",
         [](const Done& done) {
             // ORDER_LIST given as one object instead of a list must fail. The completion must
             // then see an empty list together with an error.
             api().request_CommonOrderList(
                 "1001", 1, 20, M::kAnyState, M::kAnyType, M::kAnyCounty,
                 [done](const QList<Order>& orders, const M::Error& e) { done(orders.isEmpty() && e); });
         },
         QJsonObject{{"code", 0}, {"ORDER_LIST", QJsonObject{{"ID", "3001"}}}}},
        {"result", "center/updateCargoTime",
         [](const Done& done) {
             // RESULT wrapped in an object is not a number, so no result may come back.
             api().request_UpdateCargoTime(
                 "1001", "3001",
                 [done](const std::optional<qint64>& r, const M::Error& e) { done(!r && e); });
         },
         QJsonObject{{"code", 0}, {"RESULT", QJsonObject{{"value", 0}}}}},
        {"notice lists", "platform/getNoticeList",
         [](const Done& done) {
             // NOTIC_LIST as plain text must fail, with both lists empty.
             api().request_NoticeList(
                 1, 20,
                 [done](const QList<MessageItem>& carousel, const QList<MessageItem>& notices,
                        const M::Error& e) { done(carousel.isEmpty() && notices.isEmpty() && e); });
         },
         QJsonObject{{"code", 0}, {"NOTIC_LIST", "none"}}},
        {"pass-through", "r",
         [](const Done& done) {
             // The pass-through hands back the answer as it is, yet a code wrapped in an object
             // still ends in failure.
             api().requestQX("r", {},
                             [done](const QJsonValue& a, const M::Error& e) { done(a.isUndefined() && e); });
         },
         QJsonObject{{"code", QJsonObject{{"value", 0}}}}},
        {"finance platform", "r",
         [](const Done& done) {
             // The finance shape posts to the path as given, leading slash included, against
             // finance/base_url. expectFailure points that setting at the same scripted server,
             // which serves it under the route "r".
             api().requestUserCheck("/r", {{"a", "1"}}, [done](const QJsonValue& a, const M::Error& e) {
                 done(a.isUndefined() && e);
             });
         },
         std::nullopt},
    };
}

struct Hostile {
    const char* name;
    std::function<ScriptedAnswer(const Shape&)> answer;
};

std::vector<Hostile> hostileAnswers() {
    // A whole answer that every shape would accept, so the cut-short, stalled and dripping cases
    // fail on the transport and not on the content. The padding lengthens the body so dripping it
    // takes long.
    const QJsonObject ok{{"code", 0}, {"RESULT", 0}, {"ORDER_LIST", QJsonArray{}}, {"padding", "0123456789"}};
    // Wraps one answer as a function of the shape that ignores the shape.
    auto fixed = [](ScriptedAnswer a) { return [a](const Shape&) { return a; }; };
    // The first five bodies are empty or are JSON whose top level is not an object; "list of
    // orders" even carries order-like data inside a list. The oversized bodies are 4 MiB, 64 times
    // the 65536-byte cap SetUp sets, sent once with the length announced up front and once
    // without.
    return {
        {"empty", fixed(ScriptedAnswer::text("", "application/json"))},
        {"empty list", fixed(ScriptedAnswer::text("[]", "application/json"))},
        {"list of orders",
         fixed(ScriptedAnswer::text(R"([{"ID":"3001","TITLE":"沙发"}])", "application/json"))},
        {"a text", fixed(ScriptedAnswer::text(R"("ok")", "application/json"))},
        {"null", fixed(ScriptedAnswer::text("null", "application/json"))},
        {"not JSON", fixed(ScriptedAnswer::text("<html><body>busy</body></html>", "text/html"))},
        {"cut short", fixed(ScriptedAnswer::cutShort(ok))},
        {"stalled", fixed(ScriptedAnswer::stalled(ok))},
        // 80-odd bytes at one every 100 ms: about 8 s, far past the time-out.
        {"dripping", fixed(ScriptedAnswer::dripping(ok, 100))},
        {"oversized, length announced", fixed(ScriptedAnswer::oversized(4 * 1024 * 1024, true))},
        {"oversized, length unknown", fixed(ScriptedAnswer::oversized(4 * 1024 * 1024, false))},
    };
}

class HostileAnswers : public ::testing::Test {
protected:
    // Half-second time-outs and a 64 KiB cap keep each run short. TearDown clears every override
    // and the shared user so later tests start from defaults.
    void SetUp() override {
        config::setOverride("net/timeout_ms", "500");
        config::setOverride("net/upload_timeout_ms", "500");
        config::setOverride("net/json_max_bytes", "65536");
        QXUser::sharedUser().uid = "1001";
    }
    void TearDown() override {
        config::clearOverrides();
        QXUser::resetSharedUser();
    }

    // Runs one shape against one answer on a server of its own (its end also ends a stalled answer).
    void expectFailure(const Shape& shape, const ScriptedAnswer& answer) {
        ScriptedServer server;
        server.useAsApiBase();
        // The finance platform has its own base address, so it is pointed at the same server for
        // the finance shape to reach it.
        config::setOverride("finance/base_url", server.baseUrl());
        server.answer(shape.route, answer);
        int calls = 0;
        bool failed = false;
        // Counts every completion and keeps the last failure flag.
        shape.call([&](bool f) {
            ++calls;
            failed = f;
        });
        // The completion must come later from the event loop, not from inside the call itself.
        EXPECT_EQ(calls, 0) << "called inside the call";
        // Well past the 0.5 s time-out, well short of the dripping answer's 8 s.
        ASSERT_TRUE(waitUntil([&] { return calls > 0; }, 6000));
        // The short pause after the first completion lets a second one, such as a late time-out,
        // show up before the count is checked.
        testsupport::spin(50);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(failed) << "the caller saw no failure";
    }
};

TEST_F(HostileAnswers, EveryShapeEndsInItsFailurePath) {
    // Eight shapes against eleven answers, plus one wrongly typed answer for each of the six
    // shapes that define one: 94 runs, each on its own server.
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        for (const Hostile& hostile : hostileAnswers()) {
            SCOPED_TRACE(hostile.name);
            expectFailure(shape, hostile.answer(shape));
        }
        if (shape.wrongTypes) {
            SCOPED_TRACE("wrong types");
            expectFailure(shape, ScriptedAnswer::json(*shape.wrongTypes));
        }
    }
}

TEST_F(HostileAnswers, TheSameShapesStillSucceedOnAWholeAnswer) {
    // The other side of the table: what the caps and checks must let through.
    struct Case {
        const char* shape;
        QJsonObject answer;
    };
    // Time enough for a loaded machine: these must pass, not race the clock.
    config::setOverride("net/timeout_ms", "20000");
    config::setOverride("net/upload_timeout_ms", "20000");
    // Each "x" is one byte in UTF-8, so with the keys and quotes the body stays just below the
    // 65536-byte cap.
    const QString big(60000, u'x'); // under the 64 KiB cap
    // Each case pairs a shape name with an answer it must accept. The upload succeeds without a
    // code field, and the finance platform answers with a lower-case flag instead of code.
    const std::vector<Case> cases = {
        {"JSON request", {{"code", 0}, {"big", big}}},
        {"upload", {{"RESULT", 0}}},
        {"record", {{"code", 0}, {"ORDER", QJsonObject{{"ID", "3001"}}}}},
        {"list", {{"code", 0}, {"ORDER_LIST", QJsonArray{QJsonObject{{"ID", "3001"}}}}}},
        {"result", {{"code", 0}, {"RESULT", 0}}},
        {"notice lists", {{"code", 0}, {"NOTIC_LIST", QJsonArray{QJsonObject{{"ID", "1"}}}}}},
        {"pass-through", {{"code", 0}}},
        {"finance platform", {{"flag", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        for (const Shape& shape : shapes()) {
            // The names are compared as byte strings; comparing the two const char* directly would
            // compare addresses.
            if (QByteArray(shape.name) != c.shape)
                continue;
            ScriptedServer server;
            server.useAsApiBase();
            config::setOverride("finance/base_url", server.baseUrl());
            server.answerJson(shape.route, c.answer);
            // An empty optional tells "not called yet" apart from a success.
            std::optional<bool> failed;
            shape.call([&](bool f) { failed = f; });
            ASSERT_TRUE(waitUntil([&] { return failed.has_value(); }, testsupport::machineTime(8000)));
            EXPECT_FALSE(*failed);
        }
    }
}

} // namespace
