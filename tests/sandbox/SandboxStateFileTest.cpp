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
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, testsupport::machineTime(10000)));
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}

QString avatarAddress(const QString& workerId = kDemoWorker) {
    return call("center/userInfo", {{"workerId", workerId}})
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
QString uploadAvatar(const QImage& photo, const QString& workerId = kDemoWorker) {
    bool done = false;
    QXNetAPIClient::sharedJsonClient().uploadImagesToPath(
        "login/modifyWorker", {{"headImgUrl", QVariant::fromValue(QList<QImage>{photo})}},
        {{"workerId", workerId}}, [&](const QJsonValue&, const auto&) { done = true; }, false);
    EXPECT_TRUE(waitUntil([&] { return done; }, testsupport::machineTime(10000)));
    return avatarAddress(workerId);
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

// The file with `key` of the demo worker (or of the file itself when `ofDemo` is false) put in by hand as
// the JSON text `raw`, exactly as written (a number past 2^53 included).
void putRaw(const QString& path, const QString& key, const QByteArray& raw, bool ofDemo = true) {
    static const QByteArray kMark = "@@put-in-by-hand@@";
    QJsonObject state = readState(path);
    if (ofDemo) {
        QJsonArray workers = state.value("workers").toArray();
        for (qsizetype i = 0; i < workers.size(); ++i) {
            QJsonObject worker = workers[i].toObject();
            if (worker.value("ID").toString() == kDemoWorker)
                worker.insert(key, QString::fromLatin1(kMark));
            workers[i] = worker;
        }
        state.insert("workers", workers);
    } else {
        state.insert(key, QString::fromLatin1(kMark));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(state).toJson().replace('"' + kMark + '"', raw));
}

TEST_F(SandboxStateFile, AClearPasswordIsReadAsATextFieldReadsOne) {
    // A number is the digits written in the file; null is no clear password (the hash beside it holds).
    const struct {
        const char* name;
        QByteArray clear;
        QString password;
    } cases[] = {
        {"a text", "\"731904\"", "731904"},
        {"a whole number", "654321", "654321"},
        {"a number with a fraction", "6543.5", "6543.5"},
        {"a negative number", "-42", "-42"},
        {"a number past 2^64", "12345678901234567890", "12345678901234567890"},
        {"a number just past 2^53", "9007199254740993", "9007199254740993"},
        {"null", "null", "123456"},
    };
    start();
    const QJsonObject seeded = readState(path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeState(path(), seeded);
        putRaw(path(), "PASSWORD", c.clear);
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

// A password no one can type locks its worker out for good, and a counter of new ids read wrong hands out
// ids again (an upload takes another's name): the file is refused as damaged, kept aside, and the sandbox
// starts from the seed.
TEST_F(SandboxStateFile, ADamagedPasswordOrIdCounterRefusesTheFileAsDamaged) {
    const QString demo = "worker 1001 (\"demo\"): ";
    const QByteArray salt = "\"pbkdf2-sha256$%1$c2FsdHNhbHRzYWx0c2FsdA==$" + QByteArray(43, 'A') + "=\"";
    const struct {
        const char* name;
        QString key;
        QByteArray value;
        QString why;
        bool ofDemo = true;
    } cases[] = {
        {"a clear password as a list", "PASSWORD", "[6, 5, 4, 3, 2, 1]", demo + "\"PASSWORD\" is a list"},
        {"a clear password as an object", "PASSWORD", "{\"password\": \"654321\"}",
         demo + "\"PASSWORD\" is an object"},
        {"a clear password true", "PASSWORD", "true", demo + "\"PASSWORD\" is true"},
        {"a clear password false", "PASSWORD", "false", demo + "\"PASSWORD\" is false"},
        {"an empty clear password", "PASSWORD", "\"\"", demo + "\"PASSWORD\" is an empty text"},
        {"a hash that is no hash text", "PASSWORD_HASH", "\"123456\"", demo + "\"PASSWORD_HASH\" is not a"},
        {"a hash of 0 rounds", "PASSWORD_HASH", QByteArray(salt).replace("%1", "0"),
         demo + "\"PASSWORD_HASH\" asks for 0 rounds"},
        {"a hash of negative rounds", "PASSWORD_HASH", QByteArray(salt).replace("%1", "-10000"),
         demo + "\"PASSWORD_HASH\" asks for -10000 rounds"},
        {"a hash of two thousand million rounds", "PASSWORD_HASH",
         QByteArray(salt).replace("%1", "2000000000"), demo + "\"PASSWORD_HASH\" asks for 2000000000 rounds"},
        {"a hash of null", "PASSWORD_HASH", "null", demo + "\"PASSWORD_HASH\" is null"},
        {"a hash of a number", "PASSWORD_HASH", "10000", demo + "\"PASSWORD_HASH\" is a number"},
        {"a counter of letters", "nextId", "\"abc\"", "\"nextId\" is \"abc\", not a count", false},
        {"a negative counter", "nextId", "-5", "\"nextId\" is -5, not a count", false},
        {"a counter with a fraction", "nextId", "100500.5", "\"nextId\" is 100500.5, not a count", false},
        {"a counter past 2^64", "nextId", "98765432109876543210", "\"nextId\" is \"98765432109876543210\"",
         false},
        {"a counter as a list", "nextId", "[100500]", "\"nextId\" is [100500], not a count", false},
        {"a counter of null", "nextId", "null", "\"nextId\" is null, not a count", false},
    };
    start();
    const QJsonObject seeded = readState(path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeState(path(), seeded);
        putRaw(path(), c.key, c.value, c.ofDemo);
        QFile written(path());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray damaged = written.readAll();
        written.close();

        auto sandbox = start();
        const QString log = QString::fromUtf8(sandbox->log());
        EXPECT_TRUE(log.contains("state file refused: " + c.why)) << qPrintable(log);
        EXPECT_TRUE(log.contains(path() + ".broken")) << qPrintable(log);
        EXPECT_TRUE(log.contains("tessaly-sandbox: demo worker \"demo\", password \"123456\""))
            << qPrintable(log);
        QFile aside(path() + ".broken");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), damaged) << "nothing lost";
        // The seed's state, written whole again.
        EXPECT_EQ(logIn("demo", "123456"), 0);
        expectOnlyHashes(path(), {"123456"});
    }
}

// New ids go on from the largest in use, whatever the counter in the file says: an upload never takes the
// name of a picture already kept.
TEST_F(SandboxStateFile, UploadNamesNeverCollideWhateverTheCounterSays) {
    QJsonObject kept;
    QString demoName;
    QByteArray demoBytes;
    {
        auto sandbox = start();
        QImage photo(40, 30, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        const QString url = uploadAvatar(photo);
        ASSERT_TRUE(url.contains("uploads?name=")) << qPrintable(url);
        demoName = url.mid(url.indexOf("uploads?name="));
        demoBytes = fetch(url);
        ASSERT_FALSE(demoBytes.isEmpty());
    }
    kept = readState(path());
    const qint64 counter = kept.value("nextId").toString().toLongLong();
    ASSERT_GT(counter, 100000);
    const struct {
        const char* name;
        QByteArray nextId;
    } cases[] = {
        {"the counter as a number", QByteArray::number(counter)},
        {"a lower number", "100000"},
        {"a lower text", "\"100000\""},
        {"no counter", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeState(path(), kept);
        if (c.nextId.isEmpty()) {
            QJsonObject without = kept;
            without.remove("nextId");
            writeState(path(), without);
        } else {
            putRaw(path(), "nextId", c.nextId, false);
        }
        auto sandbox = start();
        EXPECT_TRUE(sandbox->log().contains("state read back")) << sandbox->log().constData();
        QImage photo(40, 30, QImage::Format_RGB32);
        photo.fill(Qt::darkYellow);
        const QString fitters = uploadAvatar(photo, "1006");
        ASSERT_TRUE(fitters.contains("uploads?name=")) << qPrintable(fitters);
        EXPECT_NE(fitters.mid(fitters.indexOf("uploads?name=")), demoName);
        const QString demos = avatarAddress();
        EXPECT_TRUE(demos.endsWith(demoName)) << qPrintable(demos);
        EXPECT_EQ(fetch(demos), demoBytes) << "the demo worker's avatar is its own still";
    }
}

// A seed that cannot be read whole stops the sandbox with a word why: it would serve no data, and with a
// state file keep that empty state for good.
TEST_F(SandboxStateFile, ARefusedSeedStopsTheSandboxAndWritesNoState) {
    QFile source(QStringLiteral(TESSALY_SOURCE_DIR "/sandbox/data/seed.json"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray good = source.readAll();
    const QByteArray demoHash = "\"" +
                                QJsonDocument::fromJson(good)
                                    .object()
                                    .value("workers")
                                    .toArray()
                                    .at(0)
                                    .toObject()
                                    .value("PASSWORD_HASH")
                                    .toString()
                                    .toLatin1() +
                                "\"";
    ASSERT_TRUE(good.contains(demoHash));
    const struct {
        const char* name;
        QByteArray seed;
        QString why;
    } cases[] = {
        {"cut short", good.left(good.size() / 2), "at byte"},
        {"a list", "[]", "not a JSON object"},
        {"no workers", "{\"orders\": []}", "no \"workers\""},
        {"a damaged hash", QByteArray(good).replace(demoHash, "\"pbkdf2-sha256$0$c2FsdA==$a2V5\""),
         "\"PASSWORD_HASH\" asks for 0 rounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString seedPath = dir.filePath("seed.json");
        QFile seed(seedPath);
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        seed.write(c.seed);
        seed.close();
        qputenv("TESSALY_SANDBOX_SEED", QFile::encodeName(seedPath));
        SandboxProcess sandbox({"--state", path()});
        qunsetenv("TESSALY_SANDBOX_SEED");
        EXPECT_FALSE(sandbox.isRunning());
        const QString log = QString::fromUtf8(sandbox.log());
        EXPECT_TRUE(log.contains("tessaly-sandbox: seed refused: " + seedPath)) << qPrintable(log);
        EXPECT_TRUE(log.contains(c.why)) << qPrintable(log);
        EXPECT_FALSE(QFile::exists(path())) << "no state written";
    }
    auto sandbox = start();
    EXPECT_EQ(logIn("demo", "123456"), 0) << "the good seed's state";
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
    ASSERT_TRUE(waitUntil([&] { return done; }, testsupport::machineTime(10000)));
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
