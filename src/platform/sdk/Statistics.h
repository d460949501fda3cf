// Tessaly worker client — the usage-statistics service stand-in (records its settings and its start).
#pragma once

#include <QString>

namespace plat {

// The statistics service's default object. Settings are taken before start(); nothing is sent anywhere.
class Statistics {
public:
    static Statistics& defaultStatistics();

    void setAppVersion(const QString& version);
    void setMonitorStrategy(int strategy);
    void setLogSendWifiOnly(bool wifiOnly);
    void startWithAppKey(const QString& appKey);

    QString appVersion() const { return appVersion_; }
    int monitorStrategy() const { return monitorStrategy_; }
    bool logSendWifiOnly() const { return wifiOnly_; }
    QString appKey() const { return appKey_; }
    bool isStarted() const { return started_; }

    // Tests: back to the unstarted state.
    void reset();

private:
    Statistics() = default;
    QString appVersion_;
    int monitorStrategy_ = 0;
    bool wifiOnly_ = false;
    QString appKey_;
    bool started_ = false;
};

} // namespace plat
