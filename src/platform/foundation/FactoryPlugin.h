// Tessaly worker client — what a plugin of the client offers: new objects of the interfaces it implements,
// asked for by each interface's factory name.
#pragma once

#include <QtPlugin>

namespace plat {

// The root object of every client plugin implements this. An interface offered through a plugin is a plain
// abstract class with `static constexpr char kFactoryName[]`; the caller owns what create() returns.
class FactoryPlugin {
public:
    virtual ~FactoryPlugin() = default;
    // A new object registered under `name` (cast to its interface), or null when this plugin has none.
    virtual void* create(const char* name) = 0;
};

} // namespace plat

#define TessalyFactoryPlugin_iid "org.tessaly.FactoryPlugin/1"
Q_DECLARE_INTERFACE(plat::FactoryPlugin, TessalyFactoryPlugin_iid)
