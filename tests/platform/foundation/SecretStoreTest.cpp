// Tessaly tests — the password text in the desktop's secret store: a real store (gnome-keyring on a
// private D-Bus session that the test starts and ends, never the user's own) and the file fallback.
#include "platform/foundation/UserDefaults.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("tessaly-tests");
const QString kKey = QStringLiteral("userpwd");

// A session bus of its own with gnome-keyring serving the secret store on it, its login keyring made
// and unlocked with a test password.
class PrivateKeyring {
public:
    bool start(QString* why) {
        for (const char* tool : {"dbus-daemon", "dbus-send", "gnome-keyring-daemon"})
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                *why = QString("%1 is not installed").arg(tool);
                return false;
            }
        QDir(dir_.path()).mkpath("run");
        QFile::setPermissions(dir_.filePath("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!bus_.waitForReadyRead(testsupport::machineTime(10000))) {
            *why = "dbus-daemon did not start: " + QString::fromLocal8Bit(bus_.readAllStandardError());
            return false;
        }
        address_ = QString::fromLocal8Bit(bus_.readLine()).trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        env.insert("XDG_DATA_HOME", dir_.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));
        env.insert("HOME", dir_.path());
        keyring_.setProcessEnvironment(env);
        keyring_.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
        if (!keyring_.waitForStarted(testsupport::machineTime(10000))) {
            *why = "gnome-keyring-daemon did not start";
            return false;
        }
        keyring_.write("test-password");
        keyring_.closeWriteChannel();
        const bool serving =
            testsupport::waitUntil([&] { return storeOnBus(); }, testsupport::machineTime(5000));
        if (!serving) {
            *why = "gnome-keyring-daemon did not serve the secret store: " +
                   QString::fromLocal8Bit(keyring_.readAllStandardError());
            return false;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toLocal8Bit());
        return true;
    }
    // The store goes away (the bus stays): from now on it refuses every write.
    void stopStore() {
        keyring_.terminate();
        if (!keyring_.waitForFinished(3000))
            keyring_.kill();
        keyring_.waitForFinished(3000);
    }
    ~PrivateKeyring() {
        for (QProcess* p : {&keyring_, &bus_}) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(3000);
        }
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    bool storeOnBus() {
        QProcess ask;
        ask.start("dbus-send", {"--bus=" + address_, "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                "string:org.freedesktop.secrets"});
        ask.waitForFinished(5000);
        return ask.readAllStandardOutput().contains("boolean true");
    }
    QTemporaryDir dir_;
    QProcess bus_, keyring_;
    QString address_;
};

// What the store itself holds for the key (nullopt: nothing).
std::optional<QString> inStore() {
    QKeychain::ReadPasswordJob job(kService);
    job.setAutoDelete(false);
    job.setKey(kKey);
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, [&] { done = true; });
    job.start();
    EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, testsupport::machineTime(10000)));
    return job.error() == QKeychain::NoError ? std::optional<QString>(job.textData()) : std::nullopt;
}

QByteArray fileText() {
    QFile file(plat::UserDefaults::standard().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SecretStore : public ::testing::Test {
protected:
    void TearDown() override {
        plat::UserDefaults::standard().useSecretStore(kService, {}); // back to the file alone
        plat::UserDefaults::standard().clearAll();
    }
};

TEST_F(SecretStore, ARealStoreTakesThePasswordTextAndWhatTheFileHeld) {
    plat::UserDefaults& defaults = plat::UserDefaults::standard();
    defaults.setValue("username", QString("demo"));
    defaults.setValue(kKey, QString("LEFT-IN-FILE=="));
    ASSERT_TRUE(fileText().contains("LEFT-IN-FILE=="));

    PrivateKeyring keyring;
    QString why;
    if (!keyring.start(&why))
        GTEST_SKIP() << "no secret store can run here: " << why.toStdString();

    ASSERT_TRUE(defaults.useSecretStore(kService, {kKey}));
    EXPECT_TRUE(defaults.usesSecretStore());
    // Readable at once, as before; moved out of the file once the store has it.
    EXPECT_EQ(defaults.stringValue(kKey), "LEFT-IN-FILE==");
    defaults.flushSecrets(10000);
    EXPECT_EQ(inStore(), QString("LEFT-IN-FILE=="));
    EXPECT_FALSE(fileText().contains("LEFT-IN-FILE=="));
    EXPECT_FALSE(fileText().contains(kKey.toUtf8()));
    EXPECT_EQ(defaults.stringValue("username"), "demo") << "other values stay in the file";

    defaults.setValue(kKey, QString("NEW=="));
    EXPECT_EQ(defaults.stringValue(kKey), "NEW==");
    defaults.flushSecrets(10000);
    EXPECT_EQ(inStore(), QString("NEW=="));
    EXPECT_FALSE(fileText().contains("NEW=="));

    // A later start reads it from the store.
    ASSERT_TRUE(defaults.useSecretStore(kService, {kKey}));
    EXPECT_EQ(defaults.stringValue(kKey), "NEW==");

    defaults.remove(kKey);
    EXPECT_FALSE(defaults.contains(kKey));
    defaults.flushSecrets(10000);
    EXPECT_EQ(inStore(), std::nullopt);

    // A login stores the password and a logout follows before the store has answered the write: the
    // removal is the last word.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        defaults.setValue(kKey, QString("IN-FLIGHT-%1==").arg(round));
        defaults.remove(kKey);
        EXPECT_FALSE(defaults.contains(kKey));
        defaults.flushSecrets(10000);
        EXPECT_EQ(inStore(), std::nullopt);
        EXPECT_FALSE(defaults.contains(kKey));
        EXPECT_FALSE(fileText().contains("IN-FLIGHT"));
    }
    // Written again after such a removal: the newest change wins.
    defaults.setValue(kKey, QString("FIRST=="));
    defaults.remove(kKey);
    defaults.setValue(kKey, QString("LATEST=="));
    defaults.flushSecrets(10000);
    EXPECT_EQ(inStore(), QString("LATEST=="));
    defaults.remove(kKey);
    defaults.flushSecrets(10000);
    EXPECT_EQ(inStore(), std::nullopt);

    // A store that refuses a write keeps the value in the file instead, unless it was removed meanwhile.
    keyring.stopStore();
    defaults.setValue(kKey, QString("REFUSED-KEPT=="));
    defaults.flushSecrets(10000);
    EXPECT_TRUE(fileText().contains("REFUSED-KEPT==")) << "a refused write is not lost";
    defaults.remove(kKey);
    defaults.setValue(kKey, QString("REFUSED-REMOVED=="));
    defaults.remove(kKey);
    defaults.flushSecrets(10000);
    EXPECT_FALSE(defaults.contains(kKey));
    EXPECT_FALSE(fileText().contains("REFUSED-REMOVED==")) << "a removed password does not come back";
}

TEST_F(SecretStore, WithoutAStoreThePasswordTextStaysInTheOwnerOnlyFile) {
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir noBus;
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", noBus.path().toLocal8Bit());
    plat::UserDefaults& defaults = plat::UserDefaults::standard();
    EXPECT_FALSE(defaults.useSecretStore(kService, {kKey}, 500));
    EXPECT_FALSE(defaults.usesSecretStore());
    defaults.setValue(kKey, QString("CIPHER=="));
    EXPECT_EQ(defaults.stringValue(kKey), "CIPHER==");
    EXPECT_TRUE(fileText().contains("CIPHER=="));
    const QFileDevice::Permissions rights = QFile::permissions(defaults.filePath());
    EXPECT_TRUE(rights.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(int(rights & 0x0077), 0) << "no rights for the group or others";
    if (!bus.isNull())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    if (!runtime.isNull())
        qputenv("XDG_RUNTIME_DIR", runtime);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace
