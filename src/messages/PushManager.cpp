// Tessaly worker client — push handling: push service start, permission and the device token.
#include "messages/PushManager.h"

#include "core/config/Config.h"
#include "platform/sdk/RemoteNotifications.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPush, "tessaly.push")

namespace {
constexpr int kNotificationTypes =
    plat::RemoteNotifications::Badge | plat::RemoteNotifications::Sound | plat::RemoteNotifications::Alert;
}

PushManager& PushManager::shareInstance() {
    static PushManager* instance = new PushManager;
    return *instance;
}

void PushManager::configPush() {
    plat::PushSdk::start(config::value("push/app_id"), config::value("push/app_key"),
                         config::value("push/app_secret"), this);
    registerUserNotification();
}

void PushManager::registerUserNotification() {
    plat::RemoteNotifications::registerUserNotificationSettings(kNotificationTypes);
}

void PushManager::receiveNotificationByLaunchingOptions(const QVariantMap& launchOptions) {
    plat::RemoteNotifications::setBadgeNumber(0);
    if (launchOptions.contains("remoteNotification"))
        qCInfo(lcPush) << "launched by a remote notification; it is not routed";
}

void PushManager::didReceiveRemoteNotification(const QVariantMap& /*userInfo*/,
                                               const std::function<void(int)>& completionHandler) {
    qCInfo(lcPush) << "remote notification received";
    if (completionHandler)
        completionHandler(0);
}

bool PushManager::isAllowNotification() const {
    return plat::RemoteNotifications::enabledTypes() != 0;
}

void PushManager::onRegisterClient(const QString& /*clientId*/) {
    qCInfo(lcPush) << "push client registered";
}

void PushManager::onOccurError(const QString& error) {
    qCWarning(lcPush) << "push service error:" << error;
}

void PushManager::onNotifySdkState(int state) {
    qCInfo(lcPush) << "push service state" << state;
}
