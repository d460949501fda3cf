// Tessaly worker client — the map service's manager stand-in: started once with its access key.
#include "platform/sdk/MapManager.h"

#include "platform/sdk/SdkJournal.h"

#include <QTimer>
#include <memory>

namespace plat {
namespace {
// Process-wide and never set back to false, not even when a manager is destroyed.
bool g_started = false;
}

bool MapManager::start(const QString& accessKey, MapGeneralDelegate* delegate) {
    accessKey_ = accessKey;
    sdk::Journal::record("map", "start", {{"accessKey", accessKey}});
    // An empty key does not start the manager, but it is still stored and journaled.
    started_ = !accessKey.isEmpty();
    // Sticky: a failed start never clears a success from any manager.
    g_started = g_started || started_;
    if (delegate) {
        // The delegate hears 0 for a start and -1 for a refused key, in both callbacks.
        const int state = started_ ? 0 : -1;
        // A weak pointer to alive_, which dies with the manager. A callback queued before that
        // destruction is then skipped.
        std::weak_ptr<bool> alive = alive_;
        // A timeout of 0 defers the calls to the next pass of the event loop, after start() has
        // returned.
        QTimer::singleShot(0, [alive, delegate, state] {
            if (alive.expired())
                return;
            delegate->onGetNetworkState(state);
            delegate->onGetPermissionState(state);
        });
    }
    return started_;
}

bool MapManager::serviceStarted() {
    return g_started;
}

MapManager::~MapManager() = default;

} // namespace plat
