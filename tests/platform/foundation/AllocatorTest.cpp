// Tessaly tests — the allocator's settings are changed only while the process runs one thread: glibc's mallopt
// may not run beside another thread, so a call made too late changes nothing and says so.
#include "platform/foundation/Allocator.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

TEST(Allocator, LeavesTheAllocatorAsItIsWhileAnotherThreadRuns) {
    std::mutex mutex;
    std::condition_variable cv;
    bool running = false;
    bool done = false;
    std::thread other([&] {
        std::unique_lock<std::mutex> lock(mutex);
        running = true;
        cv.notify_all();
        cv.wait(lock, [&] { return done; });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return running; });
    }
    EXPECT_FALSE(plat::keepFreedMemoryForReuse());
    {
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    cv.notify_all();
    other.join();
}
