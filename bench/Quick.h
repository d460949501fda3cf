// Tessaly benchmarks — the quick setting: with TESSALY_BENCH_QUICK=1 in the environment a benchmark runs once
// with its smallest setting (fewest pairs, shortest runs and idle periods). The test suite runs every
// benchmark so, to see that each still starts, finds what it needs and finishes; its figures then mean
// nothing.
#pragma once

#include <QtGlobal>

namespace benchquick {

inline bool on() {
    static const bool quick = qEnvironmentVariableIntValue("TESSALY_BENCH_QUICK") != 0;
    return quick;
}

// Google Benchmark's minimum time of a run, in seconds.
inline double minTime(double seconds) {
    return on() ? 0.001 : seconds;
}

// A count (pairs, repetitions, seconds of idling): `normal`, or `quick` in the quick setting.
template <class T> T count(T normal, T quick) {
    return on() ? quick : normal;
}

} // namespace benchquick
