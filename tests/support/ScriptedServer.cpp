// Tessaly tests — a scripted HTTP server on 127.0.0.1 that answers per path and records every request.
#include "support/ScriptedServer.h"

#include "BadTypes.h"
#include "MultipartParser.h"
#include "platform/foundation/Config.h"
#include "support/Wait.h"

#include <QHash>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace testsupport {
namespace {

// httplib parses multipart bodies itself and then keeps no raw body; the recorder wants both, so the
// pre-routing hook hides the content type under this name and the handler parses the body itself.
constexpr const char* kHiddenContentType = "X-Scripted-Original-Content-Type";

// Turns '+' into a blank before percent-decoding, as form encoding requires. For example, "a+b%21"
// becomes "a b!". Decoding first would turn an escaped "%2B" into a blank as well.
QString decodeFormComponent(QByteArray text) {
    text.replace('+', ' ');
    return QUrl::fromPercentEncoding(text);
}

// Splits only on '&' and skips empty items, so "a=1&&b" yields two pairs. Only the first '='
// splits an item, so "k=a=b" gives "k" the value "a=b". Duplicate keys are all kept, in the order
// sent.
QList<QPair<QString, QString>> parseQuery(const QByteArray& raw) {
    QList<QPair<QString, QString>> pairs;
    for (const QByteArray& item : raw.split('&')) {
        if (item.isEmpty())
            continue;
        // An item without '=' gets an empty but non-null value, so hasQuery() finds it and
        // queryValue() returns "" rather than null.
        const int eq = item.indexOf('=');
        if (eq < 0)
            pairs.append({decodeFormComponent(item), QString("")});
        else
            pairs.append({decodeFormComponent(item.left(eq)), decodeFormComponent(item.mid(eq + 1))});
    }
    return pairs;
}

// Keeps the parts in body order and copies each one's name, filename, content type and bytes
// unchanged.
QList<RecordedPart> parseMultipart(const QByteArray& body, const QByteArray& boundary) {
    QList<RecordedPart> parts;
    for (const sandbox::multipart::Part& part : sandbox::multipart::parse(body, boundary))
        parts.append({part.name, part.filename, part.contentType, part.bytes});
    return parts;
}

} // namespace

// Returns the first value when a key repeats. Absence gives a null string, which a caller can tell
// from the empty value of a bare "k".
QString RecordedRequest::queryValue(const QString& key) const {
    for (const auto& [k, v] : query)
        if (k == key)
            return v;
    return {};
}

bool RecordedRequest::hasQuery(const QString& key) const {
    for (const auto& pair : query)
        if (pair.first == key)
            return true;
    return false;
}

// record() stores every header name lower-cased, so lower-casing the asked name makes the lookup
// case-insensitive. A repeated header yields its first value.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    const QByteArray lower = name.toLower();
    for (const auto& [k, v] : headers)
        if (k == lower)
            return v;
    return {};
}

QList<RecordedPart> RecordedRequest::partsNamed(const QString& name) const {
    QList<RecordedPart> out;
    for (const RecordedPart& part : parts)
        if (part.name == name)
            out.append(part);
    return out;
}

// Skips file parts even when they share the name, so a file and a field called "x" still give the
// field's text.
QString RecordedRequest::field(const QString& name) const {
    for (const RecordedPart& part : parts)
        if (part.name == name && !part.isFile())
            return part.text();
    return {};
}

// Goes through json(), so the mistyped object goes out with status 200 and the default JSON
// content type.
ScriptedAnswer ScriptedAnswer::badTypes(const QJsonObject& object) {
    return json(sandbox::wrongTypes(object).toObject());
}

ScriptedAnswer ScriptedAnswer::json(const QJsonObject& object, int status) {
    ScriptedAnswer a;
    a.status = status;
    // Compact output keeps the body free of layout whitespace, so the byte counts that cutShort()
    // and Garble halve are those of the object itself.
    a.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return a;
}

ScriptedAnswer ScriptedAnswer::text(const QByteArray& body, const QByteArray& contentType, int status) {
    ScriptedAnswer a;
    a.status = status;
    a.body = body;
    a.contentType = contentType;
    return a;
}

// serve() applies the delay before dropping, so a client sees a silent wait and then a closed
// connection.
ScriptedAnswer ScriptedAnswer::dropped(int delayMs) {
    ScriptedAnswer a;
    a.fault = Fault::Drop;
    a.delayMs = delayMs;
    return a;
}

ScriptedAnswer ScriptedAnswer::stalled(const QJsonObject& object) {
    ScriptedAnswer a = json(object);
    a.fault = Fault::Stall;
    return a;
}

ScriptedAnswer ScriptedAnswer::dripping(const QJsonObject& object, int intervalMs) {
    ScriptedAnswer a = json(object);
    a.fault = Fault::Drip;
    a.dripIntervalMs = intervalMs;
    return a;
}

ScriptedAnswer ScriptedAnswer::oversized(qint64 bytes, bool announceLength) {
    ScriptedAnswer a;
    a.fault = Fault::Oversize;
    a.oversizeBytes = bytes;
    a.announceLength = announceLength;
    return a;
}

ScriptedAnswer ScriptedAnswer::cutShort(const QJsonObject& object) {
    ScriptedAnswer a = json(object);
    // Padded with blanks to twice its length, so the half that arrives is the whole object: only the
    // broken transfer tells it from a complete answer.
    a.body += QByteArray(a.body.size(), ' ');
    // For example, {"code":0} is 10 bytes; padded, it is 20. The announced length is 20, but
    // streamFault() sends only bytes 0 to 9.
    a.fault = Fault::CutShort;
    return a;
}

// Shared by the test thread and httplib's worker threads. The mutex guards script, fallback and
// recorded. prefix and port are written in the constructor before the listening thread starts.
// stopping is atomic because streaming providers poll it without the lock.
struct ScriptedServer::Impl {
    QString prefix;
    httplib::Server server;
    std::thread thread;
    int port = -1;
    bool overridesBase = false;
    std::atomic<bool> keepAlive{false};

    std::atomic<bool> stopping{false}; // ends the streaming faults when the server goes away
    mutable std::mutex mutex;
    QHash<QString, Handler> script;
    // Answers 404 with the body {"code":404,"msg":"not scripted"} until setFallback() replaces it.
    ScriptedAnswer fallback = ScriptedAnswer::json(QJsonObject{{"code", 404}, {"msg", "not scripted"}}, 404);
    QList<RecordedRequest> recorded;

    // The route strips the prefix: with "/app/", the path "/app/home/index" gives "home/index". A
    // path outside the prefix keeps its full form, so it can only match a key written as that full
    // path.
    RecordedRequest record(const httplib::Request& req) const {
        RecordedRequest r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        r.route = r.path.startsWith(prefix) ? r.path.mid(prefix.size()) : r.path;
        const QByteArray target = QByteArray::fromStdString(req.target);
        const int q = target.indexOf('?');
        if (q >= 0)
            r.rawQuery = QString::fromLatin1(target.mid(q + 1));
        r.query = parseQuery(r.rawQuery.toLatin1());
        QByteArray contentType;
        for (const auto& [k, v] : req.headers) {
            QByteArray name = QByteArray::fromStdString(k).toLower();
            // Renames the header the pre-routing hook hid back to content-type. The recorded
            // headers then look as sent, and the boundary can be read from it.
            if (name == QByteArray(kHiddenContentType).toLower())
                name = "content-type";
            if (name == "content-type")
                contentType = QByteArray::fromStdString(v);
            r.headers.append({name, QByteArray::fromStdString(v)});
        }
        r.remotePort = req.remote_port;
        r.body = QByteArray::fromStdString(req.body);
        if (contentType.startsWith("multipart/form-data"))
            r.parts = parseMultipart(r.body, sandbox::multipart::headerParam(contentType, "boundary"));
        return r;
    }

    // Sleeps up to `ms` in short steps; false when the server is stopping.
    bool pause(int ms) const {
        // Sleeps in steps of at most 10 ms; for example, ms = 25 sleeps 10, 10 and 5. The flag is
        // checked before every step, so the destructor waits at most about 10 ms for any pause.
        for (int slept = 0; slept < ms; slept += 10) {
            if (stopping)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, ms - slept)));
        }
        return !stopping;
    }

    // The faults that go wrong after the headers; false for every other answer.
    bool streamFault(const ScriptedAnswer& answer, httplib::Response& res) {
        using Fault = ScriptedAnswer::Fault;
        const std::string type = answer.contentType.toStdString();
        // Shared so that each provider lambda keeps the body alive for as long as httplib holds
        // the provider, well after this call returns.
        const auto body = std::make_shared<QByteArray>(answer.body);
        res.status = answer.status;
        switch (answer.fault) {
        case Fault::Stall:
            // The announced length is the real body's, but the provider writes nothing. Its false
            // return aborts the response with no byte of body sent.
            res.set_content_provider(size_t(body->size()), type, [this](size_t, size_t, httplib::DataSink&) {
                // A client that gave up is not noticed here: the silence lasts until the server stops
                // or a minute has passed, far beyond any time-out under test.
                pause(60000);
                return false;
            });
            return true;
        // Each call writes one byte at the given offset, and httplib calls again until the
        // announced length is reached. A 10-byte body with an interval of 1000 ms therefore takes
        // about ten seconds.
        case Fault::Drip: {
            const int interval = answer.dripIntervalMs;
            res.set_content_provider(size_t(body->size()), type,
                                     [this, body, interval](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (!pause(interval))
                                             return false;
                                         return sink.write(body->constData() + offset, 1);
                                     });
            return true;
        }
        case Fault::CutShort:
            res.set_content_provider(size_t(body->size()), type,
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         // Any write request at or beyond half the body fails.
                                         // Since the first write already sends everything up to
                                         // half, the second call ends the transfer.
                                         const size_t half = size_t(body->size()) / 2;
                                         if (offset < half)
                                             return sink.write(body->constData() + offset, half - offset);
                                         return false; // closes the connection mid-body
                                     });
            return true;
        case Fault::Oversize: {
            // A JSON object whose one text never ends, written in 64 KiB pieces while the client reads.
            const qint64 total = answer.oversizeBytes;
            // The first call writes the head, and later calls write pieces capped by what remains
            // of total. With total 100000, the head's 15 bytes are followed by 65536 and then
            // 34449, exactly 100000 in all.
            const auto piece = std::make_shared<std::string>(64 * 1024, 'a');
            const std::string head = "{\"code\":0,\"x\":\"";
            auto provide = [this, total, piece, head](size_t offset, httplib::DataSink& sink) {
                if (stopping)
                    return false;
                // Checked before anything is written, so a call at the end finishes through
                // sink.done when httplib has set it, rather than writing more.
                if (offset >= size_t(total)) {
                    if (sink.done)
                        sink.done();
                    return true;
                }
                if (offset == 0)
                    return sink.write(head.data(), head.size());
                return sink.write(piece->data(), std::min(piece->size(), size_t(total) - offset));
            };
            // Either a Content-Length of total bytes or a chunked body without a length, as
            // announceLength chooses.
            if (answer.announceLength)
                res.set_content_provider(size_t(total), "application/json",
                                         [provide](size_t offset, size_t, httplib::DataSink& sink) {
                                             return provide(offset, sink);
                                         });
            else
                res.set_chunked_content_provider("application/json", provide);
            return true;
        }
        // None, Drop and Garble end here; serve() handles them with an ordinary body.
        default:
            return false;
        }
    }

    // The request is recorded before any handler runs, so waitForRequests() sees it while a slow
    // or stalled answer is still pending. The handler is copied and called outside the lock, so a
    // slow handler blocks neither other requests nor the test thread.
    void serve(const httplib::Request& req, httplib::Response& res) {
        const RecordedRequest r = record(req);
        Handler handler;
        ScriptedAnswer answer;
        {
            std::lock_guard lock(mutex);
            recorded.append(r);
            // The prefix-relative route is tried first, then the full path. A key starting with
            // "/" can therefore match only the full path.
            if (auto it = script.constFind(r.route); it != script.constEnd())
                handler = *it;
            else if (auto full = script.constFind(r.path); full != script.constEnd())
                handler = *full;
            else
                answer = fallback;
        }
        if (handler)
            answer = handler(r);
        // The delay applies to every answer, dropped ones included, and blocks this worker thread.
        if (answer.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
        if (answer.fault == ScriptedAnswer::Fault::Drop) {
            sandbox::multipart::dropConnection(req.local_port, req.remote_port);
            res.status = 500;
            return;
        }
        if (streamFault(answer, res))
            return;
        QByteArray body = answer.body;
        // Status and content type stay as scripted. For example, {"code":0} becomes {"cod followed
        // by a control byte and "{garbled".
        if (answer.fault == ScriptedAnswer::Fault::Garble)
            body = body.left(body.size() / 2) + "\x01{garbled";
        res.status = answer.status;
        res.set_content(body.toStdString(), answer.contentType.toStdString());
    }
};

ScriptedServer::ScriptedServer(const QString& prefix) : d(std::make_unique<Impl>()) {
    // A dropped connection must not kill the test program when httplib writes to it.
    std::signal(SIGPIPE, SIG_IGN);
    // Normalises the prefix to one leading and one trailing slash: "app" and "/app" both become
    // "/app/".
    d->prefix = prefix.startsWith('/') ? prefix : "/" + prefix;
    if (!d->prefix.endsWith('/'))
        d->prefix += '/';
    // Runs before routing for every request. Returning Unhandled lets the request go on to the
    // ".*" routes.
    d->server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        // Answers go out as scripted, never compressed (and without the cost of compressing them).
        const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
        const std::string type = req.get_header_value("Content-Type");
        if (type.rfind("multipart/form-data", 0) == 0) {
            // The request object is the server's own, non-const one; see kHiddenContentType.
            auto& mutableReq = const_cast<httplib::Request&>(req);
            mutableReq.headers.erase("Content-Type");
            mutableReq.set_header(kHiddenContentType, type);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // One lambda serves all five methods, and ".*" matches any path, so every request reaches
    // serve().
    const auto serve = [this](const httplib::Request& req, httplib::Response& res) { d->serve(req, res); };
    d->server.Get(".*", serve);
    d->server.Post(".*", serve);
    d->server.Put(".*", serve);
    d->server.Delete(".*", serve);
    d->server.Patch(".*", serve);
    // One request per connection: a kept-alive connection would hold the destructor up to the
    // keep-alive time-out.
    d->server.set_keep_alive_max_count(1);
    // bind_to_any_port() gives -1 when binding fails. The port > 0 check below then skips the
    // wait, which would otherwise never end.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // httplib's stop() does nothing until the loop runs; a server destroyed at once would never end.
    while (d->port > 0 && !d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer() {
    // Set first, so stalled, dripping and oversized providers return within about 10 ms. Otherwise
    // their workers would keep the listening thread from ending at join().
    d->stopping = true;
    if (d->overridesBase)
        config::setOverride("api/base_url", QString());
    if (d->keepAlive) {
        // Connections still open would each hold the server's end up to the keep-alive time-out.
        QSet<int> clientPorts;
        // requests() takes the lock itself. The set leaves one client port per kept-alive
        // connection, so each connection is dropped once.
        for (const RecordedRequest& r : requests())
            clientPorts.insert(r.remotePort);
        for (const int clientPort : std::as_const(clientPorts))
            sandbox::multipart::dropConnection(d->port, clientPort);
    }
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

void ScriptedServer::keepConnectionsAlive() {
    // Affects only connections opened after this call: up to 100 requests each, closed after 2
    // seconds idle.
    d->server.set_keep_alive_max_count(100);
    d->server.set_keep_alive_timeout(2);
    d->keepAlive = true;
}

int ScriptedServer::port() const {
    return d->port;
}

QString ScriptedServer::baseUrl() const {
    return QString("http://127.0.0.1:%1%2").arg(d->port).arg(d->prefix);
}

void ScriptedServer::useAsApiBase() {
    config::setOverride("api/base_url", baseUrl());
    d->overridesBase = true;
}

void ScriptedServer::answer(const QString& route, const ScriptedAnswer& answer) {
    // Wraps the fixed answer in a handler that captures it by value, so each request gets its own
    // copy.
    handle(route, [answer](const RecordedRequest&) { return answer; });
}

void ScriptedServer::answerJson(const QString& route, const QJsonObject& object, int status) {
    answer(route, ScriptedAnswer::json(object, status));
}

void ScriptedServer::handle(const QString& route, Handler handler) {
    std::lock_guard lock(d->mutex);
    // insert() replaces an existing handler for the same key; requests already being answered keep
    // the handler they copied.
    d->script.insert(route, std::move(handler));
}

void ScriptedServer::setFallback(const ScriptedAnswer& answer) {
    std::lock_guard lock(d->mutex);
    d->fallback = answer;
}

void ScriptedServer::clearScript() {
    std::lock_guard lock(d->mutex);
    d->script.clear();
}

QList<RecordedRequest> ScriptedServer::requests() const {
    std::lock_guard lock(d->mutex);
    return d->recorded;
}

// Matches the same way serve() looks up handlers: by prefix-relative route, or by full path.
QList<RecordedRequest> ScriptedServer::requests(const QString& route) const {
    std::lock_guard lock(d->mutex);
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : d->recorded)
        if (r.route == route || r.path == route)
            out.append(r);
    return out;
}

int ScriptedServer::requestCount() const {
    std::lock_guard lock(d->mutex);
    return int(d->recorded.size());
}

RecordedRequest ScriptedServer::lastRequest(const QString& route) const {
    // Only a null route means all requests. An empty, non-null route selects requests to the
    // prefix itself, whose route is "".
    const QList<RecordedRequest> list = route.isNull() ? requests() : requests(route);
    return list.isEmpty() ? RecordedRequest{} : list.last();
}

bool ScriptedServer::waitForRequests(int count, int timeoutMs, const QString& route) const {
    // Copies the recorded list on every poll while waitUntil() runs the event loop. The reference
    // captures are safe because the wait finishes before this call returns.
    return waitUntil([&] { return (route.isNull() ? requests() : requests(route)).size() >= count; },
                     timeoutMs);
}

// Leaves the script and fallback untouched; only the record starts over.
void ScriptedServer::clearRequests() {
    std::lock_guard lock(d->mutex);
    d->recorded.clear();
}

} // namespace testsupport
