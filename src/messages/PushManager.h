// Tessaly worker client — push handling: push service start, permission and the device token.
#pragma once

#include "platform/sdk/PushSdk.h"

#include <QString>
#include <QVariantMap>
#include <functional>

class PushManager : public plat::PushSdkDelegate {
public:
    // The process-wide instance, created on first use.
    static PushManager& shareInstance();

    // Starts the push service with its three credentials (settings "push/app_id", "push/app_key",
    // "push/app_secret"), then asks for permission to notify.
    void configPush();
    // Asks the system for badges, sounds and alerts (mask 7).
    void registerUserNotification();
    // Clears the icon badge. A payload among the launch options is only noted, not routed.
    void receiveNotificationByLaunchingOptions(const QVariantMap& launchOptions);

    // The device token text: null until the system has answered, empty after a failed registration.
    void setDeviceToken(const QString& token) { deviceToken_ = token; }
    QString deviceToken() const { return deviceToken_; }

    // A remote notification handed over by the application delegate; calls `completionHandler` with 0
    // (new data) in every case.
    void didReceiveRemoteNotification(const QVariantMap& userInfo,
                                      const std::function<void(int)>& completionHandler);

    // Whether the user lets the client notify.
    bool isAllowNotification() const;

    // Push service callbacks.
    void onRegisterClient(const QString& clientId) override;
    void onOccurError(const QString& error) override;
    void onNotifySdkState(int state) override;

private:
    PushManager() = default;
    QString deviceToken_;
};
