// Tessaly worker client — push handling: push service start, permission, the device token, and every
// push payload turned into a PushMessage and routed to the order detail or the message.
#pragma once

#include "messages/PushMessage.h"
#include "platform/sdk/PushSdk.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace plat {
class AlertView;
class TabBarController;
class ViewController;
} // namespace plat

// Where a push leads: the frame, which assembles the tabs, implements this and hands it over at start-up.
class PushRoutes {
public:
    virtual ~PushRoutes() = default;
    // The tab bar, once shown; a first-launch guide or splash still up is ended first. Null while there is
    // no frame yet.
    virtual plat::TabBarController* pushTabBar() = 0;
    // Opens the order detail of `orderId` on tab "订单", over that tab's root.
    virtual void openOrder(const QString& orderId) = 0;
    // Opens the message centre and the message `messageId` on tab "我的", over that tab's root.
    virtual void openMessage(const QString& messageId) = 0;
};

// Two roads bring payloads. The push service's: acknowledged (action 90001) once, dropped while the user
// does not allow notifications and when it is an offline one, else asked about ("有新的订单,是否查看" /
// "有新的消息,是否查看"), and routed on "查看". The system's notifications: dropped when they are offline
// ones (held back by the push service while the client was away or pushes were off) like the service's,
// else routed at once when the worker opened one while the client was not in front; asked about like the
// service's when the client is in front, so the screen in use is never torn away unasked. One question is
// open at a time: the payloads arriving meanwhile wait (the latest few; older ones beyond that are
// dropped) and are asked about in turn as each question closes. A message payload while nobody is logged
// in presents the login screen and is routed after the login (dropped, with a toast, if the login screen
// closes without one).
class PushManager : public QObject, public plat::PushSdkDelegate {
    Q_OBJECT
public:
    static constexpr int kFeedbackAction = 90001;
    // Payloads that wait while a question is open.
    static constexpr int kWaitingQuestions = 3;

    // The process-wide instance, created on first use.
    static PushManager& shareInstance();

    // Starts the push service with its three credentials (settings "push/app_id", "push/app_key",
    // "push/app_secret"), then asks for permission to notify.
    void configPush();
    // Asks the system for badges, sounds and alerts (mask 7).
    void registerUserNotification();
    // Clears the icon badge. A notification that started the client ("remoteNotification") is routed once
    // the frame stands (on the next loop pass).
    void receiveNotificationByLaunchingOptions(const QVariantMap& launchOptions);

    // The device token text: null until the system has answered, empty after a failed registration.
    void setDeviceToken(const QString& token) { deviceToken_ = token; }
    QString deviceToken() const { return deviceToken_; }

    // A remote notification handed over by the application delegate; calls `completionHandler` with 0
    // (new data), later, in every case. `inForeground`: the client is in front and the worker did not
    // open the notification. `offline`: held back by the push service and handed over late; dropped.
    void didReceiveRemoteNotification(const QVariantMap& userInfo,
                                      const std::function<void(int)>& completionHandler,
                                      bool inForeground = false, bool offline = false);

    // Whether the user lets the client notify.
    bool isAllowNotification() const;

    // The question about a payload; "查看" routes it. While another question is open, it waits its turn.
    void showNotifiyAlertView(const PushMessage& message);
    // The payloads waiting for the open question to close, oldest first.
    const QList<PushMessage>& waitingQuestions() const { return waitingQuestions_; }
    // Routes the last system notification when it still needs it.
    void checkPushMessage();
    // Opens the order detail (tab "订单") or the message centre and the message (tab "我的").
    void pushToPurposeViewController(PushMessage& message);

    const std::optional<PushMessage>& remoteNotify() const { return remoteNotify_; }
    // A message payload waiting for a login.
    const std::optional<PushMessage>& waitingForLogin() const { return waitingForLogin_; }

    // The push service's answer to a push-mode change (switch pushes off or on): (mode off, error text).
    std::function<void(bool isModeOff, const QString& error)> setPushModeBlok;

    // Push service callbacks.
    void onRegisterClient(const QString& clientId) override;
    void onOccurError(const QString& error) override;
    void onReceivePayload(const QByteArray& payload, const QString& taskId, const QString& messageId,
                          bool offline, const QString& appId) override;
    void onSendMessage(const QString& messageId, int result) override;
    void onNotifySdkState(int state) override;
    void onSetPushMode(bool isModeOff, const QString& error) override;

    // The frame's routes (not owned); null leaves payloads unrouted.
    void setRoutes(PushRoutes* routes) { routes_ = routes; }

    // Tests: forgets the last notification, the payload waiting for a login, the question open and those
    // waiting, and the token.
    void reset();

private:
    PushManager();
    void routeAfterLogin(PushMessage message);
    void askNextQuestion();
    void loginDidUpdate();

    PushRoutes* routes_ = nullptr;
    QString deviceToken_;
    std::optional<PushMessage> remoteNotify_;
    std::optional<PushMessage> waitingForLogin_;
    QString waitingWorker_; // the worker last logged in here when the waiting push came (may be empty)
    QString lastWorker_;    // the worker last logged in here in this run
    QPointer<plat::ViewController> loginScreen_;
    QPointer<plat::AlertView> openQuestion_;
    QList<PushMessage> waitingQuestions_;
};
