// Tessaly tests — the sandbox's state file: what workers changed outlives a restart, "--fresh" starts from
// the seed, a file cut short is refused (kept aside) while the sandbox starts from the seed, and passwords
// reach the file only as salted hashes (a file with clear ones is still read, and rewritten hashed). Also
// what the demo tells a newcomer: contested orders, the codes and ids its log names, approval by phone
// number.
#include "core/net/QXNetAPIClient.h"
#include "core/net/ThreeDES.h"
#include "sandbox/SandboxCalls.h"
#include "support/SandboxProcess.h"
#include "support/Wait.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using testsupport::SandboxProcess;
using testsupport::waitUntil;
using namespace sandboxcalls;

namespace {

const QString kDemoWorker = "1001";     // "demo", password 123456
const QString kOpenDelivery = "2001";   // open, type 0, within the demo worker's skill
const QString kContested = "2002";      // open; another worker's grab of it always comes in first
const QString kAwaitingPickUp = "2077"; // the demo worker's, state 0

QByteArray fetch(const QString& url) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 10000));
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}

QString avatarAddress() {
    return call("center/userInfo", {{"workerId", kDemoWorker}})
        .value("WORKER")
        .toObject()
        .value("HEADIMGURL")
        .toString();
}

// The ids of the demo worker's messages titled `title`.
QSet<QString> messageIds(const QString& title) {
    QSet<QString> ids;
    const QJsonArray messages =
        call("center/userMsgs", {{"workerId", kDemoWorker}, {"currPage", 1}, {"pageSize", 100}})
            .value("MSG_LIST")
            .toArray();
    for (const QJsonValue& m : messages)
        if (m.toObject().value("TITLE").toString() == title)
            ids.insert(m.toObject().value("ID").toString());
    return ids;
}

// The avatar's address after uploading `photo` as the demo worker's avatar.
QString uploadAvatar(const QImage& photo) {
    bool done = false;
    QXNetAPIClient::sharedJsonClient().uploadImagesToPath(
        "login/modifyWorker", {{"headImgUrl", QVariant::fromValue(QList<QImage>{photo})}},
        {{"workerId", kDemoWorker}}, [&](const QJsonValue&, const auto&) { done = true; }, false);
    EXPECT_TRUE(waitUntil([&] { return done; }, 10000));
    return avatarAddress();
}

class SandboxStateFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path() const { return dir.filePath("sandbox-state.json"); }
    std::unique_ptr<SandboxProcess> start(QStringList extra = {}) {
        auto sandbox = std::make_unique<SandboxProcess>(QStringList{"--state", path()} + extra);
        EXPECT_TRUE(sandbox->isRunning()) << sandbox->log().constData();
        return sandbox;
    }
    QTemporaryDir dir;
};

TEST_F(SandboxStateFile, WhatWorkersChangedOutlivesARestartAndFreshStartsFromTheSeed) {
    QByteArray avatarBytes;
    QString avatarUrl;
    {
        auto sandbox = start();
        EXPECT_TRUE(QFile::exists(path())) << "written at start";
        ASSERT_EQ(result(call("login/modifyPwd", {{"workerId", kDemoWorker},
                                                  {"oldPwd", ThreeDES::encrypt3DES("123456")},
                                                  {"newPwd", ThreeDES::encrypt3DES("654321")}})),
                  0);
        ASSERT_EQ(result(call("center/grabOrder",
                              {{"orderId", kOpenDelivery}, {"workerId", kDemoWorker}, {"state", "0"}})),
                  0);
        QImage photo(40, 30, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        avatarUrl = uploadAvatar(photo);
        ASSERT_TRUE(avatarUrl.contains("uploads?name=")) << qPrintable(avatarUrl);
        avatarBytes = fetch(avatarUrl);
        ASSERT_FALSE(avatarBytes.isEmpty());
        EXPECT_EQ(messageIds("抢单成功").size(), 1) << "the grab's message to the worker";
    }
    {
        auto sandbox = start();
        EXPECT_TRUE(sandbox->log().contains("state read back")) << sandbox->log().constData();
        EXPECT_EQ(logIn("demo", "654321"), 0);
        EXPECT_EQ(logIn("demo", "123456"), 1);
        const QJsonObject order = admin(*sandbox, "order?orderId=" + kOpenDelivery);
        EXPECT_EQ(order.value("STATE").toInt(), 0);
        EXPECT_EQ(order.value("WORKER_ID").toString(), kDemoWorker);
        const QString avatar = avatarAddress();
        EXPECT_TRUE(avatar.endsWith(avatarUrl.mid(avatarUrl.indexOf("uploads?name=")))) << qPrintable(avatar);
        EXPECT_EQ(fetch(avatar), avatarBytes);
        // The message is still there, and new ids go on from where they were: a second grab's message
        // gets an id of its own.
        ASSERT_EQ(messageIds("抢单成功").size(), 1);
        ASSERT_EQ(result(call("center/grabOrder",
                              {{"orderId", "2003"}, {"workerId", kDemoWorker}, {"state", "0"}})),
                  0);
        EXPECT_EQ(messageIds("抢单成功").size(), 2);
    }
    {
        auto sandbox = start({"--fresh"});
        EXPECT_EQ(logIn("demo", "123456"), 0);
        EXPECT_EQ(admin(*sandbox, "order?orderId=" + kOpenDelivery).value("STATE").toInt(), 6);
    }
    {
        auto sandbox = start();
        EXPECT_EQ(logIn("demo", "123456"), 0) << "the fresh start replaced the file";
    }
}

TEST_F(SandboxStateFile, AFileCutShortIsRefusedKeptAsideAndTheSandboxStartsFromTheSeed) {
    {
        auto sandbox = start();
        ASSERT_EQ(result(call("center/grabOrder",
                              {{"orderId", kOpenDelivery}, {"workerId", kDemoWorker}, {"state", "0"}})),
                  0);
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    ASSERT_GT(whole.size(), 100);
    ASSERT_TRUE(file.resize(whole.size() / 2));
    file.close();

    auto sandbox = start();
    const QString log = QString::fromUtf8(sandbox->log());
    EXPECT_TRUE(log.contains("state file refused")) << qPrintable(log);
    EXPECT_TRUE(log.contains("cut short")) << qPrintable(log);
    EXPECT_TRUE(log.contains(path() + ".broken")) << qPrintable(log);
    QFile aside(path() + ".broken");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), whole.left(whole.size() / 2)) << "nothing lost";
    // The seed's state, written whole again.
    EXPECT_EQ(admin(*sandbox, "order?orderId=" + kOpenDelivery).value("STATE").toInt(), 6);
    EXPECT_EQ(admin(*sandbox, "order?orderId=" + kAwaitingPickUp).value("STATE").toInt(), 0);
    QFile rewritten(path());
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QJsonDocument::fromJson(rewritten.readAll()).isNull());
}

TEST_F(SandboxStateFile, OpenOrdersCountdownsPauseWhileTheSandboxIsStopped) {
    start();
    // As if the sandbox had been stopped for three hours since it last wrote the file.
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    const QString format = "yyyy-MM-dd HH:mm:ss";
    const QDateTime savedAt = QDateTime::fromString(state.value("SAVED_AT").toString(), format);
    ASSERT_TRUE(savedAt.isValid());
    state.insert("SAVED_AT", savedAt.addSecs(-3 * 3600).toString(format));
    auto createdOf = [&](const QJsonArray& rows, const QString& id) {
        for (const QJsonValue& v : rows)
            if (v.toObject().value("ID").toString() == id)
                return QDateTime::fromString(v.toObject().value("CREATE_TIME").toString(), format);
        return QDateTime();
    };
    const QDateTime orderCreated = createdOf(state.value("orders").toArray(), kOpenDelivery);
    const QString messageId = state.value("messages").toArray().first().toObject().value("ID").toString();
    const QDateTime messageCreated = createdOf(state.value("messages").toArray(), messageId);
    ASSERT_TRUE(orderCreated.isValid());
    ASSERT_TRUE(messageCreated.isValid());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(state).toJson());
    file.close();

    auto sandbox = start();
    const QDateTime after = QDateTime::fromString(
        admin(*sandbox, "order?orderId=" + kOpenDelivery).value("CREATE_TIME").toString(), format);
    // The countdown is moved on by the three hours and by the time the sandbox really stood still, from its
    // last write to its new start: that last part is the machine's, so it is bounded by the clock, not a
    // guess.
    const qint64 stoodStill = savedAt.secsTo(QDateTime::currentDateTime());
    EXPECT_GE(orderCreated.secsTo(after), 3 * 3600 - 1);
    EXPECT_LE(orderCreated.secsTo(after), 3 * 3600 + stoodStill + 1);
    QFile rewritten(path());
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
    EXPECT_EQ(createdOf(QJsonDocument::fromJson(rewritten.readAll()).object().value("messages").toArray(),
                        messageId),
              messageCreated)
        << "a message keeps the time it was sent";
}

QJsonObject readState(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return QJsonDocument::fromJson(file.readAll()).object();
}

void writeState(const QString& path, const QJsonObject& state) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(state).toJson());
}

// Every worker of the file keeps a salted hash of its password and nothing else of it: no clear key, and
// none of `passwords` anywhere in the file.
void expectOnlyHashes(const QString& path, const QStringList& passwords) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const QString& password : passwords)
        EXPECT_FALSE(bytes.contains(password.toUtf8())) << "clear password " << qPrintable(password);
    const QJsonArray workers = QJsonDocument::fromJson(bytes).object().value("workers").toArray();
    ASSERT_FALSE(workers.isEmpty());
    QSet<QString> hashes;
    for (const QJsonValue& v : workers) {
        const QJsonObject worker = v.toObject();
        SCOPED_TRACE(worker.value("NAME").toString().toStdString());
        EXPECT_FALSE(worker.contains("PASSWORD"));
        const QStringList parts = worker.value("PASSWORD_HASH").toString().split('$');
        ASSERT_EQ(parts.size(), 4);
        EXPECT_EQ(parts[0], "pbkdf2-sha256");
        EXPECT_EQ(parts[1], "10000") << "a password set keeps its strength";
        hashes.insert(parts[3]);
    }
    // The demo workers share one password: only a salt of each worker's own tells their hashes apart.
    EXPECT_EQ(hashes.size(), workers.size());
}

TEST_F(SandboxStateFile, PasswordsAreKeptAsSaltedHashesOnly) {
    {
        auto sandbox = start();
        // What scripts/run repeats as the way to log in.
        EXPECT_TRUE(sandbox->log().contains("tessaly-sandbox: demo worker \"demo\", password \"123456\"\n"))
            << sandbox->log().constData();
        expectOnlyHashes(path(), {"123456"});
        EXPECT_EQ(logIn("demo", "123456"), 0) << "against the hash";
        EXPECT_EQ(logIn("demo", "12345"), 1);
        EXPECT_FALSE(admin(*sandbox, "worker?workerId=" + kDemoWorker).contains("PASSWORD_HASH"));
        const QJsonObject login =
            call("login/index", {{"name", "demo"}, {"passwd", ThreeDES::encrypt3DES("123456")}});
        EXPECT_FALSE(login.value("USER_MSG").toObject().contains("PASSWORD_HASH"));
        ASSERT_EQ(result(call("login/modifyPwd", {{"workerId", kDemoWorker},
                                                  {"oldPwd", ThreeDES::encrypt3DES("123456")},
                                                  {"newPwd", ThreeDES::encrypt3DES("q8Zr!x")}})),
                  0);
        EXPECT_EQ(logIn("demo", "q8Zr!x"), 0);
        expectOnlyHashes(path(), {"123456", "q8Zr!x"});
    }
    auto sandbox = start();
    EXPECT_TRUE(sandbox->log().contains("demo worker \"demo\": its password was changed"))
        << sandbox->log().constData();
    EXPECT_EQ(logIn("demo", "q8Zr!x"), 0);
    EXPECT_EQ(logIn("demo", "123456"), 1);
    // The deposit's payment password is the login password, checked against the same hash.
    EXPECT_EQ(call("common/toPay",
                   {{"workerId", "1502"}, {"money", "300.00"}, {"payPwd", ThreeDES::encrypt3DES("654321")}})
                  .value("MESSAGE")
                  .toString(),
              "支付密码错误");
    EXPECT_EQ(result(call(
                  "common/toPay",
                  {{"workerId", "1502"}, {"money", "300.00"}, {"payPwd", ThreeDES::encrypt3DES("123456")}})),
              1);
}

TEST_F(SandboxStateFile, AFileWithClearPasswordsStillLogsInAndIsRewrittenHashed) {
    start();
    // The file as a sandbox wrote it before passwords were hashed: each worker's password in the clear.
    QJsonObject state = readState(path());
    QJsonArray workers = state.value("workers").toArray();
    for (qsizetype i = 0; i < workers.size(); ++i) {
        QJsonObject worker = workers[i].toObject();
        worker.remove("PASSWORD_HASH");
        worker.insert("PASSWORD", worker.value("ID").toString() == kDemoWorker ? "731904" : "123456");
        workers[i] = worker;
    }
    state.insert("workers", workers);
    writeState(path(), state);

    {
        auto sandbox = start();
        EXPECT_TRUE(sandbox->log().contains("state read back")) << sandbox->log().constData();
        expectOnlyHashes(path(), {"731904", "123456"});
        EXPECT_EQ(logIn("demo", "731904"), 0);
        EXPECT_EQ(logIn("demo", "123456"), 1);
        EXPECT_EQ(logIn("fitter", "123456"), 0);
    }
    // Read back from its hashed form.
    auto sandbox = start();
    EXPECT_EQ(logIn("demo", "731904"), 0);
    EXPECT_EQ(logIn("13800000005", "123456"), 0);
    EXPECT_EQ(logIn("fitter", "731904"), 1);
}

// The file with the demo worker's clear password put in by hand as `clear` (its hash stays beside it).
void putDemoClearPassword(const QString& path, const QJsonValue& clear) {
    QJsonObject state = readState(path);
    QJsonArray workers = state.value("workers").toArray();
    for (qsizetype i = 0; i < workers.size(); ++i) {
        QJsonObject worker = workers[i].toObject();
        if (worker.value("ID").toString() == kDemoWorker)
            worker.insert("PASSWORD", clear);
        workers[i] = worker;
    }
    state.insert("workers", workers);
    writeState(path, state);
}

TEST_F(SandboxStateFile, AClearPasswordIsReadAsATextFieldReadsOne) {
    // A number is its decimal text; null is no clear password (the hash beside it holds).
    const struct {
        const char* name;
        QJsonValue clear;
        QString password;
    } cases[] = {
        {"a text", QJsonValue("731904"), "731904"},
        {"a whole number", QJsonValue(654321), "654321"},
        {"a number with a fraction", QJsonValue(6543.5), "6543.5"},
        {"a negative number", QJsonValue(-42), "-42"},
        {"null", QJsonValue(QJsonValue::Null), "123456"},
    };
    start();
    const QJsonObject seeded = readState(path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeState(path(), seeded);
        putDemoClearPassword(path(), c.clear);
        {
            auto sandbox = start();
            EXPECT_TRUE(sandbox->log().contains("state read back")) << sandbox->log().constData();
            EXPECT_EQ(logIn("demo", c.password), 0);
            EXPECT_EQ(logIn("demo", "0"), 1);
            expectOnlyHashes(path(), {c.password, "123456"});
        }
        auto sandbox = start();
        EXPECT_EQ(logIn("demo", c.password), 0) << "read back from its hash";
    }
}

TEST_F(SandboxStateFile, AClearPasswordOfAnotherKindRefusesTheFileAsDamaged) {
    const struct {
        const char* name;
        QJsonValue clear;
        const char* kind;
    } cases[] = {
        {"a list", QJsonArray{6, 5, 4, 3, 2, 1}, "a list"},
        {"an object", QJsonObject{{"password", "654321"}}, "an object"},
        {"true", QJsonValue(true), "true"},
        {"false", QJsonValue(false), "false"},
    };
    start();
    const QJsonObject seeded = readState(path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeState(path(), seeded);
        putDemoClearPassword(path(), c.clear);
        QFile written(path());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray damaged = written.readAll();
        written.close();

        auto sandbox = start();
        const QString log = QString::fromUtf8(sandbox->log());
        EXPECT_TRUE(
            log.contains("state file refused: worker 1001 (\"demo\"): \"PASSWORD\" is " + QString(c.kind)))
            << qPrintable(log);
        EXPECT_TRUE(log.contains(path() + ".broken")) << qPrintable(log);
        QFile aside(path() + ".broken");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), damaged) << "nothing lost";
        // The seed's state, written whole again.
        EXPECT_EQ(logIn("demo", "123456"), 0);
        expectOnlyHashes(path(), {"123456"});
    }
}

// The seed carries its workers' hashes, so no start derives a key for them; each is the hash of the
// password the demo gives them all.
TEST(SandboxSeed, EveryWorkerKeepsAHashOfTheDemoPasswordAndNothingClear) {
    QFile file(QStringLiteral(TESSALY_SOURCE_DIR "/sandbox/data/seed.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("123456")) << "no clear password in the seed";
    const QJsonArray workers = QJsonDocument::fromJson(bytes).object().value("workers").toArray();
    ASSERT_EQ(workers.size(), 11);

    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    EXPECT_TRUE(sandbox.log().contains("tessaly-sandbox: demo worker \"demo\", password \"123456\"\n"))
        << sandbox.log().constData();
    QSet<QString> salts;
    for (const QJsonValue& v : workers) {
        const QJsonObject worker = v.toObject();
        const QString name = worker.value("NAME").toString();
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(worker.contains("PASSWORD"));
        const QStringList parts = worker.value("PASSWORD_HASH").toString().split('$');
        ASSERT_EQ(parts.size(), 4);
        EXPECT_EQ(parts[0], "pbkdf2-sha256");
        EXPECT_EQ(parts[1], "10000");
        salts.insert(parts[2]);
        // A closed account answers 2, but only to its right password.
        const int closed = worker.value("ACCOUNT_STATE").toInt(1) == 0 ? 2 : 0;
        EXPECT_EQ(logIn(name, "123456"), closed);
        EXPECT_EQ(logIn(name, "1234567"), 1);
    }
    EXPECT_EQ(salts.size(), workers.size()) << "a salt of each worker's own";
}

// The start tells the demo login from the seed's hash without deriving a key; a password set since, even
// back to the seed's, is checked against its own hash.
TEST_F(SandboxStateFile, TheDemoLoginLineFollowsAPasswordSetBackToTheSeeds) {
    {
        auto sandbox = start();
        for (const auto& [from, to] : {std::pair{"123456", "654321"}, std::pair{"654321", "123456"}})
            ASSERT_EQ(result(call("login/modifyPwd", {{"workerId", kDemoWorker},
                                                      {"oldPwd", ThreeDES::encrypt3DES(from)},
                                                      {"newPwd", ThreeDES::encrypt3DES(to)}})),
                      0);
    }
    auto sandbox = start();
    EXPECT_TRUE(sandbox->log().contains("tessaly-sandbox: demo worker \"demo\", password \"123456\"\n"))
        << sandbox->log().constData();
}

TEST(SandboxContestedOrder, AnotherWorkersGrabComesInFirst) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    // The seed's contested order: another worker takes it a moment before the demo worker's grab.
    EXPECT_EQ(result(call("center/grabOrder",
                          {{"orderId", kContested}, {"workerId", kDemoWorker}, {"state", "0"}})),
              1);
    const QJsonObject taken = admin(sandbox, "order?orderId=" + kContested);
    EXPECT_EQ(taken.value("STATE").toInt(), 0);
    EXPECT_EQ(taken.value("WORKER_ID").toString(), "1006");
    EXPECT_TRUE(sandbox.log().contains("[grab] order " + kContested.toUtf8()));
    // Once taken it is an order already grabbed.
    EXPECT_EQ(result(call("center/grabOrder",
                          {{"orderId", kContested}, {"workerId", kDemoWorker}, {"state", "0"}})),
              2);

    // Any open order can be contested at run time; the hall never shows who the rival is.
    QByteArray body;
    ASSERT_EQ(sandbox.admin("POST", "rival?orderId=2003&workerId=1004", &body), 200) << body.constData();
    EXPECT_FALSE(
        call("center/orderDetails", {{"orderId", "2003"}}).value("ORDER").toObject().contains("RIVAL_ID"));
    EXPECT_EQ(
        result(call("center/grabOrder", {{"orderId", "2003"}, {"workerId", kDemoWorker}, {"state", "0"}})),
        1);
    EXPECT_EQ(admin(sandbox, "order?orderId=2003").value("WORKER_ID").toString(), "1004");
    EXPECT_EQ(sandbox.admin("POST", "rival?orderId=2003"), 409) << "no longer open";
    EXPECT_EQ(sandbox.admin("POST", "rival?orderId=2005&workerId=9999"), 404);
}

TEST(SandboxDemoHints, TheLogNamesCodesAndWorkersToApproveAndAPhoneNumberApproves) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    // The demo worker's order 2080 awaits completion: its customer's code is in the log from the start.
    const QString code = admin(sandbox, "customer-code?orderId=2080").value("code").toString();
    EXPECT_TRUE(sandbox.log().contains("customer of order 2080: completion code " + code.toUtf8()))
        << sandbox.log().constData();

    // A real name sent for review names the approval call; the phone number approves it too.
    QImage card(60, 40, QImage::Format_RGB32);
    card.fill(Qt::lightGray);
    bool done = false;
    QJsonValue answer;
    QXNetAPIClient::sharedJsonClient().uploadImagesToPath(
        "center/authentication", {{"cardIdUrl", QVariant::fromValue(QList<QImage>{card})}},
        {{"workerId", "1501"}, {"autonym", "李明"}, {"cardId", "320102199001011234"}},
        [&](const QJsonValue& a, const auto&) {
            answer = a;
            done = true;
        },
        false);
    ASSERT_TRUE(waitUntil([&] { return done; }, 10000));
    ASSERT_EQ(result(answer.toObject()), 0);
    EXPECT_TRUE(waitUntil([&] { return sandbox.log().contains("/__admin/approve?workerId=1501&state=1"); }))
        << sandbox.log().constData();
    EXPECT_EQ(admin(sandbox, "worker?workerId=1501").value("IS_APPROVE").toInt(), 0);
    QByteArray body;
    ASSERT_EQ(sandbox.admin("POST", "approve?phone=13800001501&state=1", &body), 200) << body.constData();
    EXPECT_EQ(admin(sandbox, "worker?workerId=1501").value("IS_APPROVE").toInt(), 1);
    EXPECT_EQ(sandbox.admin("POST", "approve?phone=13999999999&state=1"), 404);
}

} // namespace
