// Tessaly worker client — the push-notification service: one event stream to the push channel.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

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

// The push channel: start() registers this installation with the three credentials and gets a client id,
// registerDeviceToken() binds the device token to it, and one server-sent event stream stays open to the
// service, opened again when it drops or stays silent for three keep-alive intervals from the request on.
// The pause before each new try ("push/retry_ms", 1 s) doubles with every failure in a row up to 60 times
// it, and starts small again only once a stream has stood one keep-alive interval: a stream that ends
// sooner (a service that breaks every connection, or keeps sending an event the channel cannot take)
// counts as a failure. A stream answered 404 (the service restarted and forgot the client) registers
// again at once and starts again from the first pause; any later 404 waits its pause until a stream has
// stood one keep-alive interval again (a service in a crash loop, which ends each stream at once and
// forgets the client on the next, is asked ever less often). Payload
// events go to the delegate, notification events to RemoteNotifications (which the channel acknowledges
// itself); a push delivered again (the same task id or message id) is acknowledged again and not handed
// on. An acknowledgement that gets no answer from the service is sent again, up to three sends in all;
// a try that never left for the service (it waited for a connection in vain) is not one of them. The
// calls that change something at the service (the token binding, the push switch) reach it at most once
// each.
// Everything the service sends is bounded: an answer to 64 KiB and "push/request_timeout_seconds" in all, an
// event or a line to 256 KiB (a longer one is dropped with its connection, unacknowledged: what was not read
// is not confirmed); the event stream's own socket reads no more than 64 KiB ahead of the channel, from its
// first byte on. Idle, nothing runs but the reading of the service's keep-alive comments. The channel, its
// stream socket, its network manager and that manager's thread end before the application object goes.
//
// The service lives at the "push/service_url" setting; empty, at "push/" of the API base address's host.
class PushSdk {
public:
    enum SdkState { Starting = 0, Started = 1, Stopped = 2 };
    // The action code that acknowledges a received push.
    static constexpr int kReceivedAction = 90001;

    // Starts the service; the client id is reported through onRegisterClient once the service answers.
    static void start(const QString& appId, const QString& appKey, const QString& appSecret,
                      PushSdkDelegate* delegate);
    static bool isStarted();
    static QString appId();
    static QString clientId(); // empty until registered
    static bool isConnected(); // the event stream is open
    static QUrl serviceUrl();
    // The most the channel has held at once of what the stream sent (unread, partial lines, the event
    // being read), since start(); tests read it.
    static qint64 peakBufferedBytes();

    static void registerDeviceToken(const QString& token);
    static QString deviceToken();

    // Acknowledges a payload with an action code.
    static void sendFeedback(int actionId, const QString& taskId, const QString& messageId);

    // Switches pushes off (or on again); the service's answer comes through onSetPushMode.
    static void setPushModeForOff(bool off);
    // Whether pushes are off, as the service last reported it (at registration or after a mode change).
    static bool isPushModeOff();

    // Hands a payload to the delegate as the service does when one arrives (tests use it). Nothing
    // happens before start().
    static void deliverPayload(const QByteArray& payload, const QString& taskId, const QString& messageId,
                               bool offline = false);

    // Tests: back to the unstarted state; the stream is closed.
    static void reset();
};

} // namespace plat
