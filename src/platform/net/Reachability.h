// Tessaly worker client — reachability monitoring for the network watch.
#pragma once

#include <QObject>
#include <functional>

namespace plat {

// Watches whether the network is reachable (QNetworkInformation, when a backend is available; without
// one the status stays Unknown). Status changes reach the callback on the main thread. The backend is
// loaded a second after startMonitoring() (off the start-up path), so the first system status follows then.
class Reachability : public QObject {
    Q_OBJECT
public:
    enum class Status { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

    static Reachability& shared();

    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return monitoring_; }
    Status status() const { return status_; }
    bool isReachable() const {
        return status_ == Status::ReachableViaWWAN || status_ == Status::ReachableViaWiFi;
    }

    // One callback, called with every change while monitoring (replaces the previous one).
    void setStatusChangeBlock(std::function<void(Status)> block) { block_ = std::move(block); }

    // Tests and the sandbox tooling: act as if the system reported `status` (only while monitoring).
    void simulateStatus(Status status);

Q_SIGNALS:
    void statusChanged(plat::Reachability::Status status);

private:
    Reachability() = default;
    void apply(Status status);
    void attachBackend();

    bool monitoring_ = false;
    Status status_ = Status::Unknown;
    std::function<void(Status)> block_;
    QMetaObject::Connection connection_;
};

} // namespace plat
