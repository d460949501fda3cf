// Tessaly worker client — the user-defaults store on QSettings, its file readable by its owner only.
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "platform/foundation/SecretStore.h"

namespace plat {

struct UserDefaults::Impl {
    QString path;
    QSettings* settings = nullptr;
    SecretStore secrets;
    QStringList secretKeys; // held by the store when it answered
};

namespace {
void restrictToOwner(const QString& path) {
    if (QFile::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Whether writing `value` would leave the stored entry as it is. Values read back from the file are
// texts, so plain values compare by their text; anything else only when the types match.
bool sameStoredValue(const QVariant& stored, const QVariant& value) {
    if (!stored.isValid() || !value.isValid())
        return false;
    if (stored.metaType() == value.metaType())
        return stored == value;
    const auto plain = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::QString:
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
        }
    };
    return plain(stored) && plain(value) && stored.toString() == value.toString();
}
} // namespace

UserDefaults::UserDefaults() : d(new Impl) {
    const QString dir =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("tessaly");
    QDir().mkpath(dir);
    d->path = QDir(dir).filePath("userdefaults.ini");
    // Create the file with owner-only rights before QSettings writes anything into it.
    if (!QFile::exists(d->path)) {
        QFile f(d->path);
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }
    restrictToOwner(d->path);
    d->settings = new QSettings(d->path, QSettings::IniFormat);
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults instance;
    return instance;
}

QVariant UserDefaults::value(const QString& key, const QVariant& fallback) const {
    if (d->secrets.holds(key)) {
        const auto secret = d->secrets.value(key);
        return secret ? QVariant(*secret) : d->settings->value(key, fallback);
    }
    return d->settings->value(key, fallback);
}

QString UserDefaults::stringValue(const QString& key) const {
    return contains(key) ? value(key).toString() : QString();
}

bool UserDefaults::boolValue(const QString& key) const {
    return d->settings->value(key, false).toBool();
}

bool UserDefaults::contains(const QString& key) const {
    return (d->secrets.holds(key) && d->secrets.value(key)) || d->settings->contains(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    if (d->secrets.holds(key)) {
        if (d->secrets.value(key) == value.toString() && !d->settings->contains(key))
            return;
        storeSecret(key, value.toString());
        return;
    }

    // Rewriting an unchanged entry would still replace (and flush) the whole file.
    if (d->settings->contains(key) && sameStoredValue(d->settings->value(key), value))
        return;
    d->settings->setValue(key, value);
    synchronize();
}

void UserDefaults::remove(const QString& key) {
    if (d->secrets.holds(key))
        d->secrets.remove(key);
    d->settings->remove(key);
    synchronize();
}

void UserDefaults::synchronize() {
    d->settings->sync();
    // QSettings replaces the file on sync; the new file must keep owner-only rights.
    restrictToOwner(d->path);
}

void UserDefaults::storeSecret(const QString& key, const QString& value) {
    // In memory at once (readers see it now); the file keeps it only if the store refuses it.
    Impl* impl = d;
    d->secrets.write(key, value, [impl, key, value](bool stored) {
        if (stored) {
            if (!impl->settings->contains(key))
                return;
            impl->settings->remove(key);
        } else {
            // A value removed or replaced meanwhile is not brought back by its refused write.
            if (impl->secrets.value(key) != value)
                return;
            impl->settings->setValue(key, value);
        }
        impl->settings->sync();
        restrictToOwner(impl->path);
    });
}

bool UserDefaults::useSecretStore(const QString& service, const QStringList& keys, int timeoutMs) {
    d->secretKeys = keys;
    if (!d->secrets.open(service, keys, timeoutMs))
        return false;
    // Values left in the file (by an earlier run without a store, or a refused write) move to the store.
    for (const QString& key : keys)
        if (d->settings->contains(key))
            storeSecret(key, d->settings->value(key).toString());
    return true;
}

bool UserDefaults::usesSecretStore() const {
    return d->secrets.isOpen();
}

void UserDefaults::flushSecrets(int timeoutMs) {
    if (d->secrets.isOpen())
        d->secrets.waitForPending(timeoutMs);
}

QString UserDefaults::filePath() const {
    return d->path;
}

void UserDefaults::clearAll() {
    for (const QString& key : std::as_const(d->secretKeys))
        if (d->secrets.holds(key) && d->secrets.value(key))
            d->secrets.remove(key);
    d->settings->clear();
    synchronize();
}

} // namespace plat
