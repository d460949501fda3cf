// Tessaly worker client — the web plugin (libtessaly-web.so): the in-app browser's Qt WebEngine code, kept
// out of the executable so that a start without a web page never maps the web engine (~30 MiB, ~50 ms).
// Its implementations register themselves with TESSALY_PLUGIN_FACTORY (see the media plugin's notes).
#include "platform/foundation/FactoryPlugin.h"
#include "platform/foundation/PluginFactories.h"

#include <QObject>

class WebPlugin : public QObject, public plat::FactoryPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TessalyFactoryPlugin_iid)
    Q_INTERFACES(plat::FactoryPlugin)
public:
    void* create(const char* name) override { return plat::plugin::create(name); }
};

#include "WebPlugin.moc"
