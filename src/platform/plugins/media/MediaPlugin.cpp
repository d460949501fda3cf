// Tessaly worker client — the media plugin (libtessaly-media.so): the client's Qt Multimedia code, kept out
// of the executable so that a start without the camera never maps Qt Multimedia.
//
// Adding another Qt Multimedia implementation:
//  1. declare its interface in src/platform/media as a plain abstract class (no Qt Multimedia types in it)
//     with `static constexpr char kFactoryName[] = "..."`, as CameraSession.h does;
//  2. put the implementation's .h/.cpp into this folder (every .cpp here is built into the plugin) and
//     register it at the end of its .cpp with TESSALY_PLUGIN_FACTORY(plat::TheInterface, TheImplementation);
//  3. callers make one with plat::createMedia<plat::TheInterface>() and handle a null result (no plugin).
// The plugin links only Qt; what it uses of the client's own libraries is resolved from the executable, which
// exports just that (cmake/plugin-exports.list: add what a new implementation uses).
#include "platform/foundation/FactoryPlugin.h"
#include "platform/foundation/PluginFactories.h"

#include <QObject>

class MediaPlugin : public QObject, public plat::FactoryPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TessalyFactoryPlugin_iid)
    Q_INTERFACES(plat::FactoryPlugin)
public:
    void* create(const char* name) override { return plat::plugin::create(name); }
};

#include "MediaPlugin.moc"
