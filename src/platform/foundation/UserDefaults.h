// Tessaly worker client — the user-defaults store: a few values kept across runs in a settings file
// readable and writable by its owner only; values that stand for a password go to the desktop's secret
// store instead, where one answers.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace plat {

class UserDefaults {
public:
    // The process-wide store (file: <config dir>/tessaly/userdefaults.ini, mode 0600).
    static UserDefaults& standard();

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    QString stringValue(const QString& key) const; // null QString when absent
    bool boolValue(const QString& key) const;      // false when absent
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Writes pending changes to the file now (setValue already schedules that).
    void synchronize();

    QString filePath() const;

    // Keeps the values of `keys` in the desktop's secret store (Secret Service over D-Bus, under
    // `service`) instead of the file, where a store answers within `timeoutMs`; a value of these keys
    // found in the file is moved into the store. Reads them first, so call it before any window shows.
    // Without a store they stay in the file. True when the store answered.
    bool useSecretStore(const QString& service, const QStringList& keys, int timeoutMs = 3000);
    bool usesSecretStore() const;
    // Waits until the secret store has taken every change (at the end of the run), at most `timeoutMs`.
    void flushSecrets(int timeoutMs = 2000);

    // Tests: drops every value (the file included).
    void clearAll();

private:
    UserDefaults();
    void storeSecret(const QString& key, const QString& value);
    struct Impl;
    Impl* d;
};

} // namespace plat
