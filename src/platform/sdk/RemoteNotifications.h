// Tessaly worker client — the system's remote-notification registration stand-in.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace plat {

class RemoteNotifications {
public:
    enum Type { Badge = 1, Sound = 2, Alert = 4 };

    // What the system reports back to the application delegate, on a later loop pass.
    struct Handlers {
        std::function<void(int types)> settingsRegistered;
        std::function<void(const QByteArray& token)> tokenReceived;
        std::function<void(const QString& error)> registrationFailed;
        // A remote notification; `tapped`: the user opened it from the notification centre; `offline`:
        // the push service held it back (the client was away, or pushes were off) and hands it over late.
        std::function<void(const QVariantMap& userInfo, bool tapped, bool offline)> notificationReceived;
    };
    static void setHandlers(Handlers handlers);

    // Asks for permission to notify with `types`; the grant is reported through settingsRegistered.
    static void registerUserNotificationSettings(int types);
    // Asks for this device's token; reported through tokenReceived (or registrationFailed).
    static void registerForRemoteNotifications();

    // A remote notification reaches the application (the push channel delivers them).
    static void deliverRemoteNotification(const QVariantMap& userInfo, bool tapped, bool offline = false);

    // The types the user currently allows (0 before any registration or after switching them off).
    static int enabledTypes();
    static void setEnabledTypes(int types);

    // This device's token (32 bytes, the same for every run on this machine).
    static QByteArray deviceToken();
    // Tests: makes the token registration fail.
    static void setRegistrationFails(bool fails);

    static int badgeNumber();
    static void setBadgeNumber(int number);

    // Tests: everything back to the initial state (handlers included).
    static void reset();
};

} // namespace plat
