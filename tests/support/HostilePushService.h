// Tessaly tests — a push service that misbehaves on purpose, on 127.0.0.1: its register and bind answers
// and each of its event streams do what the test scripted, and it counts what it was asked and sent.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

namespace testsupport {

class HostilePushService {
public:
    // How register or bind answer.
    enum class Answer {
        Normal,   // {"code":0,...} at once
        Endless,  // a JSON-looking answer that never ends, as fast as the client takes it
        Dripping, // the first bytes of an answer, then one byte every 300 ms, never the end
    };
    // What one event stream does.
    enum class Stream {
        Events,          // ": open", the scripted events, then a keep-alive comment every 200 ms
        Silent,          // takes the request and never answers it (no headers, nothing)
        EndlessLine,     // ": open", then a "data:" line that never ends
        HugeEvent,       // ": open", one payload event of 200 MB in 64 KiB lines, then the scripted events
        EventsThenClose, // ": open", the scripted events, then the connection closes
        OversizedPush,   // ": open", one well-formed payload event a little over 256 KiB, then the scripted
                         // events (as a service does that resends first what was never acknowledged)
        NotFound,        // 404 at once, as a service that restarted and no longer knows the client
        Unavailable,     // 503 at once, as a service that is up but cannot take the stream
    };
    // The ids of the OversizedPush stream's event.
    static constexpr const char* kOversizedTaskId = "T-oversized";
    static constexpr const char* kOversizedMessageId = "M-oversized";

    HostilePushService();
    ~HostilePushService();
    HostilePushService(const HostilePushService&) = delete;
    HostilePushService& operator=(const HostilePushService&) = delete;

    // "http://127.0.0.1:<port>/push/", the form of the "push/service_url" setting.
    QString serviceUrl() const;
    // Points the client's push channel at this service (the "push/service_url" override) while it lives.
    void useAsPushService();

    void setRegisterAnswer(Answer answer);
    void setBindAnswer(Answer answer);
    // What the streams opened from now on do, in order; the last one stays for every later stream, or,
    // with `repeat`, the whole list begins again.
    void scriptStreams(const QList<Stream>& streams, bool repeat = false);
    // The events every stream writes (complete "event:"/"data:" blocks, see event()).
    void setEvents(const QByteArray& events);
    // Ends the streams open now (the next ones follow the script).
    void closeStreams();
    // The next `count` acknowledgements are answered 503 and not counted as received.
    void refuseFeedbacks(int count);
    // The next `count` acknowledgements are counted as received at once and answered `ms` later.
    void holdFeedbacks(int count, int ms);

    // One event as the push service writes it: "payload" (a payload for the delegate) or "notification"
    // (a system notification whose alert body is `payload`).
    static QByteArray event(const QString& name, const QString& taskId, const QString& messageId,
                            const QByteArray& payload, bool offline = false);

    int registrations() const;
    int binds() const;
    int streamsOpened() const;
    // When each registration and each stream request arrived, in milliseconds since the service started,
    // and what each stream did.
    QList<qint64> registrationTimes() const;
    QList<QPair<qint64, Stream>> streamTimes() const;
    // Acknowledgements received: (task id, message id), oldest first.
    QList<QPair<QString, QString>> feedbacks() const;
    // Every acknowledgement request that arrived, refused ones included: (task id, message id).
    QList<QPair<QString, QString>> feedbackRequests() const;
    // Everything written so far, answers and streams.
    qint64 bytesWritten() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace testsupport
