// Tessaly tests — the sandbox core: start-up, signature check, transport faults and its request log.
#include "core/net/QXNetAPIClient.h"
#include "core/net/Sha1Sign.h"
#include "core/net/ThreeDES.h"
#include "platform/foundation/Config.h"
#include "platform/net/HttpSessionManager.h"
#include "support/SandboxProcess.h"
#include "support/Wait.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>

using testsupport::SandboxProcess;
using testsupport::waitUntil;

namespace {

// Collects what one client call reported: `calls` counts callback invocations, so a waiter can
// tell "no answer yet" (0) from an answer, and the answer and error are kept as the callback last
// set them.
struct Outcome {
    int calls = 0;
    QJsonValue answer;
    std::optional<NetError> error;
};

// Runs one request through the shared JSON client and blocks for up to 8 s of machine time until
// its callback has run, then returns a copy of the outcome.
Outcome request(const QString& path, const QVariantMap& params = {}) {
    // Shared, not a local: the callback keeps its own reference, so a reply that arrives after the
    // wait has given up still writes into a living object.
    auto outcome = std::make_shared<Outcome>();
    QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(
        path, params, 0, [outcome](const QJsonValue& answer, const std::optional<NetError>& error) {
            ++outcome->calls;
            outcome->answer = answer;
            outcome->error = error;
        });
    // On a timed-out wait the test fails, but the function still returns the empty outcome
    // (`calls` 0, answer undefined).
    EXPECT_TRUE(waitUntil([&] { return outcome->calls > 0; }, testsupport::machineTime(8000)));
    return *outcome;
}

// A bare GET of `url`, answered body.
QByteArray rawGet(const QUrl& url, int* status = nullptr, const QByteArray& verb = "GET") {
    // Sends `verb` with an empty body outside the client, so no signature is added; the status is
    // written only when the caller passes a pointer.
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.sendCustomRequest(QNetworkRequest(url), verb, QByteArray(""));
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, testsupport::machineTime(8000)));
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // The reply is deleted here, before `nam` goes out of scope.
    delete reply;
    return body;
}

TEST(SandboxCore, AnswersTheVersionCheckWithoutUpgrade) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().toStdString();
    const Outcome outcome = request("common/clientVersion", {{"system", "1"}, {"code", 4}});
    // The streamed message is only built when the assertion fails, that is when `error` holds a
    // value, so the dereference never meets an empty optional.
    ASSERT_FALSE(outcome.error) << outcome.error->message.toStdString();
    // With no fault or version setting, the check answers FLAG 1 and code 0; the client-version
    // test below sees the same FLAG for kind "none".
    EXPECT_EQ(outcome.answer.toObject().value("FLAG").toInt(), 1);
    EXPECT_EQ(outcome.answer.toObject().value("code").toInt(-1), 0);
}

TEST(SandboxCore, RefusesUnsignedAndTamperedRequests) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().toStdString();
    const QVariantMap params{{"system", "1"}};
    // One signature for `system=1` taken at this moment; every case reuses its time and digest, so
    // only the changed part differs from the accepted case.
    const QVariantMap signature = Sha1Sign::sha1SignParams(params);
    struct Case {
        const char* name;
        QUrlQuery query;
        bool accepted;
    };
    // Values are percent-encoded before being added, so the space in a time such as "2001-01-01
    // 00:00:00" reaches the server as an escape.
    auto query = [](std::initializer_list<std::pair<QString, QString>> items) {
        QUrlQuery q;
        for (const auto& [k, v] : items)
            q.addQueryItem(k, QUrl::toPercentEncoding(v));
        return q;
    };
    const QString sig = signature.value("reqEncStr").toString(), time = signature.value("reqTime").toString();
    // The signature must cover each parameter's value, the set of parameter names and the request
    // time: changing any one of them, or leaving the signature out, gives code 403.
    const std::vector<Case> cases = {
        {"signed", query({{"system", "1"}, {"reqTime", time}, {"reqEncStr", sig}}), true},
        {"no signature", query({{"system", "1"}}), false},
        {"parameter changed", query({{"system", "2"}, {"reqTime", time}, {"reqEncStr", sig}}), false},
        {"parameter added", query({{"system", "1"}, {"x", "y"}, {"reqTime", time}, {"reqEncStr", sig}}),
         false},
        {"time changed", query({{"system", "1"}, {"reqTime", "2001-01-01 00:00:00"}, {"reqEncStr", sig}}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QUrl url(sandbox.baseUrl() + "common/clientVersion");
        url.setQuery(c.query);
        const QJsonObject answer = QJsonDocument::fromJson(rawGet(url)).object();
        // A body that is not JSON yields an empty object, whose "code" reads as -1 and fails both
        // expectations.
        EXPECT_EQ(answer.value("code").toInt(-1), c.accepted ? 0 : 403);
        if (!c.accepted) {
            EXPECT_EQ(answer.value("msg").toString(), "签名错误");
        }
    }
}

TEST(SandboxCore, SignedUploadPassesTheCheckAndATamperedOneDoesNot) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().toStdString();
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    // Sends one 8×8 grey image under "finishImgUrls" plus the given form fields, and waits for the
    // callback as `request` does.
    auto upload = [&](const QVariantMap& fields) {
        auto outcome = std::make_shared<Outcome>();
        QXNetAPIClient::sharedJsonClient().uploadImagesToPath(
            "center/finshOrder", {{"finishImgUrls", QVariant::fromValue(photo)}}, fields,
            [outcome](const QJsonValue& a, const std::optional<NetError>& e) {
                ++outcome->calls;
                outcome->answer = a;
                outcome->error = e;
            },
            false);
        EXPECT_TRUE(waitUntil([&] { return outcome->calls > 0; }, testsupport::machineTime(8000)));
        return *outcome;
    };
    const Outcome good = upload({{"orderId", "1"}, {"workerId", "1"}});
    ASSERT_FALSE(good.error);
    ASSERT_TRUE(good.answer.isObject());
    // Only the signature check is asserted here: any code but 403 counts, whatever the order
    // handling answers.
    EXPECT_FALSE(good.answer.toObject().value("code").toInt() == 403);
    // A caller field named like the signature wins over the real one, so the server must refuse it.
    const Outcome bad = upload({{"orderId", "1"}, {"reqEncStr", "0000"}});
    EXPECT_EQ(bad.answer.toObject().value("code").toInt(), 403);
}

TEST(SandboxCore, FaultsFromTheCommandLineAndTheAdminEndpoint) {
    // The command-line fault makes the version check answer with code 3, which the first case (no
    // kind) expects as a server error.
    SandboxProcess sandbox({"--fault", "common/clientVersion=code:3"});
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().toStdString();
    // A 1 s client time-out splits the delays below: 2500 ms ends in a time-out, 10 ms passes with
    // an answer.
    config::setOverride("net/timeout_ms", "1000");
    config::setOverride("net/json_max_bytes", "65536"); // the oversized answer passes it at once
    using Kind = NetError::Kind;
    struct Case {
        const char* kind; // set through the admin endpoint; null: the command line's fault
        std::optional<Kind> error;
        bool answerDefined;
        int code = 0;
    };
    // Each admin POST sets the fault for the same path, and each case expects only its own kind,
    // so a new fault has to take the place of the one before.
    const std::vector<Case> cases = {
        {nullptr, Kind::Server, false, 3},
        {"close", Kind::Transport, false},
        {"delay:2500", Kind::Timeout, false},
        {"delay:10", std::nullopt, true},
        {"status500", Kind::Status, false, 500},
        {"html", Kind::ContentType, false},
        {"empty", Kind::Json, false},
        {"code:7", Kind::Server, false, 7},
        {"badtypes", std::nullopt, true},
        // Transfers that go wrong after the headers (the client's time-out is 1 s here).
        {"stall:3000", Kind::Timeout, false},
        {"drip:200", Kind::Timeout, false},
        {"oversize:16", Kind::TooLarge, false},
        {"cut", Kind::Transport, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind ? c.kind : "command line");
        if (c.kind) {
            ASSERT_EQ(sandbox.admin("POST", QString("fault?path=common/clientVersion&kind=") + c.kind), 200);
        }
        const Outcome outcome = request("common/clientVersion", {{"system", "1"}});
        // The answer is defined exactly when no error is expected: a call either yields a value or
        // an error, never both here.
        EXPECT_EQ(!outcome.answer.isUndefined(), c.answerDefined);
        ASSERT_EQ(outcome.error.has_value(), c.error.has_value());
        if (c.error) {
            EXPECT_EQ(int(outcome.error->kind), int(*c.error)) << outcome.error->message.toStdString();
            // A zero `code` means the case does not check the error's code.
            if (c.code) {
                EXPECT_EQ(outcome.error->code, c.code);
            }
        }
        if (QByteArray(c.kind ? c.kind : "") == "badtypes") {
            // "badtypes" still arrives without an error; the client hands on FLAG as an object
            // rather than refusing the mistyped field.
            EXPECT_TRUE(outcome.answer.toObject().value("FLAG").isObject());
        }
    }
    config::setOverride("net/timeout_ms", QString());
    config::setOverride("net/json_max_bytes", QString());
    // After the faults are cleared, the same call gives the plain answer again (FLAG 1); an
    // unknown kind is refused with 400.
    EXPECT_EQ(sandbox.admin("DELETE", "fault"), 200);
    EXPECT_EQ(request("common/clientVersion", {{"system", "1"}}).answer.toObject().value("FLAG").toInt(), 1);
    EXPECT_EQ(sandbox.admin("POST", "fault?path=x&kind=bogus"), 400);
}

TEST(SandboxCore, AdminEndpointAnswersLocalToolsButNoWebPage) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().toStdString();
    const std::string port = std::to_string(sandbox.port());
    const std::string admin = SandboxProcess::adminHeader().toStdString();
    struct Case {
        const char* name;
        httplib::Headers headers;
        int status;
    };
    const std::vector<Case> cases = {
        {"a tool with the admin header", {{admin, "1"}}, 200},
        {"the same tool naming localhost", {{admin, "1"}, {"Host", "localhost:" + port}}, 200},
        {"a form posted by a web page", {}, 403},
        {"a cross-site page", {{admin, "1"}, {"Origin", "http://evil.example"}}, 403},
        {"a page served here", {{admin, "1"}, {"Origin", "http://127.0.0.1:" + port}}, 403},
        {"a page on a name pointed here", {{admin, "1"}, {"Host", "evil.example:" + port}}, 403},
    };
    httplib::Client client("127.0.0.1", sandbox.port());
    QStringList allowed;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case sets a fault on its own route, "case1" to "case6", so the fault list
        // afterwards shows which requests got through.
        const QString route = QString("case%1").arg(++n);
        auto res = client.Post(("/__admin/fault?path=" + route + "&kind=close").toStdString(), c.headers, "",
                               "text/plain");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        if (c.status == 200)
            allowed << route;
    }
    // Only the allowed requests set a fault.
    QByteArray body;
    ASSERT_EQ(sandbox.admin("GET", "fault", &body), 200);
    const QJsonObject faults = QJsonDocument::fromJson(body).object().value("faults").toObject();
    QStringList set = faults.keys();
    set.sort();
    // `allowed` is built in case order and equals the sorted keys only while the names sort as
    // they count, which holds up to "case9".
    EXPECT_EQ(set, allowed);
}

TEST(SandboxCore, ShortAnswersGoPlainAndLongOnesWithGzipOnly) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().toStdString();
    httplib::Client client("127.0.0.1", sandbox.port());
    client.set_decompress(false); // the bytes as sent
    const httplib::Headers acceptsAll{{"Accept-Encoding", "gzip, deflate, br"}};
    // Builds a signed path as the client would, so the server answers with data rather than 403
    // and only the encoding is under test.
    auto signedPath = [&](const QString& route, const QVariantMap& params) {
        const QByteArray query = plat::percentEscapedQuery(QXNetAPIClient::signedParams(params));
        return (QUrl(sandbox.baseUrl()).path() + route + "?" + QString::fromLatin1(query)).toStdString();
    };
    // The short version answer is sent unencoded even though gzip, deflate and br are all offered.
    const auto small =
        client.Get(signedPath("common/clientVersion", {{"system", "1"}, {"code", 4}}), acceptsAll);
    ASSERT_TRUE(small);
    EXPECT_FALSE(small->has_header("Content-Encoding"));
    EXPECT_EQ(
        QJsonDocument::fromJson(QByteArray::fromStdString(small->body)).object().value("code").toInt(-1), 0);

    // Fifty orders make an answer long enough to be compressed, and of the three offered encodings
    // it comes as gzip.
    const auto large =
        client.Get(signedPath("home/toOrders", {{"currPage", 1}, {"pageSize", 50}}), acceptsAll);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->get_header_value("Content-Encoding"), "gzip");
    // With decompression off the body is still gzip bytes, so it does not parse as JSON.
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(large->body)).isNull()) << "compressed";
}

TEST(SandboxCore, ClientVersionOffersWhatTheCommandLineOrTheAdminEndpointSets) {
    SandboxProcess sandbox({"--client-version", "compulsory"});
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().toStdString();
    struct Case {
        const char* kind; // set through the admin endpoint; null: the command line's
        int flag, upgrade;
    };
    // Expected answers: "compulsory" (from the command line or the endpoint) gives FLAG 0, UPGRADE
    // 1; "optional" FLAG 0, UPGRADE 0; "none" FLAG 1, UPGRADE 0.
    for (const Case& c :
         {Case{nullptr, 0, 1}, Case{"optional", 0, 0}, Case{"none", 1, 0}, Case{"compulsory", 0, 1}}) {
        SCOPED_TRACE(c.kind ? c.kind : "command line");
        if (c.kind) {
            ASSERT_EQ(sandbox.admin("POST", QString("client-version?kind=") + c.kind), 200);
        }
        const Outcome outcome = request("common/clientVersion", {{"system", "1"}, {"code", 4}});
        ASSERT_FALSE(outcome.error) << outcome.error->message.toStdString();
        const QJsonObject answer = outcome.answer.toObject();
        EXPECT_EQ(answer.value("FLAG").toInt(-1), c.flag);
        EXPECT_EQ(answer.value("UPGRADE").toInt(-1), c.upgrade);
        // A description comes with an offered upgrade (FLAG 0) and is empty when there is none
        // (FLAG 1).
        EXPECT_EQ(answer.value("DESCRIPTION").toString().isEmpty(), c.flag != 0);
    }
    // An unknown version kind is refused with 400.
    EXPECT_EQ(sandbox.admin("POST", "client-version?kind=sometimes"), 400);
}

TEST(SandboxCore, LogsOneLinePerRequestWithoutSecrets) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().toStdString();
    // The ciphered password is checked below both as sent and percent-encoded, since the log could
    // hold either form.
    const QString cipher = ThreeDES::encrypt3DES("secret-pass-9");
    request("login/login", {{"phone", "13800000000"}, {"pwd", cipher}});
    request("common/clientVersion", {{"system", "1"}, {"code", "482913"}});
    // Request lines only: at start the sandbox also notes the codes of orders awaiting completion.
    const auto requestLines = [&] { return sandbox.log().count(" /app/"); };
    // The log is written by the sandbox process, so lines may land after the callbacks; this waits
    // for both request lines before reading.
    ASSERT_TRUE(waitUntil([&] { return requestLines() >= 2; }));
    const QByteArray log = sandbox.log();
    EXPECT_TRUE(log.contains("GET /app/login/login")) << log.toStdString();
    EXPECT_TRUE(log.contains("GET /app/common/clientVersion 200"));
    EXPECT_EQ(requestLines(), 2);
    EXPECT_FALSE(log.contains(cipher.toUtf8()));
    EXPECT_FALSE(log.contains(QUrl::toPercentEncoding(cipher)));
    // Neither parameter value (the version code, the phone) may appear, only the method, path and
    // status.
    EXPECT_FALSE(log.contains("482913"));
    EXPECT_FALSE(log.contains("13800000000"));

    // A registration SMS is noted without its code (the number's last four digits in the sandbox).
    const QJsonObject captcha = request("common/getVcode").answer.toObject();
    // The captcha's UUID and VCODE are passed back unchanged so that the SMS request is accepted
    // with RESULT 0.
    const Outcome sent = request("common/getNoteMsg", {{"phone", "13912345678"},
                                                       {"uuid", captcha.value("UUID").toString()},
                                                       {"vcode", captcha.value("VCODE").toString()}});
    EXPECT_EQ(sent.answer.toObject().value("RESULT").toInt(-1), 0);
    ASSERT_TRUE(waitUntil([&] { return sandbox.log().contains("[sms] code sent to"); }));
    // The code for 13912345678 is "5678", which is also the tail of the phone number, so its
    // absence shows that neither the code nor the full number was logged.
    EXPECT_FALSE(sandbox.log().contains("5678")) << sandbox.log().toStdString();
}

} // namespace
