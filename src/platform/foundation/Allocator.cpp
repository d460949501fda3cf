// Tessaly worker client — how the process's memory allocator treats freed memory.
#include "platform/foundation/Allocator.h"

#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

Q_LOGGING_CATEGORY(lcAllocator, "tessaly.platform.allocator")

namespace plat {

namespace {

// The process's threads, from the kernel's own count (/proc/self/stat, the 20th field); 0 when unknown.
long threadCount() {
    std::FILE* stat = std::fopen("/proc/self/stat", "r");
    if (!stat)
        return 0;
    char text[1024];
    const size_t n = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[n] = '\0';
    // The command name (2nd field) is in parentheses and may hold spaces: count from its closing one.
    const char* p = nullptr;
    for (const char* c = text; *c; ++c)
        if (*c == ')')
            p = c;
    if (!p)
        return 0;
    // Fields 3 to 19 follow; the 20th is the number of threads.
    for (int field = 2; field < 20 && p; ++field)
        p = std::strchr(p + 1, ' ');
    return p ? std::strtol(p + 1, nullptr, 10) : 0;
}

} // namespace

bool keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    const long threads = threadCount();
    if (threads != 1) {
        qCWarning(lcAllocator) << "allocator left as it is:" << threads << "threads running";
        return false;
    }
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    return true;
#else
    return false;
#endif
}

} // namespace plat
