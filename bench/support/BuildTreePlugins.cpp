// Tessaly benchmarks — every benchmark program (and the start-up probe) finds the client's plugins where the
// build puts them, next to the client rather than next to the benchmarks, and stops with an error when one
// it asks for cannot be had: a screen measured without its drawings (the map's pins, the lists' pictures)
// would give figures of a screen the client never shows.
#include "platform/foundation/PluginLoader.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void stopWithoutPlugin(const QString& name, const QString& error) {
    std::fprintf(stderr, "stopped: the plugin %s is needed and cannot be had: %s\n", qPrintable(name),
                 qPrintable(error));
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(3);
}

// Set before main(), so that no benchmark can look for a plugin before it is.
[[maybe_unused]] const bool kUsingBuildTreePlugins = [] {
    plat::PluginLoader::addSearchPath(QStringLiteral(TESSALY_PLUGIN_DIR));
    plat::PluginLoader::setMissingPluginHandler(stopWithoutPlugin);
    return true;
}();

} // namespace
