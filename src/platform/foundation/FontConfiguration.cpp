// Tessaly worker client — the system's font configuration, loaded while the application starts.
#include "platform/foundation/FontConfiguration.h"

#include <QCoreApplication>
#include <fontconfig/fontconfig.h>

#include <mutex>
#include <thread>

namespace plat {

namespace {

struct Loading {
    std::mutex mutex; // held while the thread is joined, so that every waiter returns after the load
    std::thread thread;
    bool started = false;

    ~Loading() {
        if (thread.joinable())
            thread.join();
    }
};

Loading& loading() {
    static Loading state;
    return state;
}

// Runs inside QCoreApplication's constructor, after its setlocale(LC_ALL, "").
void startLoading() {
    Loading& state = loading();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.started)
        return;
    state.started = true;
    // fontconfig keeps the configuration it loads as the process's own; Qt's font database finds it loaded.
    state.thread = std::thread([] { FcInit(); });
    // The thread ends before the application object goes, even in a run that never drew text.
    qAddPostRoutine(waitForFontConfiguration);
}

} // namespace

void loadFontConfigurationWhileApplicationStarts() {
    // Qt calls its start-up routines from the application object's constructor once the object's core (the
    // locale among it) is set up, or at once when the object already exists.
    qAddPreRoutine(startLoading);
}

void waitForFontConfiguration() {
    Loading& state = loading();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.thread.joinable())
        state.thread.join();
}

} // namespace plat
