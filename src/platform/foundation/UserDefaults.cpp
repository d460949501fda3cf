// Tessaly worker client — the user-defaults store on QSettings, its file readable by its owner only.
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace plat {

struct UserDefaults::Impl {
    QString path;
    QSettings* settings = nullptr;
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
    return d->settings->value(key, fallback);
}

QString UserDefaults::stringValue(const QString& key) const {
    return d->settings->contains(key) ? d->settings->value(key).toString() : QString();
}

bool UserDefaults::boolValue(const QString& key) const {
    return d->settings->value(key, false).toBool();
}

bool UserDefaults::contains(const QString& key) const {
    return d->settings->contains(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    // Rewriting an unchanged entry would still replace (and flush) the whole file.
    if (d->settings->contains(key) && sameStoredValue(d->settings->value(key), value))
        return;
    d->settings->setValue(key, value);
    synchronize();
}

void UserDefaults::remove(const QString& key) {
    d->settings->remove(key);
    synchronize();
}

void UserDefaults::synchronize() {
    d->settings->sync();
    // QSettings replaces the file on sync; the new file must keep owner-only rights.
    restrictToOwner(d->path);
}

QString UserDefaults::filePath() const {
    return d->path;
}

void UserDefaults::clearAll() {
    d->settings->clear();
    synchronize();
}

} // namespace plat
