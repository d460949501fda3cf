// Tessaly tests — operations that change something on the server reach it once, whatever the connection does.
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIClient.h"
#include "core/net/QXNetAPIManager.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// What one operation's completion produced: how often it ran and the last error it passed.
struct Outcome {
    int calls = 0;
    std::optional<NetError> error;
};

class OncePerTap : public ::testing::Test {
protected:
    // The server keeps connections alive, so the warm-up load leaves one open for the next request
    // to reuse. home/index is answered so that load succeeds. The uid is set for the whole test
    // and cleared in TearDown.
    void SetUp() override {
        server.keepConnectionsAlive();
        server.useAsApiBase();
        server.answerJson("home/index", {{"code", 0}});
        QXUser::sharedUser().uid = "1501";
    }
    void TearDown() override { QXUser::resetSharedUser(); }
    static QXNetAPIClient& client() { return QXNetAPIClient::sharedJsonClient(); }
    static QXNetAPIManager& api() { return QXNetAPIManager::sharedManager(); }

    ScriptedServer server;
};

// Every operation that changes something, through the road its screen takes: a signed GET (straight, or
// through the API manager's typed call) or a multipart photo upload. Each follows a load whose connection
// the server keeps alive; the server reads the operation's request, then closes its connection without
// an answer (Qt would send it again).
TEST_F(OncePerTap, EachStateChangingOperationReachesTheServerOnceAndFails) {
    using Completion = QXNetCompletion;
    const QImage photo = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }();
    // Sender for a signed GET through the client, with a workerId parameter.
    auto signedGet = [](const QString& route) {
        return [route](Completion done) {
            client().requestJsonDataWithPath(route, {{"workerId", "1501"}}, QXNetAPIClient::Get, done);
        };
    };
    // Sender for a multipart upload carrying one image part and a workerId field.
    auto upload = [photo](const QString& route) {
        return [route, photo](Completion done) {
            client().uploadImagesToPath(route, {{"img", QVariant::fromValue(photo)}}, {{"workerId", "1501"}},
                                        done, false);
        };
    };
    struct Case {
        QString route;
        std::function<void(Completion)> send;
        bool multipart = false;
    };
    // Some routes appear twice, once as a signed GET and once as an upload, since both roads reach
    // them.
    const std::vector<Case> cases = {
        {"center/grabOrder", signedGet("center/grabOrder")},
        {"center/updateCargoTime",
         [](Completion done) {
             // Adapts the typed completion to the common one: the typed result is dropped and only
             // the error is passed on.
             api().request_UpdateCargoTime(
                 "1501", "77", [done](const auto&, const auto& error) { done(QJsonValue(), error); });
         }},
        {"center/cancelOrder", [](Completion done) { api().request_CancelOrder("1501", "77", done); }},
        {"center/checkNoteMsg", signedGet("center/checkNoteMsg")},
        {"center/finshOrder", upload("center/finshOrder"), true},
        {"center/raiseGoodsDone", [](Completion done) { api().request_FinishGoodsWith(77, 1501, done); }},
        {"common/toPay",
         [](Completion done) {
             api().requestQX("common/toPay", {{"money", "300.00"}}, done);
         }},
        {"center/toRefund", signedGet("center/toRefund")},
        {"login/registerWorker", signedGet("login/registerWorker")},
        {"login/completeWorker", signedGet("login/completeWorker")},
        {"login/resetPwd", signedGet("login/resetPwd")},
        {"login/modifyPwd", signedGet("login/modifyPwd")},
        {"center/authentication", upload("center/authentication"), true},
        {"login/modifyWorker", signedGet("login/modifyWorker")},
        {"login/modifyWorker", upload("login/modifyWorker"), true},
        {"center/carInfo", signedGet("center/carInfo")},
        {"center/carInfo", upload("center/carInfo"), true},
        {"center/feedback", [](Completion done) { api().request_FeedBack("1501", "好", 1, done); }},
        {"center/deleteUserMsg", signedGet("center/deleteUserMsg")},
        {"center/bindConfirm", signedGet("center/bindConfirm")},
        {"login/logState", signedGet("login/logState")},
        {"common/getNoteMsg",
         [](Completion done) {
             api().request_getPhoneIdentifier({{"phone", "13800000000"}}, done);
         }},
        {"login/index",
         [](Completion done) {
             api().requestQX("login/index", {{"name", "demo"}, {"passwd", "x"}}, done);
         }},
        {"common/checkNoteMsg",
         [](Completion done) {
             api().requestQX("common/checkNoteMsg", {{"noteMsg", "1234"}, {"phone", "13800000000"}}, done);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route.toStdString() + (c.multipart ? " (photos)" : ""));
        // Every route in the table must also be one the client itself counts as changing server
        // state.
        EXPECT_TRUE(QXNetAPIClient::changesServerState(c.route));
        // Requests are cleared per case, so the count below covers only this case's own requests.
        server.clearRequests();
        server.answer(c.route, ScriptedAnswer::dropped());
        // The counters live in shared pointers, so a completion that runs after its case has moved
        // on still writes to a valid object.
        auto warm = std::make_shared<int>(0);
        client().requestJsonDataWithPath("home/index", {}, QXNetAPIClient::Get,
                                         [warm](const QJsonValue&, const auto&) { ++*warm; });
        // The warm-up load must finish first so that its kept-alive connection exists when the
        // operation goes out.
        ASSERT_TRUE(waitUntil([&] { return *warm == 1; }));

        auto outcome = std::make_shared<Outcome>();
        c.send([outcome](const QJsonValue&, const std::optional<NetError>& error) {
            ++outcome->calls;
            outcome->error = error;
        });
        ASSERT_TRUE(waitUntil([&] { return outcome->calls == 1; }, testsupport::machineTime(8000)));
        // The pause after the failure gives a resend time to reach the server before requests are
        // counted.
        testsupport::spin(100);
        EXPECT_TRUE(outcome->error.has_value());
        const QList<RecordedRequest> sent = server.requests(c.route);
        ASSERT_EQ(sent.size(), 1) << "sent again after the connection closed unanswered";
        // Uploads must arrive with parts, and the GETs without any.
        EXPECT_EQ(sent.first().parts.isEmpty(), !c.multipart);
        EXPECT_NE(sent.first().remotePort, server.lastRequest("home/index").remotePort)
            << "on a connection of its own, not on the one the load before it kept alive";
    }
}

} // namespace
