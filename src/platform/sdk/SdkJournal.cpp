// Tessaly worker client — the record of every call made into the outside-service stand-ins.
#include "platform/sdk/SdkJournal.h"

#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcSdk, "tessaly.sdk", QtInfoMsg)

namespace plat::sdk {
namespace {

QList<SdkCall>& journal() {
    static QList<SdkCall> calls;
    return calls;
}

} // namespace

void Journal::record(const QString& service, const QString& call, const QVariantMap& args) {
    journal().append({service, call, args});
    // Only the call's name: arguments may carry keys and tokens.
    qCDebug(lcSdk) << service << call;
}

QList<SdkCall> Journal::calls() {
    return journal();
}

QList<SdkCall> Journal::calls(const QString& service) {
    QList<SdkCall> out;
    for (const SdkCall& c : journal())
        if (c.service == service)
            out.append(c);
    return out;
}

QStringList Journal::names() {
    QStringList out;
    for (const SdkCall& c : journal())
        out << c.name();
    return out;
}

void Journal::clear() {
    journal().clear();
}

} // namespace plat::sdk
