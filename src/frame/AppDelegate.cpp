// Tessaly worker client — the application delegate: start-up, activation and incoming addresses.
#include "frame/AppDelegate.h"

// AppUpgrade.h keeps a QPointer to an alert it only declares: the complete type comes first.
#include "platform/ui/AlertView.h"

#include "app/FirstLaunchViewController.h"
#include "core/net/AppUpgrade.h"
#include "core/net/NetHelper.h"
#include "core/util/Toast.h"
#include "frame/TabBarViewController.h"
#include "messages/PushManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/sdk/PushSdk.h"
#include "platform/sdk/RemoteNotifications.h"
#include "platform/sdk/Statistics.h"
#include "platform/ui/Application.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Window.h"
#include "platform/widgets/RemoteImageCache.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcApp, "tessaly.app")

namespace {

// Statistics: monitor strategy of the service (3 = send at launch) and logs over Wi-Fi only.
constexpr int kStatisticsMonitorStrategy = 3;

QPointer<AppDelegate>& current() {
    static QPointer<AppDelegate> delegate;
    return delegate;
}

QString shortVersion() {
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QString(TESSALY_VERSION) : v;
}

} // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
    current() = this;
}

AppDelegate::~AppDelegate() {
    plat::RemoteNotifications::setHandlers({});
    if (current() == this)
        PushManager::shareInstance().setRoutes(nullptr);
}

AppDelegate* AppDelegate::shared() {
    return current();
}

plat::Window* AppDelegate::window() const {
    return window_;
}

void AppDelegate::setWindow(plat::Window* window) {
    window_ = window;
}

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap& launchOptions) {
    // Picture downloads are bounded by their own settings, apart from the JSON answers'.
    plat::RemoteImageCache::instance().setTimeoutInterval(NetHelper::imageTimeoutMs());
    plat::RemoteImageCache::instance().setMaxPictureBytes(NetHelper::maxImageBytes());

    // 1. Usage statistics.
    plat::Statistics& statistics = plat::Statistics::defaultStatistics();
    statistics.setAppVersion(shortVersion());
    statistics.setMonitorStrategy(kStatisticsMonitorStrategy);
    statistics.setLogSendWifiOnly(true);
    statistics.startWithAppKey(config::value("sdk/statistics_key"));

    // 2. A tap outside an open popup closes it.
    plat::PopupPresenter::setDismissOnBackgroundTap(true);
    // An address that nothing could open (the store page without a browser) must not look like a tap
    // that did nothing.
    plat::UrlOpener::setFailureNotice([](const QUrl&) { showToast(QStringLiteral("打开失败")); });

    // 3. Push handling. The system's answers come back to this delegate.
    QPointer<AppDelegate> self(this);
    plat::RemoteNotifications::setHandlers({
        [self](int types) {
            if (self)
                self->didRegisterUserNotificationSettings(types);
        },
        [self](const QByteArray& token) {
            if (self)
                self->didRegisterForRemoteNotificationsWithDeviceToken(token);
        },
        [self](const QString& error) {
            if (self)
                self->didFailToRegisterForRemoteNotificationsWithError(error);
        },
        [self](const QVariantMap& userInfo, bool tapped, bool offline) {
            if (self)
                self->didReceiveRemoteNotification(userInfo, {}, tapped, offline);
        },
    });
    PushManager& push = PushManager::shareInstance();
    push.setRoutes(&routes_);
    push.configPush();
    push.receiveNotificationByLaunchingOptions(launchOptions);

    // 4. Map service; its start's result is not examined.
    mapManager_ = std::make_unique<plat::MapManager>();
    mapManager_->start(config::value("sdk/map_key"), this);

    // 5.-7. Share kits.
    plat::WeChatApi::registerApp(config::value("sdk/wechat_app_id"));
    plat::WeiboSdk::enableDebugMode(true);
    plat::WeiboSdk::registerApp(config::value("sdk/weibo_app_key"));
    {
        plat::TencentOAuth oauth(config::value("sdk/qq_app_id"), this);
        oauth.setRedirectURI(config::value("sdk/qq_redirect_url"));
    }

    // 8. Network watch.
    startMonitorNet();

    // 9. The window, with the first-launch screen as root for the whole run.
    window_ = plat::Application::keyWindow();
    window_->setRootViewController(new FirstLaunchViewController(&TabBarViewController::make));
    window_->setAutoFillBackground(true);
    QPalette pal = window_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    window_->setPalette(pal);
    window_->makeKeyAndVisible();

    connect(plat::Application::instance(), &plat::Application::didBecomeActive, this,
            &AppDelegate::applicationDidBecomeActive, Qt::UniqueConnection);
    return true;
}

void AppDelegate::didRegisterUserNotificationSettings(int /*types*/) {
    plat::RemoteNotifications::registerForRemoteNotifications();
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& token) {
    const QString text = deviceTokenText(token);
    PushManager::shareInstance().setDeviceToken(text);
    plat::PushSdk::registerDeviceToken(text);
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const QString& error) {
    qCInfo(lcApp) << "remote notification registration failed:" << error;
    PushManager::shareInstance().setDeviceToken(QString(""));
    plat::PushSdk::registerDeviceToken(QString(""));
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap& /*userInfo*/) {
    plat::RemoteNotifications::setBadgeNumber(0);
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap& userInfo,
                                               const std::function<void(int)>& completionHandler,
                                               bool openedByUser, bool offline) {
    const bool inForeground = !openedByUser && plat::Application::instance()->isActive();
    PushManager::shareInstance().didReceiveRemoteNotification(userInfo, completionHandler, inForeground,
                                                              offline);
}

void AppDelegate::applicationDidBecomeActive() {
    // The check is the application's, not a screen's: its overlay shows while it waits, but the worker
    // can still leave whatever screen shows (its way back, the tab bar), and its alert comes regardless.
    plat::ProgressOverlay::WaysOutScope waysOut;
    AppUpgrade::shareInstance().checkUpgrade();
}

QString AppDelegate::deviceTokenText(const QByteArray& token) {
    return QString::fromLatin1(token.toHex());
}

bool AppDelegate::openURL(const QUrl& url, const QString& /*sourceApplication*/,
                          const QVariant& /*annotation*/) {
    return routeUrl(url, QQPrefix::Tencent);
}

bool AppDelegate::handleOpenURL(const QUrl& url) {
    return routeUrl(url, QQPrefix::T);
}

bool AppDelegate::routeUrl(const QUrl& url, QQPrefix qqPrefix) {
    // The microblog kit's addresses also start with "w", so "wb" is tested first.
    const QString text = url.toString();
    if (text.startsWith("wb"))
        return plat::WeiboSdk::handleOpenURL(url, this);
    if (text.startsWith("w"))
        return plat::WeChatApi::handleOpenURL(url, this);
    if (text.startsWith(qqPrefix == QQPrefix::Tencent ? "tencent" : "t"))
        return plat::TencentOAuth::handleOpenURL(url);
    return false;
}
