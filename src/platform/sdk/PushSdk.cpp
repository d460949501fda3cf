// Tessaly worker client — the push-notification service: register, bind, one event stream, feedback.
#include "platform/sdk/PushSdk.h"

#include "platform/foundation/ApplicationExit.h"
#include "platform/foundation/Config.h"
#include "platform/net/ReplyLimits.h"
#include "platform/net/SendOnce.h"
#include "platform/net/SocketStream.h"
#include "platform/sdk/RemoteNotifications.h"
#include "platform/sdk/SdkJournal.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QSysInfo>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <functional>
#include <memory>

namespace plat {
namespace {

Q_LOGGING_CATEGORY(lcPushChannel, "tessaly.push.channel")

// The longest pause between two tries, in first pauses.
constexpr int kLongestRetryFactor = 60;

// The service's answers are a few hundred bytes, its events a few kilobytes. Anything far larger is not
// the service talking: the answer is given up, the event dropped with its connection.
constexpr qint64 kLongestAnswer = 64 * 1024;
constexpr qint64 kLongestEvent = 256 * 1024; // also the longest line
// What the stream's socket may hold unread between two passes of the event loop; the rest waits at the
// service.
constexpr qint64 kStreamReadChunk = 64 * 1024;
// Task and message ids remembered to know a push delivered again.
constexpr int kRememberedPushes = 256;
// Sends of one acknowledgement, the first included. The service takes an acknowledgement it already has
// as harmless, so one whose answer never came is sent again rather than left for a redelivery. A try
// that never left for the service (it waited for a connection in vain, or none could be made) is not a
// send; such tries are bounded apart, so that a service out of reach is not asked for ever.
constexpr int kFeedbackTries = 3;
constexpr int kFeedbackTriesUnsent = 8;

// This installation, as the service knows it: the same on every run on this machine.
QString installationId() {
    QByteArray seed = QSysInfo::machineUniqueId();
    if (seed.isEmpty())
        seed = QSysInfo::machineHostName().toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash("tessaly-push-installation:" + seed, QCryptographicHash::Sha256)
            .toHex()
            .left(32));
}

int keepAliveMs() {
    const int seconds = config::value("push/keepalive_seconds").toInt();
    return (seconds > 0 ? seconds : 25) * 1000;
}

// The first pause before a failed registration or a dropped stream is tried again.
int firstRetryMs() {
    const int ms = config::value("push/retry_ms").toInt();
    return ms > 0 ? ms : 1000;
}

int requestTimeoutMs() {
    const int seconds = config::value("push/request_timeout_seconds").toInt();
    return (seconds > 0 ? seconds : 20) * 1000;
}

const char* const kFailure = "tessalyFailure";
// The header a request's form travels in (url-encoded, like a form body), never the address: the
// app secret and tokens stay out of servers' logs.
const char* const kFormHeader = "X-Push-Form";

class Channel : public QObject {
public:
    Channel(QString appId, QString appKey, QString appSecret)
        : appId_(std::move(appId)), appKey_(std::move(appKey)), appSecret_(std::move(appSecret)),
          retryMs_(firstRetryMs()) {
        retry_.setSingleShot(true);
        watchdog_.setSingleShot(true);
        healthy_.setSingleShot(true);
        connect(&retry_, &QTimer::timeout, this,
                [this] { clientId_.isEmpty() ? registerClient() : openStream(); });
        // Silence for three keep-alive intervals means the stream is gone without a word.
        connect(&watchdog_, &QTimer::timeout, this, [this] {
            if (stream_)
                stream_->abort();
        });
        // A stream that has stood one keep-alive interval is a healthy one: the pauses start small again
        // once what it sent so far has been read to the end of an event.
        connect(&healthy_, &QTimer::timeout, this, [this] {
            stoodLong_ = true;
            if (buffer_.isEmpty() && data_.isEmpty())
                noteHealthy();
        });
    }
    ~Channel() override {
        if (stream_) {
            stream_->disconnect(this);
            delete stream_;
        }
        // The replies go before the network manager (a member, destroyed before the children are): it
        // ends its thread with them finished.
        for (QNetworkReply* reply : findChildren<QNetworkReply*>()) {
            reply->disconnect(this);
            reply->abort();
            delete reply;
        }
    }

    std::function<PushSdkDelegate*()> delegate;

    QString clientId() const { return clientId_; }
    bool isConnected() const { return connected_; }
    bool isPushModeOff() const { return pushModeOff_; }
    qint64 peakBuffered() const { return peakBuffered_; }

    void registerClient() {
        QUrlQuery form;
        form.addQueryItem("appId", appId_);
        form.addQueryItem("appKey", appKey_);
        form.addQueryItem("appSecret", appSecret_);
        form.addQueryItem("installation", installationId());
        send("register", form, [this](const QJsonObject& answer, const QString& error) {
            const QString id = answer.value("clientId").toString();
            if (!error.isEmpty() || id.isEmpty()) {
                report([&](PushSdkDelegate* d) {
                    d->onOccurError(error.isEmpty() ? answer.value("msg").toString() : error);
                });
                scheduleRetry();
                return;
            }
            clientId_ = id;
            pushModeOff_ = answer.value("pushModeOff").toBool();
            report([&](PushSdkDelegate* d) { d->onRegisterClient(id); });
            if (!token_.isNull())
                bind();
            openStream();
        });
    }

    void setToken(const QString& token) {
        token_ = token;
        if (!clientId_.isEmpty())
            bind();
    }

    void bind() {
        QUrlQuery form;
        form.addQueryItem("clientId", clientId_);
        form.addQueryItem("deviceToken", token_);
        send(
            "bind", form,
            [this](const QJsonObject& answer, const QString& error) {
                bound_ = error.isEmpty() && answer.value("code").toInt(-1) == 0;
                if (!bound_)
                    report([&](PushSdkDelegate* d) {
                        d->onOccurError(error.isEmpty() ? answer.value("msg").toString() : error);
                    });
            },
            Send::AtMostOnce);
    }

    void feedback(int actionId, const QString& taskId, const QString& messageId) {
        if (clientId_.isEmpty())
            return;
        QUrlQuery form;
        form.addQueryItem("clientId", clientId_);
        form.addQueryItem("actionId", QString::number(actionId));
        form.addQueryItem("taskId", taskId);
        form.addQueryItem("messageId", messageId);
        sendFeedback(form, 0, 0);
    }

    void setPushMode(bool off) {
        if (clientId_.isEmpty()) {
            QTimer::singleShot(0, this, [this, off] {
                report([&](PushSdkDelegate* d) {
                    d->onSetPushMode(off, QStringLiteral("push service not registered"));
                });
            });
            return;
        }
        QUrlQuery form;
        form.addQueryItem("clientId", clientId_);
        form.addQueryItem("off", off ? "1" : "0");
        send(
            "mode", form,
            [this, off](const QJsonObject& answer, const QString& error) {
                const bool ok = error.isEmpty() && answer.value("code").toInt(-1) == 0;
                const bool isOff = ok ? answer.value("off").toBool() : off;
                if (ok)
                    pushModeOff_ = isOff;
                const QString why =
                    ok ? QString() : (error.isEmpty() ? answer.value("msg").toString() : error);
                report([&](PushSdkDelegate* d) { d->onSetPushMode(isOff, why); });
            },
            Send::AtMostOnce);
    }

private:
    // An acknowledgement can be lost without the service having refused it: Qt fails every request still
    // waiting for a connection to a host when another connection to that host breaks, so a stream that
    // ends badly takes the acknowledgements queued beside it along; a busy service may also answer with
    // an error or not in time. Whatever the service answers in JSON is final (it knows the push or not).
    // Only a try that left for the service is one of the three sends: one that waited in Qt's queue
    // until its time-out, or failed there, is tried again without counting (kFeedbackTriesUnsent).
    // `sent`: the tries so far that left for the service; `unsent`: those that never did.
    void sendFeedback(const QUrlQuery& form, int sent, int unsent) {
        auto left = std::make_shared<bool>(false);
        QNetworkReply* reply = send(
            "feedback", form,
            [this, form, sent, unsent, left](const QJsonObject&, const QString& error) {
                if (error.isEmpty())
                    return;
                const int nowSent = sent + (*left ? 1 : 0);
                const int nowUnsent = unsent + (*left ? 0 : 1);
                if (nowSent >= kFeedbackTries || nowUnsent >= kFeedbackTriesUnsent) {
                    qCWarning(lcPushChannel) << "acknowledgement given up:" << error;
                    return;
                }
                qCInfo(lcPushChannel) << "acknowledgement not delivered, sent again:" << error
                                      << (*left ? "" : "(it never left)");
                const int pause = firstRetryMs() * std::min(nowSent + nowUnsent, kLongestRetryFactor);
                QTimer::singleShot(pause, this, [this, form, nowSent, nowUnsent] {
                    sendFeedback(form, nowSent, nowUnsent);
                });
            },
            Send::Counted);
        // Qt tells once the request is on the wire; whatever fails before that was no send.
        connect(reply, &QNetworkReply::requestSent, this, [left] { *left = true; });
    }

    template <class F> void report(F&& call) {
        if (PushSdkDelegate* d = delegate ? delegate() : nullptr)
            call(d);
    }

    // How a call goes out.
    enum class Send {
        Plain,      // may be sent again by Qt itself when the connection closes before any answer
        AtMostOnce, // a change: reaches the service at most once (see sendAtMostOnce)
        // Sent again by the caller instead, which counts only the tries that left: the time-out runs
        // while the request waits for a connection, and again in full from the moment it left.
        Counted,
    };

    QNetworkReply* send(const QString& path, const QUrlQuery& form,
                        std::function<void(const QJsonObject&, const QString&)> done,
                        Send how = Send::Plain) {
        QNetworkRequest request(PushSdk::serviceUrl().resolved(QUrl(path)));
        // A GET, so that the reply's read buffer limit holds from the first byte of the answer (a request
        // with a body starts later, unlimited); and uncompressed, so that a few bytes on the wire never
        // unfold into megabytes inside the network thread.
        request.setRawHeader(kFormHeader, form.query(QUrl::FullyEncoded).toUtf8());
        request.setRawHeader("Accept-Encoding", "identity");
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setTransferTimeout(15000);
        // A change still goes as a GET; it only carries an empty body Qt cannot send a second time.
        QNetworkReply* reply =
            how == Send::AtMostOnce ? sendAtMostOnce(nam_, request, "GET", QByteArray()) : nam_.get(request);
        reply->setParent(this);
        // Bounded in size as it arrives and in time as a whole: a service that answers without end, or
        // a byte at a time, neither fills the memory nor holds the channel.
        reply->setReadBufferSize(kLongestAnswer);
        // A request with a body (a change's empty one included) is handed to the network thread on a later
        // pass of the event loop, which takes no read buffer limit set before: it is given again then,
        // before any of the answer can arrive.
        if (how == Send::AtMostOnce)
            QMetaObject::invokeMethod(
                reply, [reply] { reply->setReadBufferSize(kLongestAnswer); }, Qt::QueuedConnection);
        const auto giveUp = [reply](const char* why) {
            if (reply->isFinished() || reply->property(kFailure).isValid())
                return;
            reply->setProperty(kFailure, QString::fromLatin1(why));
            reply->abort();
        };
        connect(reply, &QNetworkReply::metaDataChanged, this, [reply, giveUp] {
            if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kLongestAnswer)
                giveUp("answer too large");
        });
        // The answer is looked at as it arrives and given up, unread, once it is too long.
        auto answer = std::make_shared<QByteArray>();
        connect(reply, &QNetworkReply::readyRead, this, [reply, giveUp, answer] {
            if (answer->size() + reply->bytesAvailable() > kLongestAnswer) {
                answer->clear();
                giveUp("answer too large");
                return;
            }
            *answer += reply->readAll();
        });
        auto* clock = new QTimer(reply);
        clock->setSingleShot(true);
        connect(clock, &QTimer::timeout, reply, [giveUp] { giveUp("no answer in time"); });
        clock->start(requestTimeoutMs());
        if (how == Send::Counted)
            connect(reply, &QNetworkReply::requestSent, clock, [clock] { clock->start(requestTimeoutMs()); });
        connect(reply, &QNetworkReply::finished, this, [reply, answer, done = std::move(done)] {
            reply->deleteLater();
            if (!done)
                return;
            if (const QVariant why = reply->property(kFailure); why.isValid())
                return done({}, why.toString());
            if (reply->error() != QNetworkReply::NoError)
                return done({}, reply->errorString());
            *answer += reply->readAll();
            const plat::ReplyBody body = plat::decodeBody(reply, *answer, kLongestAnswer);
            if (body.error)
                return done({}, body.error->message);
            const QJsonDocument doc = QJsonDocument::fromJson(body.bytes);
            done(doc.object(), doc.isObject() ? QString() : QStringLiteral("unreadable answer"));
        });
        return reply;
    }

    // Every failure in a row doubles the pause before the next try: a service that takes the connection
    // and then breaks it at once (say over an event it keeps sending that the client cannot take) is
    // asked less and less often, not once a second for ever.
    void scheduleRetry() {
        retry_.start(retryMs_);
        retryMs_ = std::min(retryMs_ * 2, firstRetryMs() * kLongestRetryFactor);
    }

    // The stream has stood one keep-alive interval: the service works. The pauses start small again, and
    // a later 404 is a restart of the service, answered by registering at once.
    void noteHealthy() {
        healthy_.stop();
        stoodLong_ = false;
        retryMs_ = firstRetryMs();
        forgottenAgain_ = false;
    }

    void openStream() {
        if (stream_)
            return;
        QUrl url = PushSdk::serviceUrl().resolved(QUrl("stream"));
        QUrlQuery query;
        query.addQueryItem("clientId", clientId_);
        url.setQuery(query);
        buffer_.clear();
        resetEvent();
        // A socket of the stream's own, its read buffer bounded before the first byte: the service's
        // bytes stay with it until the channel reads them. (A network manager's reply takes its read limit
        // only after its thread has started reading.)
        stream_ = new SocketStream(url, {{"Accept", "text/event-stream"}, {"Cache-Control", "no-cache"}},
                                   kStreamReadChunk, this);
        // The silence watchdog runs from the request on: a service that takes the request and never
        // answers it is asked again like one that fell silent later.
        watchdog_.start(3 * keepAliveMs());
        connect(stream_, &SocketStream::readyRead, this, [this] { readStream(); });
        connect(stream_, &SocketStream::finished, this, [this] {
            SocketStream* reply = stream_;
            stream_ = nullptr;
            // The service is up but no longer knows this client (it restarted): register again.
            const bool forgotten = reply && reply->statusCode() == 404;
            if (reply)
                reply->deleteLater();
            if (forgotten) {
                clientId_.clear();
                bound_ = false;
            }
            watchdog_.stop();
            healthy_.stop();
            stoodLong_ = false;
            const bool wasConnected = connected_;
            connected_ = false;
            if (wasConnected)
                report([](PushSdkDelegate* d) { d->onNotifySdkState(PushSdk::Stopped); });
            // The pause grown while the service was away says nothing about the one that has just come
            // back: register now, and begin again from the first pause. Only a healthy stream since (see
            // noteHealthy) makes the next 404 a new restart: a service that forgets the client on every
            // stream, or ends a stream at once and forgets the client on the next one (a crash loop), is
            // only asked as often as the pauses allow.
            if (forgotten && !forgottenAgain_) {
                forgottenAgain_ = true;
                retryMs_ = firstRetryMs();
                retry_.start(0);
                return;
            }
            scheduleRetry();
        });
        stream_->start();
    }

    void readStream() {
        if (!stream_)
            return;
        if (!connected_) {
            if (stream_->statusCode() != 200) {
                stream_->abort();
                return;
            }
            connected_ = true;
            // The pauses start small again only once this stream has proved itself (see healthy_).
            stoodLong_ = false;
            healthy_.start(keepAliveMs());
            // The client id may have changed hands; the token goes with it again.
            if (!token_.isNull() && !bound_)
                bind();
            report([](PushSdkDelegate* d) { d->onNotifySdkState(PushSdk::Started); });
        }
        watchdog_.start(3 * keepAliveMs());
        while (stream_ && stream_->bytesAvailable() > 0) {
            const QByteArray chunk = stream_->read(kStreamReadChunk);
            const qsizetype searchFrom = buffer_.size();
            buffer_ += chunk;
            notePeak(stream_->bytesAvailable());
            qsizetype start = 0;
            for (qsizetype nl = buffer_.indexOf('\n', searchFrom); nl >= 0;
                 nl = buffer_.indexOf('\n', start)) {
                QByteArray line = buffer_.mid(start, nl - start);
                start = nl + 1;
                if (line.endsWith('\r'))
                    line.chop(1);
                takeLine(line);
                if (!stream_)
                    return; // reset from inside a callback, or the event was dropped
            }
            buffer_.remove(0, start);
            if (buffer_.size() > kLongestEvent)
                return dropStream("a line without end");
        }
    }

    // Closes the stream over what it sent; it is opened again as after any drop.
    void dropStream(const char* why) {
        qCWarning(lcPushChannel) << "stream dropped:" << why;
        buffer_.clear();
        resetEvent();
        if (stream_)
            stream_->abort();
    }

    void notePeak(qint64 unread) {
        peakBuffered_ = std::max(peakBuffered_, qint64(buffer_.size() + data_.size()) + unread);
    }

    void takeLine(const QByteArray& line) {
        if (line.isEmpty()) {
            if (stoodLong_)
                noteHealthy();
            dispatch();
            return;
        }
        if (line.startsWith(':'))
            return; // comment: keep-alive
        const qsizetype colon = line.indexOf(':');
        const QByteArray field = colon < 0 ? line : line.left(colon);
        QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
        if (value.startsWith(' '))
            value.remove(0, 1);
        if (field == "event")
            event_ = value;
        else if (field == "data") {
            if (data_.size() + value.size() + 1 > kLongestEvent)
                return dropStream("event too large");
            if (!data_.isEmpty())
                data_ += '\n';
            data_ += value;
        }
    }

    // Whether a push with this task id or message id was handed on before; remembers it otherwise.
    bool seenBefore(const QString& taskId, const QString& messageId) {
        QStringList keys;
        if (!taskId.isEmpty())
            keys << "t:" + taskId;
        if (!messageId.isEmpty())
            keys << "m:" + messageId;
        for (const QString& key : keys)
            if (seen_.contains(key))
                return true;
        for (const QString& key : keys) {
            seen_.insert(key);
            seenOrder_.append(key);
        }
        while (seenOrder_.size() > 2 * kRememberedPushes)
            seen_.remove(seenOrder_.takeFirst());
        return false;
    }

    void resetEvent() {
        event_ = "message";
        data_.clear();
    }

    void dispatch() {
        const QByteArray name = event_;
        const QJsonObject data = QJsonDocument::fromJson(data_).object();
        resetEvent();
        const QString taskId = data.value("taskId").toString();
        const QString messageId = data.value("messageId").toString();
        if ((name == "payload" || name == "notification") && seenBefore(taskId, messageId)) {
            // Delivered again (the service did not have the acknowledgement when the stream broke): it
            // was handed on once; the service hears of it again and nothing else happens.
            qCInfo(lcPushChannel) << "push delivered again, not handed on:" << taskId << messageId;
            feedback(PushSdk::kReceivedAction, taskId, messageId);
            return;
        }
        if (name == "payload") {
            const QByteArray payload = data.value("payload").toString().toUtf8();
            const bool offline = data.value("offline").toBool();
            const QString app = data.value("appId").toString();
            report(
                [&](PushSdkDelegate* d) { d->onReceivePayload(payload, taskId, messageId, offline, app); });
        } else if (name == "notification") {
            // The service acknowledges a notification for the system; the application sees only its
            // dictionary.
            feedback(PushSdk::kReceivedAction, taskId, messageId);
            RemoteNotifications::deliverRemoteNotification(data.value("userInfo").toObject().toVariantMap(),
                                                           data.value("tapped").toBool(),
                                                           data.value("offline").toBool());
        }
    }

    QString appId_, appKey_, appSecret_;
    QString clientId_;
    QString token_;
    bool bound_ = false;
    bool connected_ = false;
    bool pushModeOff_ = false; // as the service last reported it
    int retryMs_;
    // A 404 has had its registration at once, and no stream has stood healthy since: the next 404 waits
    // its pause.
    bool forgottenAgain_ = false;
    QNetworkAccessManager nam_;
    QPointer<SocketStream> stream_;
    QTimer retry_;
    QTimer watchdog_;
    QTimer healthy_;         // from the stream's start, one keep-alive interval
    bool stoodLong_ = false; // healthy_ fired while an event was still being read
    QByteArray buffer_;
    QByteArray event_ = "message";
    QByteArray data_;
    QSet<QString> seen_;
    QList<QString> seenOrder_;
    qint64 peakBuffered_ = 0;
};

struct State {
    bool started = false;
    bool endsWithApplication = false; // the application object ends the channel before it goes
    QString appId;
    QString token;
    PushSdkDelegate* delegate = nullptr;
    Channel* channel = nullptr;
    int generation = 0; // a reset() drops callbacks still queued from before it
};

State& state() {
    static State s;
    return s;
}

// The channel's network manager runs a thread of its own and its replies hold connections: both end
// while the application object still stands, however the process quits (the stream and a registration
// may be open). Called when the application quits, or at the latest first thing in the application
// object's destructor (see runBeforeApplicationEnds).
void endWithApplication() {
    state().endsWithApplication = false;
    delete state().channel;
    state().channel = nullptr;
    state().delegate = nullptr;
    ++state().generation;
}

} // namespace

QUrl PushSdk::serviceUrl() {
    QString text = config::value("push/service_url");
    if (text.isEmpty()) {
        QUrl api(config::value("api/base_url"));
        api.setPath("/push/");
        api.setQuery(QString());
        return api;
    }
    if (!text.endsWith('/'))
        text += '/';
    return QUrl(text);
}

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
    delete s.channel;
    s.channel = new Channel(appId, appKey, appSecret);
    s.channel->delegate = [] { return state().delegate; };
    if (!s.endsWithApplication) {
        s.endsWithApplication = true;
        plat::runBeforeApplicationEnds(QCoreApplication::instance(), endWithApplication);
    }
    if (!s.token.isNull())
        s.channel->setToken(s.token);
    const int generation = s.generation;
    QTimer::singleShot(0, s.channel, [generation] {
        if (state().generation == generation && state().channel)
            state().channel->registerClient();
    });
}

bool PushSdk::isStarted() {
    return state().started;
}
QString PushSdk::appId() {
    return state().appId;
}
QString PushSdk::clientId() {
    return state().channel ? state().channel->clientId() : QString();
}
bool PushSdk::isConnected() {
    return state().channel && state().channel->isConnected();
}
qint64 PushSdk::peakBufferedBytes() {
    return state().channel ? state().channel->peakBuffered() : 0;
}

void PushSdk::registerDeviceToken(const QString& token) {
    sdk::Journal::record("push", "registerDeviceToken", {{"hasToken", !token.isEmpty()}});
    state().token = token;
    if (state().channel)
        state().channel->setToken(token);
}

QString PushSdk::deviceToken() {
    return state().token;
}

void PushSdk::sendFeedback(int actionId, const QString& taskId, const QString& messageId) {
    sdk::Journal::record("push", "sendFeedback",
                         {{"actionId", actionId}, {"taskId", taskId}, {"messageId", messageId}});
    if (state().channel)
        state().channel->feedback(actionId, taskId, messageId);
}

bool PushSdk::isPushModeOff() {
    return state().channel && state().channel->isPushModeOff();
}

void PushSdk::setPushModeForOff(bool off) {
    sdk::Journal::record("push", "setPushModeForOff", {{"off", off}});
    if (state().channel) {
        state().channel->setPushMode(off);
        return;
    }
    const int generation = state().generation;
    QTimer::singleShot(0, qApp, [generation, off] {
        if (state().generation != generation || !state().delegate)
            return;
        state().delegate->onSetPushMode(off, QStringLiteral("push service not started"));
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
    const bool endsWithApplication = state().endsWithApplication;
    delete state().channel;
    state() = State();
    state().generation = generation;
    state().endsWithApplication = endsWithApplication;
}

} // namespace plat
