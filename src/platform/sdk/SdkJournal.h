// Tessaly worker client — the record of every call made into the outside-service stand-ins.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace plat::sdk {

// One call into a stand-in: which service ("statistics", "map", "wechat", "weibo", "qq", "push",
// "notifications"), what was asked ("start", "registerApp"...) and with what.
struct SdkCall {
    QString service;
    QString call;
    QVariantMap args;

    // "service.call", the form tests compare start-up orders in.
    QString name() const { return service + '.' + call; }
};

// The process-wide journal, oldest call first. Main thread only.
class Journal {
public:
    static void record(const QString& service, const QString& call, const QVariantMap& args = {});
    static QList<SdkCall> calls();
    static QList<SdkCall> calls(const QString& service);
    // The names ("service.call") of every recorded call, in order.
    static QStringList names();
    static void clear();
};

} // namespace plat::sdk
