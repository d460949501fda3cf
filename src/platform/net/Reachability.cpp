// Tessaly worker client — reachability monitoring for the network watch.
#include "platform/net/Reachability.h"

#include <QNetworkInformation>

namespace plat {
namespace {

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
