// Tessaly worker client — loads the client's plugins on first use.
#include "platform/foundation/PluginLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QPluginLoader>

Q_LOGGING_CATEGORY(lcPlugins, "tessaly.platform.plugins")

namespace plat {
namespace {

// One lookup's result. A null factories value marks a failure, and error then holds the reason.
struct Loaded {
    FactoryPlugin* factories = nullptr;
    QString error;
};

// Failures are cached too, so later load() calls never search the disk again, and the
// missing-plugin handler runs once per name.
QHash<QString, Loaded>& loaded() {
    static QHash<QString, Loaded> table;
    return table;
}

QStringList& extraFolders() {
    static QStringList paths; // after the executable's folder
    return paths;
}

// Guards the tables above: the code reader and the cipher may be asked for first off the main thread (a
// decoding thread, the sandbox's server threads).
QMutex& tablesMutex() {
    static QMutex mutex;
    return mutex;
}

PluginLoader::MissingPluginHandler& missingPluginHandler() {
    static PluginLoader::MissingPluginHandler handler = nullptr;
    return handler;
}

// True until resetForTesting() turns it off.
bool& searchExecutableFolder() {
    static bool search = true;
    return search;
}

// Tries "lib<name>.so" in the executable's folder (only once an application object exists to
// report that folder), then in each added folder in order. The first root object that is a
// FactoryPlugin wins. Every failure is kept, so two broken copies give "a; b", and with no file
// found anywhere the reason lists the folders searched.
Loaded tryLoad(const QString& name) {
    const QString file = QStringLiteral("lib%1.so").arg(name);
    QStringList folders;
    if (QCoreApplication::instance() && searchExecutableFolder())
        folders << QCoreApplication::applicationDirPath();
    folders << extraFolders();
    QStringList reasons;
    for (const QString& folder : std::as_const(folders)) {
        const QString path = QDir(folder).filePath(file);
        if (!QFileInfo::exists(path))
            continue;
        QPluginLoader loader(path);
        // The loader object goes out of scope, but its destructor does not unload the library, so
        // the root object stays valid.
        QObject* root = loader.instance();
        if (auto* factories = qobject_cast<FactoryPlugin*>(root))
            return {factories, {}};
        reasons << (root ? path + QStringLiteral(": not a client plugin") : loader.errorString());
    }
    if (reasons.isEmpty())
        reasons << file + QStringLiteral(" not found in ") + folders.join(QStringLiteral(", "));
    return {nullptr, reasons.join(QStringLiteral("; "))};
}

} // namespace

FactoryPlugin* PluginLoader::load(const QString& name, QString* error) {
    QMutexLocker locker(&tablesMutex());
    auto it = loaded().find(name);
    const bool firstLookup = it == loaded().end();
    if (firstLookup) {
        // tryLoad runs under the lock, so two threads asking for the same name at once map it only
        // once.
        it = loaded().insert(name, tryLoad(name));
        if (!it->factories)
            qCWarning(lcPlugins).noquote() << "plugin" << name << "unavailable:" << it->error;
    }
    // Copied so that nothing in the table is touched after unlocking. The error and the handler
    // call come after the unlock, so a handler may call back into the loader without deadlocking
    // on this non-recursive mutex.
    const Loaded found = *it;
    const MissingPluginHandler handler = missingPluginHandler();
    locker.unlock();
    if (error)
        *error = found.error;
    if (firstLookup && !found.factories && handler)
        handler(name, found.error);
    return found.factories;
}

void PluginLoader::setMissingPluginHandler(MissingPluginHandler handler) {
    const QMutexLocker locker(&tablesMutex());
    missingPluginHandler() = handler;
}

void PluginLoader::addSearchPath(const QString& folder) {
    const QMutexLocker locker(&tablesMutex());
    // Duplicates are ignored. A folder added later does not change a lookup that is already
    // cached.
    if (!extraFolders().contains(folder))
        extraFolders() << folder;
}

QStringList PluginLoader::searchPaths() {
    const QMutexLocker locker(&tablesMutex());
    return extraFolders();
}

void PluginLoader::resetForTesting(const QStringList& folders) {
    const QMutexLocker locker(&tablesMutex());
    // Clearing the cache makes every name be searched again, in `folders` only.
    loaded().clear();
    extraFolders() = folders;
    searchExecutableFolder() = false;
}

// Never triggers a load. It is false both for a name never looked up and for a cached failure.
bool PluginLoader::isLoaded(const QString& name) {
    const QMutexLocker locker(&tablesMutex());
    auto it = loaded().constFind(name);
    return it != loaded().constEnd() && it->factories;
}

} // namespace plat
