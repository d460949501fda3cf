// Tessaly tests — the sandbox's push service with the client's push channel: register, bind, live and
// offline delivery, acknowledgements, push mode, the cut channel and the message push of a new message.
#include "core/net/QXNetAPIClient.h"
#include "platform/foundation/Config.h"
#include "platform/sdk/PushSdk.h"
#include "platform/sdk/RemoteNotifications.h"
#include "support/SandboxProcess.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using testsupport::SandboxProcess;
using testsupport::waitUntil;

namespace {

// Each call builds its own network manager and spins the event loop until the reply finishes. If
// that wait times out, the test is marked failed and whatever has arrived is parsed, which is
// often an empty object.
QJsonObject request(const QString& method, const QUrl& url, const QByteArray& body = {}) {
    QNetworkAccessManager network;
    QNetworkRequest r(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    r.setRawHeader("X-Tessaly-Admin", "1"); // a local tool's admin call (ignored by the push service)
    // A custom request sends any verb, including DELETE with a body, which the fault clearing
    // below relies on.
    QNetworkReply* reply = network.sendCustomRequest(r, method.toLatin1(), body);
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, testsupport::machineTime(5000)));
    const QJsonObject object = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return object;
}

// A call to the push service as the client makes it: a GET with its form in the X-Push-Form header.
QJsonObject pushCall(const QUrl& url, const QUrlQuery& form) {
    QNetworkAccessManager network;
    QNetworkRequest r(url);
    r.setRawHeader("X-Push-Form", form.query(QUrl::FullyEncoded).toUtf8());
    QNetworkReply* reply = network.get(r);
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, testsupport::machineTime(5000)));
    const QJsonObject object = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return object;
}

// Sends every non-GET admin call with a small form body, so each POST and DELETE has one. A GET
// sends none.
QJsonObject admin(const SandboxProcess& sandbox, const QString& method, const QString& what) {
    return request(method, QUrl(sandbox.rootUrl() + "__admin/" + what),
                   method == "GET" ? QByteArray() : "x=1");
}

// Scans every push the sandbox lists and returns the first with this task id. When none matches,
// it returns an empty object, so the callers' flags read false and their waits keep polling.
QJsonObject pushOf(const SandboxProcess& sandbox, const QString& taskId) {
    for (const QJsonValue& p : admin(sandbox, "GET", "push").value("pushes").toArray())
        if (p.toObject().value("taskId").toString() == taskId)
            return p.toObject();
    return {};
}

// One delivery as the delegate saw it. The offline flag separates a push held for a client that
// was away from one sent while it was connected.
struct Received {
    QByteArray payload;
    QString taskId, messageId;
    bool offline = false;
};

// Records every callback in order, so the tests can count deliveries and mode answers by list size
// and index.
struct Delegate : plat::PushSdkDelegate {
    QString clientId;
    QList<Received> payloads;
    QList<QPair<bool, QString>> modes;
    void onRegisterClient(const QString& id) override { clientId = id; }
    void onReceivePayload(const QByteArray& p, const QString& task, const QString& message, bool offline,
                          const QString&) override {
        // Appends before acknowledging, so a test that sees the list grow knows the
        // acknowledgement has at least been sent.
        payloads.append({p, task, message, offline});
        // As push handling does: every payload is acknowledged.
        plat::PushSdk::sendFeedback(90001, task, message);
    }
    void onSetPushMode(bool off, const QString& error) override { modes.append({off, error}); }
};

class SandboxPush : public ::testing::Test {
protected:
    // The SDK and notification state is static and outlives the fixture. Resetting it here keeps
    // one test's delegate and handlers from reaching the next test's sandbox.
    void TearDown() override {
        plat::PushSdk::reset();
        plat::RemoteNotifications::reset();
    }
    // Registration comes before the connection: first the delegate must receive a client id, then
    // the SDK must report it is connected. A failed ASSERT here only leaves this helper, so
    // callers check HasFatalFailure afterwards.
    void startChannel() {
        plat::PushSdk::start(config::value("push/app_id"), config::value("push/app_key"),
                             config::value("push/app_secret"), &delegate);
        ASSERT_TRUE(waitUntil([&] { return !delegate.clientId.isEmpty(); }, testsupport::machineTime(10000)));
        ASSERT_TRUE(waitUntil([] { return plat::PushSdk::isConnected(); }, testsupport::machineTime(10000)));
    }
    // A member, so each test gets its own sandbox process and starts from an empty client and push
    // list.
    SandboxProcess sandbox;
    Delegate delegate;
};

TEST_F(SandboxPush, RegisterChecksTheCredentials) {
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    const QUrl registerUrl(sandbox.rootUrl() + "push/register");
    QUrlQuery form;
    form.addQueryItem("appId", config::value("push/app_id"));
    form.addQueryItem("appKey", "wrong");
    form.addQueryItem("appSecret", config::value("push/app_secret"));
    form.addQueryItem("installation", "i1");
    // A wrong key is refused with code 401 in the body, and no client id is returned.
    EXPECT_EQ(pushCall(registerUrl, form).value("code").toInt(), 401);
    form.removeAllQueryItems("appKey");
    form.addQueryItem("appKey", config::value("push/app_key"));
    // With the right key, the id is 32 characters, and registering again with the same
    // installation returns the same id.
    const QString id = pushCall(registerUrl, form).value("clientId").toString();
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(pushCall(registerUrl, form).value("clientId").toString(), id)
        << "the same installation keeps its client id";
}

TEST_F(SandboxPush, LiveAndOfflinePushesAreDeliveredAndAcknowledged) {
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    startChannel();
    if (HasFatalFailure())
        return;
    const QString client = delegate.clientId;
    plat::PushSdk::registerDeviceToken("abcdef");
    // Reads only the first listed client. This works because the fixture's fresh sandbox holds
    // just the one client this test started.
    ASSERT_TRUE(waitUntil([&] {
        return admin(sandbox, "GET", "push").value("clients").toArray().at(0)["deviceToken"] == "abcdef";
    }));

    // Live.
    const QJsonObject sent = admin(sandbox, "POST", "push?kind=order&id=2001&clientId=" + client);
    // The admin answer carries the task id that the live delivery must match.
    ASSERT_EQ(sent.value("code").toInt(), 0) << QJsonDocument(sent).toJson().constData();
    ASSERT_TRUE(waitUntil([&] { return delegate.payloads.size() == 1; }, testsupport::machineTime(5000)));
    const Received live = delegate.payloads.at(0);
    EXPECT_FALSE(live.offline);
    EXPECT_EQ(live.taskId, sent.value("taskId").toString());
    const QJsonObject payload = QJsonDocument::fromJson(live.payload).object();
    // Flag 0 marks an order push here. The message-record push in a later test carries flag 1.
    EXPECT_EQ(payload.value("flag").toInt(), 0);
    EXPECT_EQ(payload.value("id").toString(), "2001");
    // Acknowledgement travels separately from delivery, so the test polls until the service
    // records it.
    ASSERT_TRUE(waitUntil([&] { return pushOf(sandbox, live.taskId).value("acknowledged").toBool(); }));
    EXPECT_EQ(pushOf(sandbox, live.taskId).value("actionId").toInt(), 90001);
    EXPECT_EQ(pushOf(sandbox, live.taskId).value("acknowledgements").toInt(), 1);

    // The channel is cut: the client is away, the push waits, and comes as an offline one afterwards.
    admin(sandbox, "POST", "fault?path=push/stream&kind=close");
    ASSERT_TRUE(waitUntil([] { return !plat::PushSdk::isConnected(); }, testsupport::machineTime(5000)));
    const QJsonObject queued = admin(sandbox, "POST", "push?kind=message&id=9001&clientId=" + client);
    // Spins the event loop briefly, so that a push wrongly delivered while the channel is cut
    // would have time to arrive.
    testsupport::spin(300);
    EXPECT_EQ(delegate.payloads.size(), 1);
    EXPECT_FALSE(pushOf(sandbox, queued.value("taskId").toString()).value("delivered").toBool());
    admin(sandbox, "DELETE", "fault?path=push/stream");
    // Allows a longer wait here, because the SDK has to notice that the fault is gone and
    // reconnect before the held push can come.
    ASSERT_TRUE(waitUntil([&] { return delegate.payloads.size() == 2; }, testsupport::machineTime(15000)));
    EXPECT_TRUE(delegate.payloads.at(1).offline);
    EXPECT_EQ(QJsonDocument::fromJson(delegate.payloads.at(1).payload)["id"].toString(), "9001");
    ASSERT_TRUE(waitUntil(
        [&] { return pushOf(sandbox, queued.value("taskId").toString())["acknowledged"].toBool(); }));

    // Push mode: switched off, answered; the service holds pushes while it is off, and once it is on
    // again they come as offline ones (which push handling acknowledges and drops), not as a live burst.
    plat::PushSdk::setPushModeForOff(true);
    // The mode change is answered through onSetPushMode. The first answer must be "off", with an
    // empty error.
    ASSERT_TRUE(waitUntil([&] { return delegate.modes.size() == 1; }));
    EXPECT_TRUE(delegate.modes.at(0).first);
    EXPECT_TRUE(delegate.modes.at(0).second.isEmpty());
    QStringList held;
    // Sends three order pushes while the mode is off and keeps their task ids. None may arrive
    // during the spin that follows.
    for (const char* id : {"2002", "2003", "2004"})
        held << admin(sandbox, "POST", QString("push?kind=order&id=%1&clientId=%2").arg(id, client))
                    .value("taskId")
                    .toString();
    testsupport::spin(300);
    EXPECT_EQ(delegate.payloads.size(), 2);
    plat::PushSdk::setPushModeForOff(false);
    // Switching the mode back on releases the three held pushes: delivery count 2 + 3 = 5, each
    // flagged offline and each one of the held ids.
    ASSERT_TRUE(waitUntil([&] { return delegate.payloads.size() == 5; }, testsupport::machineTime(5000)));
    EXPECT_TRUE(waitUntil([&] { return delegate.modes.size() == 2; }));
    for (int i = 2; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(delegate.payloads.at(i).offline);
        EXPECT_TRUE(held.contains(delegate.payloads.at(i).taskId));
    }
    // Every held push must still be acknowledged, even though it arrived as an offline one.
    for (const QString& taskId : held)
        EXPECT_TRUE(waitUntil([&] { return pushOf(sandbox, taskId).value("acknowledged").toBool(); }));
    // A push sent while it is on is live again.
    admin(sandbox, "POST", "push?kind=order&id=2005&clientId=" + client);
    ASSERT_TRUE(waitUntil([&] { return delegate.payloads.size() == 6; }, testsupport::machineTime(5000)));
    EXPECT_FALSE(delegate.payloads.at(5).offline);
}

TEST_F(SandboxPush, ANewMessageRecordReachesTheWorkerAndNotificationsCarryTheirBody) {
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    startChannel();
    if (HasFatalFailure())
        return;
    plat::PushSdk::registerDeviceToken("feed01");
    ASSERT_TRUE(waitUntil([&] {
        return admin(sandbox, "GET", "push").value("clients").toArray().at(0)["deviceToken"] == "feed01";
    }));
    // The worker reports its login with this device; a grab gives it a new message record.
    bool done = false;
    // The login report ties worker 1001 to device feed01, so the grab that follows can find a
    // device to push the new message record to.
    QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(
        "login/logState",
        {{"workerId", "1001"}, {"device", "feed01"}, {"system", 1}, {"deviceType", "x"}, {"state", 1}},
        QXNetAPIClient::Get, [&](const QJsonValue&, const auto&) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    done = false;
    QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(
        "center/grabOrder", {{"workerId", "1001"}, {"orderId", "2001"}}, QXNetAPIClient::Get,
        [&](const QJsonValue&, const auto&) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(waitUntil([&] { return delegate.payloads.size() == 1; }, testsupport::machineTime(5000)));
    const QJsonObject payload = QJsonDocument::fromJson(delegate.payloads.at(0).payload).object();
    // Flag 1 marks the message-record push, unlike flag 0 for order pushes.
    EXPECT_EQ(payload.value("flag").toInt(), 1);
    EXPECT_EQ(payload.value("title").toString(), "抢单成功");

    // The system road: the body travels single-quoted inside the notification; the service acknowledges it.
    QVariantMap received;
    bool tapped = false;
    // Only the fourth handler is set. It captures the notification dictionary and whether it was
    // tapped, which the query below requests with tapped=1.
    plat::RemoteNotifications::setHandlers({{}, {}, {}, [&](const QVariantMap& info, bool t, bool) {
                                                received = info;
                                                tapped = t;
                                            }});
    const QJsonObject sent = admin(sandbox, "POST", "push?kind=message&road=system&tapped=1");
    ASSERT_EQ(sent.value("code").toInt(), 0) << QJsonDocument(sent).toJson().constData();
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, testsupport::machineTime(5000)));
    EXPECT_TRUE(tapped);
    const QString body = received.value("aps").toMap().value("alert").toMap().value("body").toString();
    // The body must be the payload with single quotes, starting with "{'" and containing 'flag':1,
    // rather than a double-quoted JSON string.
    EXPECT_TRUE(body.startsWith("{'") && body.contains("'flag':1")) << qPrintable(body);
    // Waits for exactly one acknowledgement by the service of the notification's task.
    ASSERT_TRUE(waitUntil(
        [&] { return pushOf(sandbox, sent.value("taskId").toString())["acknowledgements"].toInt() == 1; }));
}

} // namespace

namespace {

// "login/logState" as the client reports it.
void reportLogin(const QString& workerId, const QString& device, int state) {
    bool done = false;
    QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(
        "login/logState",
        {{"workerId", workerId}, {"device", device}, {"system", 1}, {"deviceType", "1"}, {"state", state}},
        QXNetAPIClient::Get, [&](const QJsonValue&, const auto&) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
}

} // namespace

TEST_F(SandboxPush, ALoggedOutWorkersPushesNoLongerReachTheDevice) {
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    startChannel();
    if (HasFatalFailure())
        return;
    plat::PushSdk::registerDeviceToken("feed02");
    ASSERT_TRUE(waitUntil([&] {
        return admin(sandbox, "GET", "push").value("clients").toArray().at(0)["deviceToken"] == "feed02";
    }));
    // Targets a push by worker id instead of client id, so the service must resolve the worker to
    // a bound device.
    const auto pushTo = [&](const QString& workerId) {
        return admin(sandbox, "POST", "push?kind=order&id=2002&workerId=" + workerId);
    };
    // One login report and its expected effect: pushes to the workers in reached must arrive, and
    // pushes to those in notReached must be refused.
    struct Step {
        const char* name;
        QString workerId;
        int state;
        QStringList reached, notReached; // whose pushes reach the device afterwards
    };
    // In the last step, 1006 takes the device while 1001 is still logged in. From then on, pushes
    // to 1001 are refused, even though its state stays 1.
    const QList<Step> steps = {
        {"1001 logs in", "1001", 1, {"1001"}, {"1006"}},
        {"1001 logs out", "1001", 0, {}, {"1001"}},
        {"1001 logs in again", "1001", 1, {"1001"}, {}},
        {"1006 logs in on the same device", "1006", 1, {"1006"}, {"1001"}},
    };
    // A running count of deliveries. Each reached push must raise it by exactly one.
    int delivered = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_NO_FATAL_FAILURE(reportLogin(step.workerId, "feed02", step.state));
        for (const QString& worker : step.reached) {
            const QJsonObject sent = pushTo(worker);
            EXPECT_EQ(sent.value("code").toInt(), 0) << qPrintable(worker);
            EXPECT_TRUE(waitUntil([&] { return delegate.payloads.size() == delivered + 1; },
                                  testsupport::machineTime(5000)));
            delivered = int(delegate.payloads.size());
        }
        for (const QString& worker : step.notReached) {
            const QJsonObject refused = pushTo(worker);
            // A refusal is a 400 in the answer's code, with a fixed message, and nothing is queued
            // for the device.
            EXPECT_EQ(refused.value("code").toInt(), 400) << qPrintable(worker);
            EXPECT_EQ(refused.value("msg").toString(), "该师傅的设备没有绑定推送");
        }
        // A short spin, so that a stray delivery from a refused push would show up in the count
        // check.
        testsupport::spin(200);
        EXPECT_EQ(delegate.payloads.size(), delivered) << "nothing else arrived";
    }
    const QJsonObject state = admin(sandbox, "GET", "login-state?workerId=1001");
    EXPECT_EQ(state.value("state").toInt(), 1);
    // After the last step, 1001 is still recorded as logged in but has no device, because the
    // device passed to 1006.
    EXPECT_FALSE(state.contains("device")) << "the device went to 1006";
}

namespace {

// Returns the connected flag of the listed client with this id, or false when the sandbox does not
// list it.
bool clientConnected(const SandboxProcess& sandbox, const QString& clientId) {
    for (const QJsonValue& c : admin(sandbox, "GET", "push").value("clients").toArray())
        if (c.toObject().value("clientId").toString() == clientId)
            return c.toObject().value("connected").toBool();
    return false;
}

} // namespace

TEST_F(SandboxPush, AStreamWhoseClientWentAwayIsReleasedAtOnce) {
    // Each open stream holds one of the server's worker threads: a client that quits must not keep it until
    // the next keep-alive (25 s) fails, or quick restarts in a row use the threads up.
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    // Registers directly instead of through the SDK, so the stream below is an ordinary GET the
    // test can abort itself.
    QUrlQuery form;
    form.addQueryItem("appId", config::value("push/app_id"));
    form.addQueryItem("appKey", config::value("push/app_key"));
    form.addQueryItem("appSecret", config::value("push/app_secret"));
    form.addQueryItem("installation", "gone-soon");
    const QString id = pushCall(QUrl(sandbox.rootUrl() + "push/register"), form).value("clientId").toString();
    ASSERT_FALSE(id.isEmpty());
    QNetworkAccessManager network;
    QNetworkReply* stream =
        network.get(QNetworkRequest(QUrl(sandbox.rootUrl() + "push/stream?clientId=" + id)));
    // The stream only counts once the sandbox reports the client as connected. Before that,
    // releasing it would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return clientConnected(sandbox, id); }, testsupport::machineTime(5000)));
    stream->abort(); // the client goes away without a word
    stream->deleteLater();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(waitUntil([&] { return !clientConnected(sandbox, id); }, testsupport::machineTime(5000)));
    // The release must come in well under 3 seconds, far from the keep-alive period.
    EXPECT_LT(clock.elapsed(), 3000);
}

namespace {

// An admin push whose payload is the request's body, as it is ("kind=raw").
QJsonObject rawPush(const SandboxProcess& sandbox, const QString& query, const QByteArray& payload,
                    int* status) {
    // Posts the payload as a JSON body and reports the HTTP status through status, which must not
    // be null. The answer's code is checked separately by callers.
    QNetworkAccessManager network;
    QNetworkRequest r(QUrl(sandbox.rootUrl() + "__admin/push?kind=raw&" + query));
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    r.setRawHeader("X-Tessaly-Admin", "1");
    QNetworkReply* reply = network.post(r, payload);
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, testsupport::machineTime(10000)));
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonObject object = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return object;
}

// A payload of exactly `bytes` bytes (UTF-8) whose content is `unit` repeated.
QByteArray payloadOfSize(qsizetype bytes, const QString& unit = "x") {
    // The head is 45 bytes and the tail is 2, so bytes must be at least 47. For bytes = 100, room
    // is 53 and the content is 53 'x'.
    const QByteArray head = R"({"flag":0,"id":"2001","title":"t","content":")";
    const QByteArray tail = R"("})";
    const QByteArray u = unit.toUtf8();
    const qsizetype room = bytes - head.size() - tail.size();
    // Whole units fill the room, and the bytes left over are padded with 'x'. For "字" (3 bytes)
    // and 262144 bytes, room is 262097: 87365 characters and 2 'x', giving exactly 262144 bytes.
    return head + u.repeated(room / u.size()) + QByteArray(room % u.size(), 'x') + tail;
}

} // namespace

TEST_F(SandboxPush, PushIdsAreNeverUsedAgainAfterARestart) {
    // The client remembers the ids of the pushes it has handed on across the service's restarts: a new
    // push under an old id would be taken for one delivered again, and dropped.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString state = dir.filePath("state.json");
    // Runs once with no arguments and once with a state file. Each configuration starts its own id
    // lists, and each starts two sandbox processes in turn.
    for (const QStringList& args : {QStringList{}, QStringList{"--state", state}}) {
        SCOPED_TRACE(qPrintable(args.join(' ')));
        QStringList taskIds, messageIds;
        for (int run = 0; run < 2; ++run) {
            // A new process on each run. The ids sent under it must not repeat any id from the
            // earlier run of the same configuration.
            SandboxProcess instance(args);
            ASSERT_TRUE(instance.isRunning()) << instance.log().constData();
            QUrlQuery form;
            form.addQueryItem("appId", config::value("push/app_id"));
            form.addQueryItem("appKey", config::value("push/app_key"));
            form.addQueryItem("appSecret", config::value("push/app_secret"));
            form.addQueryItem("installation", "restarts");
            const QString client =
                pushCall(QUrl(instance.rootUrl() + "push/register"), form).value("clientId").toString();
            ASSERT_FALSE(client.isEmpty());
            for (int i = 0; i < 2; ++i) {
                const QJsonObject sent =
                    admin(instance, "POST", "push?kind=order&id=2001&clientId=" + client);
                ASSERT_EQ(sent.value("code").toInt(), 0) << QJsonDocument(sent).toJson().constData();
                const QString taskId = sent.value("taskId").toString();
                const QString messageId = sent.value("messageId").toString();
                // Task ids start with 'T' and message ids with 'M'. Two pushes per run over two
                // runs give four ids of each kind, and all four must differ.
                EXPECT_TRUE(taskId.startsWith('T')) << qPrintable(taskId);
                EXPECT_TRUE(messageId.startsWith('M')) << qPrintable(messageId);
                EXPECT_FALSE(taskIds.contains(taskId)) << qPrintable(taskId);
                EXPECT_FALSE(messageIds.contains(messageId)) << qPrintable(messageId);
                taskIds << taskId;
                messageIds << messageId;
            }
        }
    }
}

TEST_F(SandboxPush, APushLongerThanTheClientTakesIsRefusedAtTheSend) {
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    startChannel();
    if (HasFatalFailure())
        return;
    // The query fragment naming the channel's client, reused by every raw push and by the final
    // order push.
    const QString client = "clientId=" + delegate.clientId;
    struct Case {
        const char* name;
        QByteArray payload;
        QString road;
        bool sent;
    };
    // The cap is 262144 bytes, and a payload of exactly that size is refused. 255 KiB (261120
    // bytes) passes. The "字" case is 262144 bytes but only 87367 + 47 characters, so the cap
    // counts bytes.
    const QList<Case> cases = {
        {"a payload 1 KiB short of the cap", payloadOfSize(255 * 1024), "sdk", true},
        {"a payload of the cap", payloadOfSize(256 * 1024), "sdk", false},
        {"a cap's worth in bytes, not in characters", payloadOfSize(256 * 1024, "字"), "sdk", false},
        {"a system notification of the cap", payloadOfSize(256 * 1024), "system", false},
    };
    int delivered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The push count before the send. A refused payload must leave it unchanged.
        const int pushesBefore = int(admin(sandbox, "GET", "push").value("pushes").toArray().size());
        int status = 0;
        const QJsonObject answer = rawPush(sandbox, client + "&road=" + c.road, c.payload, &status);
        if (c.sent) {
            EXPECT_EQ(status, 200);
            ASSERT_EQ(answer.value("code").toInt(), 0) << answer.value("msg").toString().toStdString();
            ASSERT_TRUE(waitUntil([&] { return delegate.payloads.size() == delivered + 1; },
                                  testsupport::machineTime(10000)))
                << "the client takes what the service sends";
            // The delivered payload must equal the sent bytes exactly, so nothing is cut or
            // re-encoded on the way.
            EXPECT_EQ(delegate.payloads.last().payload, c.payload);
            ++delivered;
        } else {
            // A refusal shows up twice, as HTTP status 413 and as code 413 in the body, and the
            // message names the cap in bytes.
            EXPECT_EQ(status, 413);
            EXPECT_EQ(answer.value("code").toInt(), 413);
            EXPECT_TRUE(answer.value("msg").toString().contains("262144"))
                << answer.value("msg").toString().toStdString();
            EXPECT_EQ(admin(sandbox, "GET", "push").value("pushes").toArray().size(), pushesBefore)
                << "nothing was queued";
        }
    }
    // Nothing stands in the way of the next push.
    admin(sandbox, "POST", "push?kind=order&id=2002&" + client);
    // After the refusals, an ordinary push still arrives on the same channel, and the SDK is still
    // connected.
    ASSERT_TRUE(
        waitUntil([&] { return delegate.payloads.size() == delivered + 1; }, testsupport::machineTime(5000)));
    EXPECT_EQ(QJsonDocument::fromJson(delegate.payloads.last().payload)["id"].toString(), "2002");
    EXPECT_TRUE(plat::PushSdk::isConnected());
}
