// Tessaly worker client — the usage-statistics service stand-in (records its settings and its start).
#include "platform/sdk/Statistics.h"

#include "platform/sdk/SdkJournal.h"

namespace plat {

// Keeps the settings given to the shared statistics object and records each setting, and the
// start, in the SDK journal under "statistics"; nothing is sent anywhere. defaultStatistics()
// hands out a function-local static built on first use, reached this way because the constructor
// is private. reset() assigns a fresh default object to it, so isStarted() reads false again and
// every setting returns to its default.
Statistics& Statistics::defaultStatistics() {
    static Statistics instance;
    return instance;
}

void Statistics::setAppVersion(const QString& version) {
    appVersion_ = version;
    sdk::Journal::record("statistics", "setAppVersion", {{"version", version}});
}

void Statistics::setMonitorStrategy(int strategy) {
    monitorStrategy_ = strategy;
    sdk::Journal::record("statistics", "setMonitorStrategy", {{"strategy", strategy}});
}

void Statistics::setLogSendWifiOnly(bool wifiOnly) {
    wifiOnly_ = wifiOnly;
    sdk::Journal::record("statistics", "setLogSendWifiOnly", {{"wifiOnly", wifiOnly}});
}

void Statistics::startWithAppKey(const QString& appKey) {
    appKey_ = appKey;
    started_ = true;
    sdk::Journal::record("statistics", "start", {{"appKey", appKey}});
}

void Statistics::reset() {
    *this = Statistics();
}

} // namespace plat
