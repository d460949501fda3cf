// Tessaly worker client — the push-notification service stand-in.
#pragma once

#include <QByteArray>
#include <QString>

namespace plat {

// The service's callbacks, all on the main thread. Every method has an empty default.
class PushSdkDelegate {
public:
    virtual ~PushSdkDelegate() = default;
    virtual void onRegisterClient(const QString& /*clientId*/) {}
    virtual void onOccurError(const QString& /*error*/) {}
    virtual void onReceivePayload(const QByteArray& /*payload*/, const QString& /*taskId*/,
                                  const QString& /*messageId*/, bool /*offline*/, const QString& /*appId*/) {}
    virtual void onSendMessage(const QString& /*messageId*/, int /*result*/) {}
    virtual void onNotifySdkState(int /*state*/) {}
    virtual void onSetPushMode(bool /*isModeOff*/, const QString& /*error*/) {}
};

class PushSdk {
public:
    // Starts the service; the client id is reported through onRegisterClient on a later loop pass.
    static void start(const QString& appId, const QString& appKey, const QString& appSecret,
                      PushSdkDelegate* delegate);
    static bool isStarted();
    static QString appId();

    static void registerDeviceToken(const QString& token);
    static QString deviceToken();

    // Acknowledges a payload with an action code.
    static void sendFeedback(int actionId, const QString& taskId, const QString& messageId);

    static void setPushModeForOff(bool off);

    // Hands a payload to the delegate as the service does when one arrives (the sandbox's push and
    // tests use it). Nothing happens before start().
    static void deliverPayload(const QByteArray& payload, const QString& taskId, const QString& messageId,
                               bool offline = false);

    // Tests: back to the unstarted state.
    static void reset();
};

} // namespace plat
