// Tessaly worker client — the desktop's secret store through QtKeychain.
#include "platform/foundation/SecretStore.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecrets, "tessaly.platform.secrets")

namespace plat {

namespace {
// Whether a session bus is there to ask. Without one, asking would start a bus of its own (D-Bus
// autolaunch) that holds no store.
bool sessionBusSet() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(QDir(runtime).filePath("bus")).exists();
}

// Runs the event loop until `done` is true or `timeoutMs` passed.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    deadline.start(timeoutMs);
    poll.start(5);
    if (!done())
        loop.exec();
    return done();
}
} // namespace

bool SecretStore::open(const QString& service, const QStringList& keys, int timeoutMs) {
    open_ = false;
    values_.clear();
    service_ = service;
    keys_ = keys;
    if (!sessionBusSet()) {
        qCInfo(lcSecrets) << "no session bus: no secret store";
        return false;
    }
    int answered = 0;
    bool reachable = true;
    for (const QString& key : keys) {
        auto* job = new QKeychain::ReadPasswordJob(service, this);
        job->setKey(key);
        connect(job, &QKeychain::Job::finished, this, [this, key, &answered, &reachable](QKeychain::Job* j) {
            ++answered;
            auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
            if (read->error() == QKeychain::NoError)
                values_.insert(key, read->textData());
            else if (read->error() != QKeychain::EntryNotFound) {
                qCInfo(lcSecrets) << "secret store refused a read:" << read->errorString();
                reachable = false;
            }
        });
        job->start();
    }
    // The jobs outlive a time-out (they are children of this store); their late answers count nowhere.
    const bool inTime = waitFor([&] { return answered == keys.size(); }, timeoutMs);
    for (auto* job : findChildren<QKeychain::ReadPasswordJob*>())
        disconnect(job, nullptr, this, nullptr);
    if (!inTime)
        qCInfo(lcSecrets) << "secret store did not answer in" << timeoutMs << "ms";
    open_ = inTime && reachable;
    if (!open_)
        values_.clear();
    return open_;
}

std::optional<QString> SecretStore::value(const QString& key) const {
    const auto it = values_.constFind(key);
    return it == values_.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void SecretStore::write(const QString& key, const QString& value, std::function<void(bool stored)> done) {
    values_.insert(key, value);
    // The newest change wins: a removal still waiting for earlier writes is superseded by this one.
    removeAfterWrites_.remove(key);
    auto* job = new QKeychain::WritePasswordJob(service_, this);
    job->setKey(key);
    job->setTextData(value);
    ++pending_;
    ++writing_[key];
    connect(job, &QKeychain::Job::finished, this, [this, key, done = std::move(done)](QKeychain::Job* j) {
        --pending_;
        const bool stored = j->error() == QKeychain::NoError;
        if (!stored)
            qCWarning(lcSecrets) << "secret store refused a write:" << j->errorString();
        if (--writing_[key] == 0) {
            writing_.remove(key);
            // Removed while this write was on its way: the removal goes after it, so it is the last word.
            if (removeAfterWrites_.remove(key))
                startRemoval(key);
        }
        if (done)
            done(stored);
    });
    job->start();
}

void SecretStore::remove(const QString& key) {
    values_.remove(key);
    if (writing_.value(key) > 0) {
        // A write still on its way could land after a removal sent now and bring the value back.
        removeAfterWrites_.insert(key);
        return;
    }
    startRemoval(key);
}

void SecretStore::startRemoval(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(service_, this);
    job->setKey(key);
    ++pending_;
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job*) { --pending_; });
    job->start();
}

bool SecretStore::isRemovalWaiting(const QString& key) const {
    return removeAfterWrites_.contains(key);
}

bool SecretStore::waitForPending(int timeoutMs) {
    return waitFor([this] { return pending_ == 0; }, timeoutMs);
}

} // namespace plat
