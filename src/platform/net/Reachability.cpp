// Tessaly worker client — reachability monitoring for the network watch.
#include "platform/net/Reachability.h"

#include <QNetworkInformation>
#include <QTimer>

namespace plat {
namespace {

constexpr int kBackendLoadDelayMs = 1000;

Reachability::Status statusOf(QNetworkInformation* info) {
    if (!info)
        return Reachability::Status::Unknown;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Online:
        return info->transportMedium() == QNetworkInformation::TransportMedium::Cellular
                   ? Reachability::Status::ReachableViaWWAN
                   : Reachability::Status::ReachableViaWiFi;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        return Reachability::Status::NotReachable;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return Reachability::Status::Unknown;
}

} // namespace

Reachability& Reachability::shared() {
    static Reachability* instance = new Reachability();
    return *instance;
}

void Reachability::startMonitoring() {
    if (monitoring_)
        return;
    monitoring_ = true;
    if (QNetworkInformation::instance()) {
        attachBackend();
        return;
    }
    // Loading the backend plugin (and its system-bus connection) takes milliseconds from whatever the
    // main thread does next, and at launch that is the start-up's own first requests; it is loaded once
    // the start has settled. Until then the status stays Unknown, as without a backend.
    QTimer::singleShot(kBackendLoadDelayMs, this, [this] { attachBackend(); });
}

void Reachability::attachBackend() {
    if (!monitoring_ || connection_)
        return;
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    if (QNetworkInformation* info = QNetworkInformation::instance()) {
        connection_ = connect(info, &QNetworkInformation::reachabilityChanged, this,
                              [this] { apply(statusOf(QNetworkInformation::instance())); });
        apply(statusOf(info));
    }
}

void Reachability::stopMonitoring() {
    monitoring_ = false;
    disconnect(connection_);
}

void Reachability::simulateStatus(Status status) {
    if (monitoring_)
        apply(status);
}

void Reachability::apply(Status status) {
    if (status == status_)
        return;
    status_ = status;
    if (block_)
        block_(status);
    Q_EMIT statusChanged(status);
}

} // namespace plat
