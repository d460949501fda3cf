// Tessaly worker client — the user-defaults store: a few values kept across runs in a settings file
// readable and writable by its owner only.
#pragma once

#include <QString>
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

    // Tests: drops every value (the file included).
    void clearAll();

private:
    UserDefaults();
    struct Impl;
    Impl* d;
};

} // namespace plat
