// Tessaly worker client — the system's remote-notification registration stand-in.
#include "platform/sdk/RemoteNotifications.h"

#include "platform/sdk/SdkJournal.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSysInfo>
#include <QTimer>

namespace plat {
namespace {

// Process-wide state shared by every static method here; reset() replaces it with a
// default-constructed one, dropping the handlers, the failure switch, the enabled types and the
// badge.
struct State {
    RemoteNotifications::Handlers handlers;
    // The notification types last registered or set, 0 until either call.
    int enabled = 0;
    bool fails = false;
    int badge = 0;
};

State& state() {
    static State s;
    return s;
}

} // namespace

void RemoteNotifications::setHandlers(Handlers handlers) {
    state().handlers = std::move(handlers);
}

void RemoteNotifications::registerUserNotificationSettings(int types) {
    sdk::Journal::record("notifications", "registerUserNotificationSettings", {{"types", types}});
    state().enabled = types;
    // The handler is looked up and run on a later turn of the event loop, after this call returns,
    // so a handler set in between still receives the types.
    QTimer::singleShot(0, qApp, [types] {
        if (state().handlers.settingsRegistered)
            state().handlers.settingsRegistered(types);
    });
}

void RemoteNotifications::registerForRemoteNotifications() {
    sdk::Journal::record("notifications", "registerForRemoteNotifications");
    // Deferred the same way, so the failure switch is read at delivery time, not when this call is
    // made.
    QTimer::singleShot(0, qApp, [] {
        const Handlers& h = state().handlers;
        if (state().fails) {
            if (h.registrationFailed)
                h.registrationFailed("remote notifications are not available");
        } else if (h.tokenReceived) {
            h.tokenReceived(deviceToken());
        }
    });
}

void RemoteNotifications::deliverRemoteNotification(const QVariantMap& userInfo, bool tapped, bool offline) {
    // Runs synchronously, unlike the registration callbacks; with no handler set the notification
    // is dropped.
    if (state().handlers.notificationReceived)
        state().handlers.notificationReceived(userInfo, tapped, offline);
}

int RemoteNotifications::enabledTypes() {
    return state().enabled;
}
void RemoteNotifications::setEnabledTypes(int types) {
    state().enabled = types;
}

// SHA-256 of a fixed prefix plus the machine's unique id, or its host name when that id is empty,
// so one machine gets the same 32 raw bytes on every call.
QByteArray RemoteNotifications::deviceToken() {
    QByteArray seed = QSysInfo::machineUniqueId();
    if (seed.isEmpty())
        seed = QSysInfo::machineHostName().toUtf8();
    return QCryptographicHash::hash("tessaly-push-token:" + seed, QCryptographicHash::Sha256);
}

void RemoteNotifications::setRegistrationFails(bool fails) {
    state().fails = fails;
}

int RemoteNotifications::badgeNumber() {
    return state().badge;
}

void RemoteNotifications::setBadgeNumber(int number) {
    state().badge = number;
    sdk::Journal::record("notifications", "setBadgeNumber", {{"number", number}});
}

void RemoteNotifications::reset() {
    state() = State();
}

} // namespace plat
