// Tessaly worker client — the system's font configuration, read on a thread of its own while the
// application starts.
#include "platform/foundation/FontConfiguration.h"

#include <fontconfig/fontconfig.h>
#include <thread>

namespace plat {
namespace {

struct Loader {
    std::thread thread;
    // A process that ends before its first font look-up still lets the read finish.
    ~Loader() {
        if (thread.joinable())
            thread.join();
    }
};

Loader& loader() {
    static Loader instance;
    return instance;
}

} // namespace

void startLoadingFontConfiguration() {
    Loader& l = loader();
    if (!l.thread.joinable())
        // The font database calls this again; it then finds the configuration already current.
        l.thread = std::thread([] { FcInit(); });
}

void waitForFontConfiguration() {
    Loader& l = loader();
    if (l.thread.joinable())
        l.thread.join();
}

} // namespace plat
