// Tessaly worker client — the media plugin: everything built on Qt Multimedia, loaded on first use.
#pragma once

#include "platform/foundation/PluginLoader.h"

namespace plat {

inline constexpr char kMediaPluginName[] = "tessaly-media";

// A new object of a media interface (CameraSession, ...), or null when the media plugin is missing or broken
// (the reason in *error).
template <class Interface> std::unique_ptr<Interface> createMedia(QString* error = nullptr) {
    return PluginLoader::create<Interface>(QString::fromLatin1(kMediaPluginName), error);
}

} // namespace plat
