// Tessaly worker client — the desktop's secret store (Secret Service over D-Bus, through QtKeychain in the
// secrets plugin) for the few user-defaults values that stand for a password.
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace plat {

class SecretBackend;

// Values are read once, at the start (waiting for the store, before any window shows), and kept in
// memory; writes and removals go to the store in the background. Used through UserDefaults.
class SecretStore : public QObject {
    Q_OBJECT
public:
    SecretStore();
    ~SecretStore() override;

    // Opens the store of `service` and reads `keys` from it, waiting at most `timeoutMs`. False (nothing
    // read) when no session bus is set or no store answers in time.
    bool open(const QString& service, const QStringList& keys, int timeoutMs);
    bool isOpen() const { return open_; }
    bool holds(const QString& key) const { return open_ && keys_.contains(key); }

    // The value read at the start or written since (nullopt when the store has none).
    std::optional<QString> value(const QString& key) const;
    // Stores `value` in the background; `done` is told (from the event loop) whether the store took it.
    void write(const QString& key, const QString& value, std::function<void(bool stored)> done);
    // Forgets `key` at once; the store is told after any write of it still on its way, so nothing
    // written before brings the value back.
    void remove(const QString& key);
    // A removal is held back until the writes of `key` on their way are answered.
    bool isRemovalWaiting(const QString& key) const;
    // Waits (running the event loop) until every write and removal has been answered, at most `timeoutMs`.
    bool waitForPending(int timeoutMs);

private:
    void startRemoval(const QString& key);

    QString service_;
    QStringList keys_;
    QHash<QString, QString> values_;
    bool open_ = false;
    int pending_ = 0;
    QHash<QString, int> writing_;            // writes on their way, by key
    QSet<QString> removeAfterWrites_;        // removed while written: removed again once those writes land
    std::unique_ptr<SecretBackend> backend_; // from the secrets plugin, loaded when a store is first asked
};

} // namespace plat
