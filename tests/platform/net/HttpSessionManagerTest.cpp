// Tessaly tests — the HTTP session manager, the upload task and reachability against a scripted server.
#include "platform/net/HttpSessionManager.h"
#include "platform/net/Reachability.h"
#include "platform/net/UrlSession.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QJsonObject>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <optional>

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// Drives the session manager, the upload task and the reachability monitor against a scripted
// local server, checking what reaches the callbacks and what reaches the server. Each network
// check records its result through callbacks that write into a shared record. It then spins the
// event loop with waitUntil until the record is marked done, and it expects the callbacks not to
// run inside the call that issued the request. The parser table sends a series of answers through
// one session on one route. The delivery test counts the server's recordings of a dropped request,
// and the query tests compare escaping with Qt's own percent encoding.
struct Outcome {
    bool done = false;
    std::optional<QJsonValue> answer;
    std::optional<plat::NetError> error;
};

// Issues one GET and waits for its callback.
Outcome get(plat::HttpSessionManager& session, const QString& path, const QVariantMap& params = {}) {
    // The record is shared with the callbacks rather than kept on the stack, so a callback that
    // arrives after the wait has given up still writes into live memory.
    auto outcome = std::make_shared<Outcome>();
    session.GET(
        path, params,
        [outcome](const plat::HttpTask&, const QJsonValue& answer) {
            outcome->done = true;
            outcome->answer = answer;
        },
        [outcome](const plat::HttpTask&, const plat::NetError& error) {
            outcome->done = true;
            outcome->error = error;
        });
    // Completion must be asynchronous: a callback that ran before GET returned would already have
    // set done and fail this check.
    EXPECT_FALSE(outcome->done) << "callback ran inside the call";
    // If the wait gives up, the copy returned below has done false and neither field set, so the
    // caller's assertions on answer or error fail.
    EXPECT_TRUE(waitUntil([&] { return outcome->done; }, testsupport::machineTime(8000)));
    return *outcome;
}

TEST(HttpSessionManager, ResponseParserTable) {
    ScriptedServer server;
    plat::HttpSessionManager session(QUrl(server.baseUrl()));
    // The one-second time-out is what turns the slow case, answered after 2500 ms, into
    // Kind::Timeout.
    session.setTimeoutInterval(1000);
    using Kind = plat::NetError::Kind;
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        std::optional<Kind> error; // nullopt: success
        // Expected value of answer->isUndefined() on success; every listed success case leaves it
        // false.
        bool undefinedAnswer = false;
        // Expected NetError::code; zero skips that check, as for every case that is not a status
        // failure.
        int code = 0;
    };
    ScriptedAnswer slow = ScriptedAnswer::json({{"code", 0}});
    slow.delayMs = 2500;
    ScriptedAnswer garbled = ScriptedAnswer::json({{"code", 0}});
    garbled.fault = ScriptedAnswer::Fault::Garble;
    // Only a JSON object counts as success. Arrays, bare JSON text and empty bodies, even a 204,
    // fail as Kind::Json. A non-2xx status fails as Kind::Status with the status as its code, even
    // with a valid JSON body. A missing or non-JSON content type fails as Kind::ContentType.
    const std::vector<Case> cases = {
        {"json object", ScriptedAnswer::json({{"code", 0}, {"x", 1}}), std::nullopt},
        {"json with charset", ScriptedAnswer::text(R"({"a":1})", "application/json; charset=UTF-8"),
         std::nullopt},
        {"json array", ScriptedAnswer::text("[1,2]", "text/json"), Kind::Json},
        {"empty 2xx body", ScriptedAnswer::text("", "application/json"), Kind::Json},
        {"empty 204", ScriptedAnswer::text("", "text/plain", 204), Kind::Json},
        {"a JSON text", ScriptedAnswer::text(R"("ok")", "application/json"), Kind::Json},
        {"status 500", ScriptedAnswer::json({{"code", 0}}, 500), Kind::Status, false, 500},
        {"status 404 empty", ScriptedAnswer::text("", "application/json", 404), Kind::Status, false, 404},
        {"unacceptable type", ScriptedAnswer::text("<html></html>", "application/xhtml+xml"),
         Kind::ContentType},
        {"no content type", ScriptedAnswer::text(R"({"a":1})", ""), Kind::ContentType},
        {"invalid json", ScriptedAnswer::text("{oops", "application/json"), Kind::Json},
        {"garbled", garbled, Kind::Json},
        {"dropped", ScriptedAnswer::dropped(), Kind::Transport},
        {"time-out", slow, Kind::Timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses the route "case" on the same session, replacing the previous answer,
        // so each request sees only its own scripted answer.
        server.answer("case", c.answer);
        const Outcome outcome = get(session, "case");
        if (!c.error) {
            // gtest evaluates the streamed message only when the assertion fails, that is only
            // when error is set, so the dereference there does not touch an empty optional.
            ASSERT_FALSE(outcome.error) << outcome.error->message.toStdString();
            ASSERT_TRUE(outcome.answer);
            EXPECT_EQ(outcome.answer->isUndefined(), c.undefinedAnswer);
        } else {
            ASSERT_TRUE(outcome.error);
            EXPECT_FALSE(outcome.answer);
            // Kinds are compared as ints so a mismatch prints plain numbers.
            EXPECT_EQ(int(outcome.error->kind), int(*c.error)) << outcome.error->message.toStdString();
            if (c.code) {
                EXPECT_EQ(outcome.error->code, c.code);
            }
        }
    }
}

TEST(HttpSessionManager, AtMostOnceRequestsReachTheServerOnceWhenTheConnectionClosesUnanswered) {
    // The server reads the request, then closes the connection without a byte. On a connection that already
    // carried an answer Qt's HTTP layer takes that for a stale connection and sends a repeatable request
    // again; one delivered at most once goes on a connection of its own and is never sent again. Every
    // method, with a body and without.
    ScriptedServer server;
    // Kept-alive connections let each case's request follow the warm-up on the same connection,
    // which is what makes an unanswered close look like a stale connection to Qt.
    server.keepConnectionsAlive();
    server.answerJson("warm", {{"code", 0}});
    server.answer("drop", ScriptedAnswer::dropped());
    server.answerJson("echo", {{"code", 0}, {"x", 1}});
    plat::HttpSessionManager session(QUrl(server.baseUrl()));
    using plat::Delivery;
    struct Case {
        QByteArray method;
        Delivery delivery;
        int recorded;
    };
    // recorded is how many copies of the dropped request the server should see: 2 for the
    // repeatable GET that Qt resends, 1 for each at-most-once method.
    const std::vector<Case> cases = {
        {"GET", Delivery::MayRepeat, 2},     {"GET", Delivery::AtMostOnce, 1},
        {"POST", Delivery::AtMostOnce, 1},   {"PUT", Delivery::AtMostOnce, 1},
        {"DELETE", Delivery::AtMostOnce, 1},
    };
    // Sends one request by method name with params a=1 and waits for either callback; POST gets
    // nullptr in the slot that takes a (qint64, qint64) callback.
    auto send = [&](const QByteArray& method, const QString& path, Delivery delivery) {
        auto outcome = std::make_shared<Outcome>();
        auto ok = [outcome](const plat::HttpTask&, const QJsonValue& answer) {
            outcome->done = true;
            outcome->answer = answer;
        };
        auto failed = [outcome](const plat::HttpTask&, const plat::NetError& error) {
            outcome->done = true;
            outcome->error = error;
        };
        const QVariantMap params{{"a", "1"}};
        if (method == "GET")
            session.GET(path, params, ok, failed, delivery);
        else if (method == "POST")
            session.POST(path, params, nullptr, ok, failed, delivery);
        else if (method == "PUT")
            session.PUT(path, params, ok, failed, delivery);
        else
            session.DELETE(path, params, ok, failed, delivery);
        EXPECT_TRUE(waitUntil([&] { return outcome->done; }, testsupport::machineTime(8000)));
        return *outcome;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method.toStdString() + (c.delivery == Delivery::AtMostOnce ? " once" : " repeatable"));
        // Each case first loads "warm" so a kept-alive connection exists; its remote port
        // identifies that connection in later recordings.
        ASSERT_FALSE(send("GET", "warm", Delivery::MayRepeat).error);
        const int warmPort = server.lastRequest("warm").remotePort;
        // Clearing makes requests("drop") count only this case's sends.
        server.clearRequests();
        const Outcome dropped = send(c.method, "drop", c.delivery);
        ASSERT_TRUE(dropped.error);
        EXPECT_EQ(dropped.error->kind, plat::NetError::Kind::Transport);
        // Spinning 100 ms after the failure gives any resend time to reach the server before the
        // count.
        testsupport::spin(100);
        const QList<testsupport::RecordedRequest> sent = server.requests("drop");
        EXPECT_EQ(sent.size(), c.recorded);
        ASSERT_FALSE(sent.isEmpty());
        // A repeatable GET goes first on the warm connection, so its port matches; an at-most-once
        // request arrives from a different port.
        EXPECT_EQ(sent.first().remotePort == warmPort, c.delivery == Delivery::MayRepeat)
            << "only a repeatable request goes on the kept-alive connection";
        EXPECT_EQ(sent.first().method, c.method);
        // POST and PUT carry the params in the body, so their query has no a; GET and DELETE put
        // a=1 in the query.
        EXPECT_EQ(sent.first().queryValue("a").isNull(), c.method == "POST" || c.method == "PUT");
    }
    // Answered, a request delivered at most once is a request like any other.
    for (const QByteArray method : {"GET", "POST"}) {
        const Outcome answered = send(method, "echo", Delivery::AtMostOnce);
        ASSERT_FALSE(answered.error);
        EXPECT_EQ(answered.answer->toObject().value("x"), 1);
        const auto r = server.lastRequest("echo");
        EXPECT_EQ(r.method, method);
        if (method == "POST") {
            // The POST body is the params as a JSON object, so "1" stays a string rather than
            // becoming a number.
            EXPECT_EQ(r.jsonBody(), (QJsonObject{{"a", "1"}}));
            EXPECT_TRUE(r.header("content-type").startsWith("application/json"));
        } else {
            EXPECT_EQ(r.queryValue("a"), "1");
        }
    }
}

TEST(HttpSessionManager, RefusedConnectionFails) {
    // Listening and closing at once yields a local port that was just free, so the connect is
    // expected to be refused and reported as Kind::Transport.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    plat::HttpSessionManager session(QUrl(QString("http://127.0.0.1:%1/app/").arg(port)));
    const Outcome outcome = get(session, "home/index");
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, plat::NetError::Kind::Transport);
}

TEST(HttpSessionManager, QueryIsEscapedAsQtEscapesEachKeyAndValue) {
    // Each text serves as both key and value, so the expected query is Qt's encoding twice, joined
    // by '='. The list covers the empty string, unreserved and reserved ASCII, multi-byte UTF-8
    // including a character outside the BMP, the code points around 0x80 and 0x800, and a lone
    // surrogate.
    const QStringList texts{"",
                            "plain-Text_0.9~",
                            "a+b/c=d&e f?#%",
                            "!$'()*,;:@[]{}<>\"\\^`|",
                            "张三",
                            "ab张c",
                            "x😀y",
                            QString(QChar(0x7f)) + QChar(0x80) + QChar(0x7ff) + QChar(0x800),
                            QString(QChar(0xd800)) + "z"}; // a lone surrogate
    for (const QString& text : texts) {
        const QByteArray query = plat::percentEscapedQuery({{text, text}});
        const QByteArray qt = QUrl::toPercentEncoding(text);
        EXPECT_EQ(query, qt + "=" + qt) << text.toStdString();
    }
    // Keys come out in QVariantMap's sorted order, a space becomes %20 rather than +, and an int
    // and a bool are written as 2 and 1.
    EXPECT_EQ(plat::percentEscapedQuery({{"b", 2}, {"a", "x y"}, {"c", true}}), "a=x%20y&b=2&c=1");
}

TEST(HttpSessionManager, QueryEscapesEveryReservedCharacterAndBodyCarriesPost) {
    ScriptedServer server;
    server.answerJson("echo", {{"code", 0}});
    plat::HttpSessionManager session(QUrl(server.baseUrl()));
    // A header set on the session is expected on the requests it sends; it is looked up below by
    // its lowercase name.
    session.setRequestHeader("Accept", "application/json");
    const QVariantMap params{
        {"pwd", "a+b/c=d&e f?#%"}, {"name", "张三"}, {"n", 20}, {"half", 2.5}, {"yes", true}};
    get(session, "echo", params);
    const auto request = server.lastRequest("echo");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.queryValue("pwd"), "a+b/c=d&e f?#%");
    EXPECT_EQ(request.queryValue("name"), "张三");
    EXPECT_EQ(request.queryValue("n"), "20");
    EXPECT_EQ(request.queryValue("half"), "2.5");
    EXPECT_EQ(request.queryValue("yes"), "1");
    // Exactly five decoded pairs: an unescaped '&' or '=' from pwd would add or split pairs.
    EXPECT_EQ(request.query.size(), 5);
    // The raw query must show '+' and '/' escaped, which the decoded values alone cannot prove,
    // since an unescaped '+' is commonly read back as a space.
    EXPECT_TRUE(request.rawQuery.contains("%2B")) << request.rawQuery.toStdString();
    EXPECT_TRUE(request.rawQuery.contains("%2F"));
    EXPECT_EQ(request.header("accept"), "application/json");

    bool done = false;
    session.POST(
        "echo", {{"a", "1"}, {"b", 2}}, [](qint64, qint64) {},
        [&](const plat::HttpTask& task, const QJsonValue&) {
            done = true;
            EXPECT_EQ(task.status, 200);
        },
        [&](const plat::HttpTask&, const plat::NetError&) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    const auto post = server.lastRequest("echo");
    EXPECT_EQ(post.method, "POST");
    // POST leaves the query empty; the params travel only as the JSON body.
    EXPECT_TRUE(post.rawQuery.isEmpty());
    EXPECT_EQ(post.jsonBody(), (QJsonObject{{"a", "1"}, {"b", 2}}));
    EXPECT_TRUE(post.header("content-type").startsWith("application/json"));
}

TEST(UrlSession, UploadReportsOnlyTransportFailuresAsErrors) {
    ScriptedServer server;
    // For the upload task a 500 with a body is an answer, not an error: the callback gets the data
    // and the status with no error.
    server.answerJson("up", {{"RESULT", 1}}, 500);
    server.answer("drop", ScriptedAnswer::dropped());
    struct Result {
        bool done = false;
        QByteArray data;
        int status = 0;
        std::optional<plat::NetError> error;
    };
    auto send = [&](const QString& route) {
        plat::UrlRequest request;
        request.request = QNetworkRequest(QUrl(server.baseUrl() + route));
        request.request.setRawHeader("Content-Type", "text/plain");
        request.method = "POST";
        request.body = "payload";
        auto result = std::make_shared<Result>();
        plat::UrlSession::upload(request, [result](const QByteArray& data, int status,
                                                   const std::optional<plat::NetError>& error) {
            *result = {true, data, status, error};
        });
        // As with GET, the completion must not arrive synchronously inside upload.
        EXPECT_FALSE(result->done);
        EXPECT_TRUE(waitUntil([&] { return result->done; }));
        return *result;
    };
    const Result answered = send("up");
    EXPECT_FALSE(answered.error);
    EXPECT_EQ(answered.status, 500);
    EXPECT_EQ(answered.data, R"({"RESULT":1})");
    EXPECT_EQ(server.lastRequest("up").body, "payload");
    const Result dropped = send("drop");
    ASSERT_TRUE(dropped.error);
    EXPECT_TRUE(dropped.data.isEmpty());
    // Waits for any resend to arrive before the dropped upload's requests are counted.
    testsupport::spin(100);
    EXPECT_EQ(server.requests("drop").size(), 1) << "an upload is never sent again by itself";
}

TEST(Reachability, ReportsChangesToItsBlockWhileMonitoring) {
    // The shared instance outlives the test, so the block is cleared at the end, leaving no
    // callback that captures this frame's list.
    plat::Reachability& reachability = plat::Reachability::shared();
    QList<plat::Reachability::Status> seen;
    reachability.setStatusChangeBlock([&](plat::Reachability::Status s) { seen.append(s); });
    reachability.startMonitoring();
    // Whatever startMonitoring reports is discarded, so only the simulated changes are counted.
    seen.clear();
    reachability.simulateStatus(plat::Reachability::Status::NotReachable);
    // Repeating a status is not a change, so NotReachable is expected only once in the list.
    reachability.simulateStatus(plat::Reachability::Status::NotReachable);
    reachability.simulateStatus(plat::Reachability::Status::ReachableViaWiFi);
    EXPECT_EQ(seen, (QList<plat::Reachability::Status>{plat::Reachability::Status::NotReachable,
                                                       plat::Reachability::Status::ReachableViaWiFi}));
    EXPECT_TRUE(reachability.isReachable());
    reachability.stopMonitoring();
    // After stopMonitoring a simulated change reaches no block, so the list stays at two entries.
    reachability.simulateStatus(plat::Reachability::Status::NotReachable);
    EXPECT_EQ(seen.size(), 2);
    reachability.setStatusChangeBlock(nullptr);
}

} // namespace
