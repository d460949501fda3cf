// Tessaly worker client — the application delegate: start-up, activation and incoming addresses.
#pragma once

#include "frame/TabRoutes.h"
#include "platform/sdk/MapManager.h"
#include "platform/sdk/ShareKits.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace plat {
class Window;
}

class AppDelegate : public QObject,
                    public plat::MapGeneralDelegate,
                    public plat::WeChatDelegate,
                    public plat::WeiboDelegate,
                    public plat::TencentSessionDelegate {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The delegate of this run (the last one constructed and still alive), or null.
    static AppDelegate* shared();

    // Starts every outside service in its fixed order and shows the window with the first-launch
    // screen as root. Returns true.
    bool didFinishLaunchingWithOptions(const QVariantMap& launchOptions = {});

    // The system's answers about notifications.
    void didRegisterUserNotificationSettings(int types);
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& token);
    void didFailToRegisterForRemoteNotificationsWithError(const QString& error);
    void didReceiveRemoteNotification(const QVariantMap& userInfo);
    // `openedByUser`: the worker opened the notification; otherwise one arriving while the client is
    // active is asked about rather than opened. `offline`: held back by the push service, handed over late.
    void didReceiveRemoteNotification(const QVariantMap& userInfo,
                                      const std::function<void(int)>& completionHandler,
                                      bool openedByUser = false, bool offline = false);

    // Life-cycle events. Becoming active runs the upgrade check, every time.
    void applicationDidBecomeActive();
    void applicationWillResignActive() {}
    void applicationDidEnterBackground() {}
    void applicationWillEnterForeground() {}
    void applicationWillTerminate() {}

    // Routes a share kit's callback address: "wb" to the microblog kit, else "w" to the chat kit, else
    // "tencent" (openURL) or "t" (handleOpenURL) to the QQ kit; the kit's answer, or false.
    bool openURL(const QUrl& url, const QString& sourceApplication = {}, const QVariant& annotation = {});
    bool handleOpenURL(const QUrl& url);

    // The token's bytes as lower-case hexadecimal, two digits per byte, nothing between them.
    static QString deviceTokenText(const QByteArray& token);

    plat::Window* window() const;
    void setWindow(plat::Window* window);
    plat::MapManager* mapManager() const { return mapManager_.get(); }

    // Share kit and map service callbacks: nothing to do.
    void onGetNetworkState(int) override {}
    void onGetPermissionState(int) override {}
    void onReq(const QUrl&) override {}
    void onResp(const QUrl&) override {}
    void didReceiveRequest(const QUrl&) override {}
    void didReceiveResponse(const QUrl&) override {}

private:
    enum class QQPrefix { Tencent, T };
    bool routeUrl(const QUrl& url, QQPrefix qqPrefix);

    QPointer<plat::Window> window_;
    std::unique_ptr<plat::MapManager> mapManager_;
    // Where pushes lead, handed to the push manager at start-up.
    TabRoutes routes_{[this] { return window(); }};
};
