// Tessaly worker client — the map service's manager stand-in: started once with its access key.
#pragma once

#include <QString>
#include <memory>

namespace plat {

// What the map service reports about its own start (network and permission states); 0 means fine.
class MapGeneralDelegate {
public:
    virtual ~MapGeneralDelegate() = default;
    virtual void onGetNetworkState(int error) = 0;
    virtual void onGetPermissionState(int error) = 0;
};

class MapManager {
public:
    // Starts the map service with its access key. The delegate hears the states on the next loop pass
    // (while the manager lives). False for an empty key.
    bool start(const QString& accessKey, MapGeneralDelegate* delegate);

    bool isStarted() const { return started_; }
    QString accessKey() const { return accessKey_; }

    // True once any manager of this process has started (the map screens check it).
    static bool serviceStarted();

    ~MapManager();

private:
    QString accessKey_;
    bool started_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace plat
