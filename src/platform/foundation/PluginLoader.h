// Tessaly worker client — loads the client's plugins (shared libraries next to the executable) on first use.
#pragma once

#include "platform/foundation/FactoryPlugin.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace plat {

// Heavy engines (the web engine, the camera, the code reader, the password cipher) live in plugins so that a
// start that never uses them never maps them. A plugin is loaded by its name ("tessaly-web" is
// libtessaly-web.so) from the executable's folder or a folder added with addSearchPath; it stays loaded until
// the process ends.
class PluginLoader {
public:
    // The plugin's factories, or null when it is missing or broken (the reason in *error, and logged).
    static FactoryPlugin* load(const QString& name, QString* error = nullptr);
    // A new object of `Interface` from the plugin, or null (with the reason in *error).
    template <class Interface>
    static std::unique_ptr<Interface> create(const QString& plugin, QString* error = nullptr) {
        FactoryPlugin* factories = load(plugin, error);
        if (!factories)
            return nullptr;
        auto* made = static_cast<Interface*>(factories->create(Interface::kFactoryName));
        if (!made && error)
            *error = plugin + QStringLiteral(" has no ") + QLatin1String(Interface::kFactoryName);
        return std::unique_ptr<Interface>(made);
    }
    // Where to look after the executable's folder (tests and benchmarks run from elsewhere in the build).
    static void addSearchPath(const QString& folder);
    // Called, after the log line and outside the loader's lock, the first time a plugin cannot be had (its
    // name, the reason). A program that must not go on without its plugins ends there: a benchmark that went
    // on would measure screens the client never shows (without their drawings). None by default: the client
    // says what it cannot do and goes on.
    using MissingPluginHandler = void (*)(const QString& name, const QString& error);
    static void setMissingPluginHandler(MissingPluginHandler handler);
    static QStringList searchPaths();
    static bool isLoaded(const QString& name);
    // Tests: forget what was looked up and search only `folders` from now on (a plugin already mapped stays
    // mapped, but is found again only through these folders).
    static void resetForTesting(const QStringList& folders);
};

} // namespace plat
