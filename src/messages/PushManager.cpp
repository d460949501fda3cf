// Tessaly worker client — push handling: push service start, permission, the device token and routing.
#include "messages/PushManager.h"

#include "account/UserLoginViewController.h"
#include "core/model/AccountShared.h"
#include "core/model/OrderRecords.h"
#include "core/model/QXUser.h"
#include "core/util/Toast.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/sdk/RemoteNotifications.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTimer>

// Debug lines (what pushes say) only when asked for: QT_LOGGING_RULES="tessaly.push.debug=true".
Q_LOGGING_CATEGORY(lcPush, "tessaly.push", QtInfoMsg)

namespace {

constexpr int kNotificationTypes =
    plat::RemoteNotifications::Badge | plat::RemoteNotifications::Sound | plat::RemoteNotifications::Alert;

const QString kLoginFirst = QStringLiteral("请先登录");
const QString kDroppedWithoutLogin = QStringLiteral("登录后才能查看消息");

// The login screen presented anywhere over `root`, or null.
UserLoginViewController* presentedLogin(plat::ViewController* root) {
    for (plat::ViewController* p = root ? root->presentedViewController() : nullptr; p;
         p = p->presentedViewController()) {
        if (auto* login = qobject_cast<UserLoginViewController*>(p))
            return login;
        if (auto* nav = qobject_cast<plat::NavigationController*>(p))
            if (auto* login = qobject_cast<UserLoginViewController*>(nav->viewControllers().value(0)))
                return login;
    }
    return nullptr;
}

// The screen at the top of what is presented over `root`.
plat::ViewController* topPresented(plat::ViewController* root) {
    plat::ViewController* top = root;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

} // namespace

PushManager& PushManager::shareInstance() {
    // Created on the first call (a function-local static, so the creation happens once) and never
    // deleted here.
    static PushManager* instance = new PushManager;
    return *instance;
}

PushManager::PushManager() {
    // Every user-information update goes through loginDidUpdate, which keeps track of the last
    // worker and releases a push that waits for a login.
    plat::NotificationCenter::defaultCenter().addObserver(
        this, account::kUserInformationUpdate, [this](const plat::Notification&) { loginDidUpdate(); });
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
    // The badge is cleared on every launch, whether or not a notification started it.
    plat::RemoteNotifications::setBadgeNumber(0);
    if (!launchOptions.contains("remoteNotification"))
        return;
    qCInfo(lcPush) << "launched by a remote notification";
    // The window and its frame are built later in the launch; the payload waits for them.
    const QVariantMap userInfo = launchOptions.value("remoteNotification").toMap();
    // Passed on with no completion handler and as not in front, so a valid payload is routed
    // straight through checkPushMessage instead of being asked about.
    QTimer::singleShot(0, this, [this, userInfo] { didReceiveRemoteNotification(userInfo, {}, false); });
}

void PushManager::didReceiveRemoteNotification(const QVariantMap& userInfo,
                                               const std::function<void(int)>& completionHandler,
                                               bool inForeground, bool offline) {
    const QVariant alert = userInfo.value("aps").toMap().value("alert");
    // Only an alert given as a map with a string body is read; an alert that is plain text leaves
    // body invalid, and nothing is routed.
    const QVariant body = alert.typeId() == QMetaType::QVariantMap ? alert.toMap().value("body") : QVariant();
    // A held-back notification is no news any more, as on the push service's road: neither asked about
    // nor opened.
    if (offline) {
        qCInfo(lcPush) << "offline notification dropped";
    } else if (body.typeId() == QMetaType::QString) {
        qCDebug(lcPush) << "body" << body.toString();
        if (const auto object = PushMessage::payloadObject(body.toString().toUtf8(), true)) {
            // The stored notification is replaced even when its data turns out invalid.
            // checkPushMessage then routes only if the new one is valid and still needs handling.
            remoteNotify_ = PushMessage(*object);
            if (!remoteNotify_->dataValid)
                qCInfo(lcPush) << "invalid data";
            else if (inForeground)
                showNotifiyAlertView(*remoteNotify_);
            else
                checkPushMessage();
        } else {
            qCInfo(lcPush) << "error: the notification body holds no JSON object";
        }
    }
    // Called on a later loop pass in every case, including offline, invalid and unreadable
    // payloads.
    if (completionHandler)
        QTimer::singleShot(0, this, [completionHandler] { completionHandler(0); });
}

bool PushManager::isAllowNotification() const {
    return plat::RemoteNotifications::enabledTypes() != 0;
}

void PushManager::showNotifiyAlertView(const PushMessage& message) {
    // While a question is showing, the payload joins the queue. When a fourth one arrives, the
    // queue is cut back to three by dropping the oldest.
    if (openQuestion_ && openQuestion_->isVisibleAlert()) {
        waitingQuestions_.append(message);
        while (waitingQuestions_.size() > kWaitingQuestions) {
            waitingQuestions_.removeFirst();
            qCInfo(lcPush) << "too many pushes waiting for a question: the oldest is dropped";
        }
        return;
    }
    const QString what =
        message.type == PushMessage::kOrder ? QStringLiteral("订单") : QStringLiteral("消息");
    auto* alert = new plat::AlertView(QStringLiteral("通知"), QStringLiteral("有新的%1,是否查看").arg(what),
                                      QStringLiteral("取消"), {QStringLiteral("查看")});
    alert->setObjectName("pushAlert");
    QPointer<PushManager> self(this);
    // The lambda keeps its own copy of the message, because the argument may be a temporary taken
    // off the queue. It is mutable because routing marks the copy as handled.
    alert->setDelegate([self, message = PushMessage(message)](plat::AlertView* view, int index) mutable {
        if (!self || index == view->cancelButtonIndex())
            return;
        // A system notification asked about in front is the one checkPushMessage would route.
        if (self->remoteNotify_ && self->remoteNotify_->equalToOtherPushMessage(message))
            self->remoteNotify_->isNeedHandle = false;
        self->pushToPurposeViewController(message);
    });
    openQuestion_ = alert;
    // Only the question still on record moves the queue along. reset clears the record before
    // dismissing, so that dismissal asks nothing.
    connect(alert, &plat::AlertView::didDismiss, this, [this, alert] {
        if (openQuestion_ == alert)
            askNextQuestion();
    });
    alert->show();
}

void PushManager::askNextQuestion() {
    // Cleared before showing the next question, or the next would only be queued again behind a
    // question already closed.
    openQuestion_.clear();
    if (!waitingQuestions_.isEmpty())
        showNotifiyAlertView(waitingQuestions_.takeFirst());
}

void PushManager::checkPushMessage() {
    qCInfo(lcPush) << "IN checkPushMessage";
    if (remoteNotify_ && remoteNotify_->isNeedHandle)
        pushToPurposeViewController(*remoteNotify_);
    else
        qCInfo(lcPush) << "not need to handle";
}

void PushManager::pushToPurposeViewController(PushMessage& message) {
    qCInfo(lcPush) << "pushToPurposeViewController";
    if (!message.isNeedHandle) {
        qCInfo(lcPush) << "not need to handle";
        return;
    }
    // Without routes or a tab bar the message is left untouched and still needs handling, so a
    // later checkPushMessage can route it.
    plat::TabBarController* tabs = routes_ ? routes_->pushTabBar() : nullptr;
    qCInfo(lcPush) << "tabVc" << tabs;
    if (!tabs)
        return;

    // The message screens ask for the worker's own messages: nobody logged in, the login comes first.
    if (message.type == PushMessage::kMessage && QXUser::sharedUser().uid.isEmpty()) {
        waitingForLogin_ = message;
        waitingWorker_ = lastWorker_; // whose device this was when the push came
        showToast(kLoginFirst);
        // An existing login screen anywhere in the presented chain is reused; otherwise a new one
        // goes over the topmost screen.
        UserLoginViewController* login = presentedLogin(tabs);
        if (!login)
            login = UserLoginViewController::showLoginView(topPresented(tabs));
        // The destroyed handler is connected once per login screen. If the screen closes with a
        // payload still waiting and nobody logged in, the payload is dropped with a toast.
        if (login != loginScreen_) {
            loginScreen_ = login;
            QPointer<PushManager> self(this);
            connect(login, &QObject::destroyed, this, [self] {
                if (!self || !self->waitingForLogin_ || !QXUser::sharedUser().uid.isEmpty())
                    return;
                self->waitingForLogin_.reset();
                showToast(kDroppedWithoutLogin);
            });
        }
        return;
    }

    if (message.type == PushMessage::kOrder)
        routes_->openOrder(message.idStr);
    else if (message.type == PushMessage::kMessage)
        routes_->openMessage(message.idStr);
    // Marks the very object passed in. For remoteNotify_ this stops checkPushMessage from routing
    // the same notification twice.
    message.isNeedHandle = false;
}

void PushManager::loginDidUpdate() {
    const QString uid = QXUser::sharedUser().uid;
    // lastWorker_ is updated only by a login, not by a logout, so it still names the worker after
    // they log out.
    if (!uid.isEmpty())
        lastWorker_ = uid;
    if (!waitingForLogin_ || uid.isEmpty())
        return;
    // An empty waitingWorker_ means nobody had logged in during this run when the push came, and
    // then any worker's login receives it.
    if (!waitingWorker_.isEmpty() && waitingWorker_ != uid) {
        // The push was the worker's who logged out; another worker's login does not get to see it.
        qCInfo(lcPush) << "push for another worker dropped";
        waitingForLogin_.reset();
        loginScreen_.clear();
        return;
    }
    // A copy is taken and the waiting state cleared first, so routing starts from a clean state.
    PushMessage message = *waitingForLogin_;
    waitingForLogin_.reset();
    loginScreen_.clear();
    // After the login screen has done its own routing.
    QPointer<PushManager> self(this);
    QTimer::singleShot(0, this, [self, message] {
        if (self)
            self->routeAfterLogin(message);
    });
}

void PushManager::routeAfterLogin(PushMessage message) {
    // Takes a copy by value because pushToPurposeViewController needs a modifiable message.
    pushToPurposeViewController(message);
}

void PushManager::onRegisterClient(const QString& clientId) {
    qCInfo(lcPush) << "push client registered:" << clientId;
}

void PushManager::onOccurError(const QString& error) {
    qCWarning(lcPush) << "push service error:" << error;
}

void PushManager::onReceivePayload(const QByteArray& payload, const QString& taskId, const QString& messageId,
                                   bool offline, const QString& /*appId*/) {
    qCInfo(lcPush).noquote() << QString("taskId=%1,messageId:%2%3")
                                    .arg(taskId, messageId,
                                         offline ? QStringLiteral("<离线消息>") : QString());
    // What a push says (its title and content) stays out of the log unless asked for.
    qCDebug(lcPush).noquote() << QString("taskId=%1,messageId:%2,payloadMsg:%3%4")
                                     .arg(taskId, messageId, QString::fromUtf8(payload),
                                          offline ? QStringLiteral("<离线消息>") : QString());
    // Every payload is acknowledged, once, whatever becomes of it; after the question is up, so that the
    // worker sees it without waiting for the acknowledgement to be sent.
    const auto acknowledge =
        qScopeGuard([&] { plat::PushSdk::sendFeedback(kFeedbackAction, taskId, messageId); });
    if (!isAllowNotification()) {
        qCInfo(lcPush) << "the user close the notification";
        return;
    }
    // Offline payloads are acknowledged but neither asked about nor routed, the same as offline
    // system notifications.
    if (payload.isEmpty() || offline)
        return;
    const auto object = PushMessage::payloadObject(payload, false);
    if (!object) {
        qCInfo(lcPush) << "error: the payload holds no JSON object";
        return;
    }
    const PushMessage message(*object);
    if (!message.dataValid) {
        qCInfo(lcPush) << "the push message invalid ,donot handle";
        return;
    }
    showNotifiyAlertView(message);
}

void PushManager::onSendMessage(const QString& messageId, int result) {
    qCInfo(lcPush) << QString("sendmessage=%1,result=%2").arg(messageId).arg(result);
}

void PushManager::onNotifySdkState(int state) {
    qCInfo(lcPush) << "push service state" << state;
}

void PushManager::onSetPushMode(bool isModeOff, const QString& error) {
    // The caller's callback gets the answer before it is logged.
    if (setPushModeBlok)
        setPushModeBlok(isModeOff, error);
    if (!error.isEmpty())
        qCInfo(lcPush) << error;
    else
        qCInfo(lcPush) << (isModeOff ? "关闭" : "开启");
}

void PushManager::reset() {
    // A default QString is null, which by the header's convention means the system has not
    // answered yet.
    deviceToken_ = QString();
    remoteNotify_.reset();
    waitingForLogin_.reset();
    waitingWorker_.clear();
    lastWorker_.clear();
    loginScreen_.clear();
    waitingQuestions_.clear();
    // The record is cleared before dismiss, so the didDismiss handler finds no match and does not
    // ask the next question. The queue is already empty at that point anyway.
    if (plat::AlertView* open = openQuestion_.data()) {
        openQuestion_.clear();
        open->dismiss();
    }
    setPushModeBlok = nullptr;
}
