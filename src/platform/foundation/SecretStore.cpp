// Tessaly worker client — the desktop's secret store, through the secrets plugin (QtKeychain).
#include "platform/foundation/SecretStore.h"
#include "platform/foundation/PluginLoader.h"
#include "platform/foundation/SecretBackend.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>
#include <memory>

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

SecretStore::SecretStore() = default;

SecretStore::~SecretStore() = default;

bool SecretStore::open(const QString& service, const QStringList& keys, int timeoutMs) {
    open_ = false;
    values_.clear();
    service_ = service;
    keys_ = keys;
    if (!sessionBusSet()) {
        qCInfo(lcSecrets) << "no session bus: no secret store";
        return false;
    }
    if (!backend_) {
        QString error;
        backend_ = PluginLoader::create<SecretBackend>(QStringLiteral("tessaly-secrets"), &error);
        if (!backend_) {
            qCInfo(lcSecrets) << "no secret store:" << error;
            return false;
        }
    }
    int answered = 0;
    bool reachable = true;
    // Jobs outlive a time-out (they are children of this store); their late answers count nowhere.
    auto waiting = std::make_shared<bool>(true);
    for (const QString& key : keys) {
        backend_->read(service, key, this,
                       [this, key, waiting, &answered, &reachable](
                           SecretBackend::Outcome outcome, const QString& value, const QString& error) {
                           if (!*waiting)
                               return;
                           ++answered;
                           if (outcome == SecretBackend::Outcome::Done)
                               values_.insert(key, value);
                           else if (outcome == SecretBackend::Outcome::Failed) {
                               qCInfo(lcSecrets) << "secret store refused a read:" << error;
                               reachable = false;
                           }
                       });
    }
    const bool inTime = waitFor([&] { return answered == keys.size(); }, timeoutMs);
    *waiting = false;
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
    if (!backend_) {
        if (done)
            QTimer::singleShot(0, this, [done] { done(false); });
        return;
    }
    // The newest change wins: a removal still waiting for earlier writes is superseded by this one.
    removeAfterWrites_.remove(key);
    ++pending_;
    ++writing_[key];
    backend_->write(service_, key, value, this,
                    [this, key, done = std::move(done)](SecretBackend::Outcome outcome, const QString&,
                                                        const QString& error) {
                        --pending_;
                        const bool stored = outcome == SecretBackend::Outcome::Done;
                        if (!stored)
                            qCWarning(lcSecrets) << "secret store refused a write:" << error;
                        if (--writing_[key] == 0) {
                            writing_.remove(key);
                            // Removed while this write was on its way: the removal goes after it, so it
                            // is the last word.
                            if (removeAfterWrites_.remove(key))
                                startRemoval(key);
                        }
                        if (done)
                            done(stored);
                    });
}

void SecretStore::remove(const QString& key) {
    values_.remove(key);
    if (!backend_)
        return;
    if (writing_.value(key) > 0) {
        // A write still on its way could land after a removal sent now and bring the value back.
        removeAfterWrites_.insert(key);
        return;
    }
    startRemoval(key);
}

void SecretStore::startRemoval(const QString& key) {
    ++pending_;
    backend_->remove(service_, key, this,
                     [this](SecretBackend::Outcome, const QString&, const QString&) { --pending_; });
}

bool SecretStore::isRemovalWaiting(const QString& key) const {
    return removeAfterWrites_.contains(key);
}

bool SecretStore::waitForPending(int timeoutMs) {
    return waitFor([this] { return pending_ == 0; }, timeoutMs);
}

} // namespace plat
