// Tessaly worker client — reachability monitoring for the network watch.
#include "platform/net/Reachability.h"

#include <QAbstractEventDispatcher>
#include <QNetworkInformation>
#include <QTimer>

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
    if (QNetworkInformation::instance()) {
        attachBackend();
        return;
    }
    // Loading the backend plugin (and its system-bus connection) costs milliseconds the start-up
    // path cannot spare; it is loaded the first time the event loop has nothing else to do.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher) {
        attachBackend();
        return;
    }
    if (!pendingLoad_)
        pendingLoad_ = connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
            [this] {
                disconnect(pendingLoad_);
                QTimer::singleShot(0, this, [this] { attachBackend(); });
            },
            Qt::DirectConnection);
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
    disconnect(pendingLoad_);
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
