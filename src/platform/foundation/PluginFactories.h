// Tessaly worker client — the factory table inside a plugin (included by plugin sources only).
#pragma once

#include <QByteArray>
#include <QHash>

namespace plat::plugin {

using Factory = void* (*)();

// This plugin's factories by name. Plugins are built with hidden symbols, so each has its own table.
inline QHash<QByteArray, Factory>& factories() {
    static QHash<QByteArray, Factory> table;
    return table;
}

struct Registrar {
    Registrar(const char* name, Factory factory) { factories().insert(name, factory); }
};

inline void* create(const char* name) {
    const Factory factory = factories().value(name);
    return factory ? factory() : nullptr;
}

} // namespace plat::plugin

// In the implementation's .cpp inside the plugin: makes `Implementation` the plugin's `Interface`.
#define TESSALY_PLUGIN_FACTORY(Interface, Implementation)                                                    \
    static const ::plat::plugin::Registrar tessalyFactory_##Implementation(                                  \
        Interface::kFactoryName, []() -> void* { return static_cast<Interface*>(new Implementation); });
