// Tessaly worker client — the system's font configuration, loaded while the application starts.
#include "platform/foundation/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <future>
#include <mutex>

namespace plat {

namespace {

std::mutex& guard() {
    static std::mutex m;
    return m;
}

std::future<void>& loading() {
    static std::future<void> f;
    return f;
}

} // namespace

void startLoadingFontConfiguration() {
    const std::lock_guard<std::mutex> lock(guard());
    if (loading().valid())
        return;
    // fontconfig keeps the configuration it loads as the process's own; Qt's font database finds it loaded.
    loading() = std::async(std::launch::async, [] { FcInit(); });
}

void waitForFontConfiguration() {
    std::shared_future<void> pending;
    {
        const std::lock_guard<std::mutex> lock(guard());
        if (!loading().valid())
            return;
        pending = loading().share();
    }
    pending.wait();
}

} // namespace plat
