// Tessaly worker client — the push-notification service stand-in.
#include "platform/sdk/PushSdk.h"

#include "platform/sdk/SdkJournal.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTimer>

namespace plat {
namespace {

struct State {
    bool started = false;
    QString appId;
    QString token;
    PushSdkDelegate* delegate = nullptr;
    int generation = 0; // a reset() drops callbacks still queued from before it
};

State& state() {
    static State s;
    return s;
}

} // namespace

void PushSdk::start(const QString& appId, const QString& appKey, const QString& appSecret,
                    PushSdkDelegate* delegate) {
    // The key and the secret are credentials: only their presence is recorded.
    sdk::Journal::record(
        "push", "start",
        {{"appId", appId}, {"hasAppKey", !appKey.isEmpty()}, {"hasAppSecret", !appSecret.isEmpty()}});
    State& s = state();
    s.started = true;
    s.appId = appId;
    s.delegate = delegate;
    const int generation = s.generation;
    const QString clientId =
        QString::fromLatin1(QCryptographicHash::hash(appId.toUtf8(), QCryptographicHash::Md5).toHex());
    QTimer::singleShot(0, qApp, [generation, clientId] {
        if (state().generation != generation || !state().delegate)
            return;
        state().delegate->onRegisterClient(clientId);
    });
}

bool PushSdk::isStarted() {
    return state().started;
}
QString PushSdk::appId() {
    return state().appId;
}

void PushSdk::registerDeviceToken(const QString& token) {
    sdk::Journal::record("push", "registerDeviceToken", {{"hasToken", !token.isEmpty()}});
    state().token = token;
}

QString PushSdk::deviceToken() {
    return state().token;
}

void PushSdk::sendFeedback(int actionId, const QString& taskId, const QString& messageId) {
    sdk::Journal::record("push", "sendFeedback",
                         {{"actionId", actionId}, {"taskId", taskId}, {"messageId", messageId}});
}

void PushSdk::setPushModeForOff(bool off) {
    sdk::Journal::record("push", "setPushModeForOff", {{"off", off}});
    const int generation = state().generation;
    QTimer::singleShot(0, qApp, [generation, off] {
        if (state().generation != generation || !state().delegate)
            return;
        state().delegate->onSetPushMode(off, QString());
    });
}

void PushSdk::deliverPayload(const QByteArray& payload, const QString& taskId, const QString& messageId,
                             bool offline) {
    const State& s = state();
    if (!s.started || !s.delegate)
        return;
    s.delegate->onReceivePayload(payload, taskId, messageId, offline, s.appId);
}

void PushSdk::reset() {
    const int generation = state().generation + 1;
    state() = State();
    state().generation = generation;
}

} // namespace plat
