// tessaly-sandbox — the push service: registered clients, their device tokens, one event stream per
// client, the queue of pushes for clients that are away, and the acknowledgements.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace sandbox::push {

// One push on its way to a client.
struct Push {
    QString taskId;
    QString messageId;
    QString clientId;
    QString road;            // "sdk": handed to the push service's delegate; "system": a system notification
    QByteArray body;         // sdk: the payload bytes; system: the notification dictionary as JSON
    bool tapped = false;     // system: the worker opened it from the notification centre
    quint64 deliveredOn = 0; // the stream that carried it (0: not yet)
    bool offline = false;    // carried when the client came back, not while it was connected
    bool acknowledged = false;
    int actionId = 0;
    int acknowledgements = 0;
};

// What a stream writes for one push (an event-stream event, "event:" and "data:" lines).
QByteArray eventText(const Push& push, const QString& appId);

// The longest event the client takes (its own cap, in bytes). A longer one is dropped by the client with
// its connection, unacknowledged, so it would go out again first on every reconnect and hold up every push
// behind it: it is refused when it is sent.
constexpr qsizetype kLongestEvent = 256 * 1024;

class Hub {
public:
    static Hub& instance();
    Hub();

    // Checks the three credentials against the push settings; the client id (the same for the same
    // installation every time), or a null text when they do not match.
    QString registerClient(const QString& appId, const QString& appKey, const QString& appSecret,
                           const QString& installation);
    bool isRegistered(const QString& clientId) const;
    bool bindToken(const QString& clientId, const QString& token);
    // The client bound to a device token (null when none).
    QString clientForToken(const QString& token) const;
    QString appIdOf(const QString& clientId) const;

    // Queues a push; a connected client gets it at once, one away when its stream comes back. Nothing
    // when its event would be longer than the client takes (`eventBytes`: how long it would be).
    std::optional<Push> send(const QString& clientId, const QString& road, const QByteArray& body, bool tapped,
                             qsizetype* eventBytes = nullptr);
    // Records an acknowledgement; false for an unknown push.
    bool acknowledge(const QString& clientId, const QString& taskId, const QString& messageId, int actionId);
    // Push mode: while off, pushes wait as for a client that is away; switched on again, the ones that
    // waited go out as offline ones.
    void setPushModeOff(const QString& clientId, bool off);
    bool isPushModeOff(const QString& clientId) const;

    // A stream opens (its number) and closes. Pushes not acknowledged and not carried by this stream go
    // out on it as offline ones.
    quint64 attach(const QString& clientId);
    void detach(quint64 stream);
    // Waits up to `timeoutMs` for pushes for the stream (returned, marked carried) or for the stream to
    // be cut (`cut` set). An empty list and no cut: time for a keep-alive.
    QList<Push> wait(quint64 stream, int timeoutMs, bool* cut);
    // Gives pushes back that could not be written: they go out again when the client is back.
    void putBack(const QList<Push>& pushes);
    // Ends every open stream (the channel's fault switch).
    void cutAll();
    void stop();

    // The admin view: clients and pushes.
    QJsonObject state() const;
    void reset();

private:
    struct Client {
        QString id;
        QString appId;
        QString token;
        bool modeOff = false;
        quint64 stream = 0; // the open stream, 0 when away
    };
    Client* client(const QString& id);
    const Client* client(const QString& id) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    QList<Client> clients_;
    QList<Push> pushes_;
    quint64 nextStream_ = 0;
    // Push ids are this run's mark and a count: the client remembers the ids it has seen across the
    // service's restarts, and takes a push under an id it knows for one it has already handed on.
    QString run_;
    quint64 nextTask_ = 0;
    quint64 cutGeneration_ = 0;
    bool stopping_ = false;
    QHash<quint64, quint64> streamCut_; // stream -> cut generation when it opened
};

} // namespace sandbox::push
