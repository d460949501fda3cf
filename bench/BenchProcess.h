// Tessaly benchmark — what a benchmark reads of its own process: resident memory and CPU time.
#pragma once

#include <QByteArray>
#include <QFile>

#include <ctime>

namespace benchprocess {

// Resident memory of this process in KiB (VmRSS).
inline long residentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

inline double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace benchprocess
