// tessaly-sandbox — the push service's state: clients, streams, queue and acknowledgements.
#include "PushChannel.h"

#include "platform/foundation/Config.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <chrono>

namespace sandbox::push {

// Builds one server-sent event: an id line with the task id, the event name, a single compact JSON
// data line and a blank line ending it. On the "system" road the body is parsed as a JSON object
// (one that is not gives an empty object) and goes under "userInfo"; on any other road it goes as
// text under "payload", beside the app id.
QByteArray eventText(const Push& push, const QString& appId) {
    QJsonObject data{{"taskId", push.taskId}, {"messageId", push.messageId}, {"offline", push.offline}};
    QByteArray name;
    if (push.road == "system") {
        name = "notification";
        data.insert("userInfo", QJsonDocument::fromJson(push.body).object());
        data.insert("tapped", push.tapped);
    } else {
        name = "payload";
        data.insert("appId", appId);
        data.insert("payload", QString::fromUtf8(push.body));
    }
    return "id: " + push.taskId.toUtf8() + "\nevent: " + name +
           "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

// A function-local static: one hub per process, built on the first call.
Hub& Hub::instance() {
    static Hub hub;
    return hub;
}

// The start time (milliseconds) and a random part: two runs, also two started in the same millisecond or
// with the clock set back, do not share it.
Hub::Hub()
    : run_(QString::number(QDateTime::currentMSecsSinceEpoch(), 36).toUpper() +
           QString::number(QRandomGenerator::system()->bounded(36 * 36 * 36 * 36), 36)
               .rightJustified(4, '0')
               .toUpper()) {}

// A linear search that expects mutex_ to be held, as every public method locks it before calling;
// the pointer is into clients_ and holds only until that list changes.
Hub::Client* Hub::client(const QString& id) {
    for (Client& c : clients_)
        if (c.id == id)
            return &c;
    return nullptr;
}

const Hub::Client* Hub::client(const QString& id) const {
    for (const Client& c : clients_)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Wrong credentials give an empty id. The id is the first 32 hex digits of the SHA-1 of
// "appId:installation", so an installation that registers again gets the same id and no second
// entry.
QString Hub::registerClient(const QString& appId, const QString& appKey, const QString& appSecret,
                            const QString& installation) {
    if (appId != config::value("push/app_id") || appKey != config::value("push/app_key") ||
        appSecret != config::value("push/app_secret"))
        return {};
    const QString id = QString::fromLatin1(
        QCryptographicHash::hash((appId + ':' + installation).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(32));
    std::lock_guard lock(mutex_);
    if (!client(id))
        clients_.append({id, appId, {}, false, 0});
    return id;
}

bool Hub::isRegistered(const QString& clientId) const {
    std::lock_guard lock(mutex_);
    return client(clientId) != nullptr;
}

bool Hub::bindToken(const QString& clientId, const QString& token) {
    std::lock_guard lock(mutex_);
    Client* c = client(clientId);
    if (!c)
        return false;
    // A token belongs to one installation: an older binding of it goes.
    for (Client& other : clients_)
        if (other.token == token)
            other.token.clear();
    c->token = token;
    return true;
}

// An empty token matches nothing, so clients with no bound token are never returned.
QString Hub::clientForToken(const QString& token) const {
    std::lock_guard lock(mutex_);
    for (const Client& c : clients_)
        if (!token.isEmpty() && c.token == token)
            return c.id;
    return {};
}

QString Hub::appIdOf(const QString& clientId) const {
    std::lock_guard lock(mutex_);
    const Client* c = client(clientId);
    return c ? c->appId : QString();
}

std::optional<Push> Hub::send(const QString& clientId, const QString& road, const QByteArray& body,
                              bool tapped, qsizetype* eventBytes) {
    std::lock_guard lock(mutex_);
    Push p;
    // The counter advances only once the push is accepted, so a push refused as too long uses up
    // no number; task 7 of a run reads "T<run>-000007".
    const quint64 n = nextTask_ + 1;
    p.taskId = QString("T%1-%2").arg(run_).arg(n, 6, 10, QChar('0'));
    p.messageId = QString("M%1-%2").arg(run_).arg(n, 6, 10, QChar('0'));
    p.clientId = clientId;
    p.road = road;
    p.body = body;
    p.tapped = tapped;
    // As long as it can get: "offline" false is the longer spelling.
    const Client* c = client(clientId);
    const qsizetype bytes = eventText(p, c ? c->appId : QString()).size();
    // The size is reported even when the push is refused.
    if (eventBytes)
        *eventBytes = bytes;
    if (bytes > kLongestEvent)
        return std::nullopt;
    nextTask_ = n;
    pushes_.append(p);
    changed_.notify_all();
    return p;
}

bool Hub::acknowledge(const QString& clientId, const QString& taskId, const QString& messageId,
                      int actionId) {
    std::lock_guard lock(mutex_);
    for (Push& p : pushes_)
        if (p.clientId == clientId && p.taskId == taskId && p.messageId == messageId) {
            p.acknowledged = true;
            p.actionId = actionId;
            ++p.acknowledgements;
            return true;
        }
    return false;
}

void Hub::setPushModeOff(const QString& clientId, bool off) {
    std::lock_guard lock(mutex_);
    if (Client* c = client(clientId)) {
        // Pushes held while pushes were off are not news any more when they come on again: they go out
        // as offline ones, which the client acknowledges and drops, not as a burst of live ones.
        if (c->modeOff && !off)
            for (Push& p : pushes_)
                if (p.clientId == clientId && p.deliveredOn == 0)
                    p.offline = true;
        c->modeOff = off;
        changed_.notify_all();
    }
}

bool Hub::isPushModeOff(const QString& clientId) const {
    std::lock_guard lock(mutex_);
    const Client* c = client(clientId);
    return c && c->modeOff;
}

quint64 Hub::attach(const QString& clientId) {
    std::lock_guard lock(mutex_);
    Client* c = client(clientId);
    if (!c)
        return 0;
    // Numbering starts at 1, so 0 can mean both "no stream" here and "not connected" on a client.
    const quint64 stream = ++nextStream_;
    // A newer stream of the same client replaces the older one.
    c->stream = stream;
    // Records the current cut generation; a later cutAll() makes it differ, which is how wait()
    // learns this stream was cut.
    streamCut_.insert(stream, cutGeneration_);
    for (Push& p : pushes_)
        if (p.clientId == clientId && !p.acknowledged && p.deliveredOn != 0) {
            p.deliveredOn = 0; // carried by a stream that is gone: it goes out again
            p.offline = true;
        }
    for (Push& p : pushes_)
        if (p.clientId == clientId && p.deliveredOn == 0)
            p.offline = true; // waited while the client was away
    changed_.notify_all();
    return stream;
}

// Dropping the stream from streamCut_ makes a wait() on it return as cut; only the client still
// holding this stream loses it, so a newer stream stays attached.
void Hub::detach(quint64 stream) {
    std::lock_guard lock(mutex_);
    streamCut_.remove(stream);
    for (Client& c : clients_)
        if (c.stream == stream)
            c.stream = 0;
    changed_.notify_all();
}

QList<Push> Hub::wait(quint64 stream, int timeoutMs, bool* cut) {
    std::unique_lock lock(mutex_);
    QList<Push> out;
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto ready = [&] {
        // Ready also when the stream is unknown or cut, so a waiting stream returns at once rather
        // than sitting out its timeout.
        if (stopping_ || !streamCut_.contains(stream) || streamCut_.value(stream) != cutGeneration_)
            return true;
        for (const Client& c : clients_)
            if (c.stream == stream) {
                if (c.modeOff)
                    return false;
                for (const Push& p : pushes_)
                    if (p.clientId == c.id && p.deliveredOn == 0)
                        return true;
                return false;
            }
        return true; // replaced by a newer stream of its client
    };
    // The predicate is checked again on every wake; at `due` the wait returns even when nothing is
    // ready, and then the list is empty and `cut` false.
    changed_.wait_until(lock, due, ready);
    const Client* owner = nullptr;
    for (const Client& c : clients_)
        if (c.stream == stream)
            owner = &c;
    *cut = stopping_ || !owner || streamCut_.value(stream) != cutGeneration_;
    // With pushes off, pending pushes stay pending and nothing is marked delivered.
    if (*cut || owner->modeOff)
        return out;
    for (Push& p : pushes_)
        if (p.clientId == owner->id && p.deliveredOn == 0) {
            // Marking them with this stream keeps a later wait() from taking them again; attach()
            // or putBack() makes them pending once more.
            p.deliveredOn = stream;
            out.append(p);
        }
    return out;
}

// For pushes a stream took but did not get out: each unacknowledged one goes back to pending, as
// an offline one.
void Hub::putBack(const QList<Push>& pushes) {
    std::lock_guard lock(mutex_);
    for (const Push& back : pushes)
        for (Push& p : pushes_)
            if (p.taskId == back.taskId && !p.acknowledged) {
                p.deliveredOn = 0;
                p.offline = true;
            }
}

void Hub::cutAll() {
    std::lock_guard lock(mutex_);
    // Raises the generation past every recorded one, so each stream attached so far ends as cut,
    // while streams attached later record the new value and go on.
    ++cutGeneration_;
    changed_.notify_all();
}

void Hub::stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
}

QJsonObject Hub::state() const {
    std::lock_guard lock(mutex_);
    QJsonArray clients, pushes;
    for (const Client& c : clients_)
        clients.append(QJsonObject{{"clientId", c.id},
                                   {"deviceToken", c.token},
                                   {"connected", c.stream != 0},
                                   {"pushModeOff", c.modeOff}});
    for (const Push& p : pushes_)
        pushes.append(QJsonObject{{"taskId", p.taskId},
                                  {"messageId", p.messageId},
                                  {"clientId", p.clientId},
                                  {"road", p.road},
                                  {"payload", QString::fromUtf8(p.body)},
                                  {"delivered", p.deliveredOn != 0},
                                  {"offline", p.offline},
                                  {"acknowledged", p.acknowledged},
                                  {"acknowledgements", p.acknowledgements},
                                  {"actionId", p.actionId}});
    return {{"code", 0}, {"clients", clients}, {"pushes", pushes}};
}

// Clears pushes only: clients stay registered and the task counter keeps rising, so no id comes
// back.
void Hub::reset() {
    std::lock_guard lock(mutex_);
    pushes_.clear();
    changed_.notify_all();
}

} // namespace sandbox::push
