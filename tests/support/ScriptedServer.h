// Tessaly tests — a scripted HTTP server on 127.0.0.1 that answers per path and records every request.
#pragma once

#include "support/Wait.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

namespace testsupport {

// One part of a multipart/form-data body, in the order it was sent.
struct RecordedPart {
    QString name;        // the part's form field name
    QString filename;    // null for a plain field
    QString contentType; // the part's own "Content-Type" line (empty for a plain field)
    QByteArray bytes;    // the part's content, without the CRLF that precedes the next boundary
    QString text() const { return QString::fromUtf8(bytes); }
    bool isFile() const { return !filename.isNull(); }
};

// One request as the server saw it.
struct RecordedRequest {
    QString method;                               // "GET", "POST", ...
    QString path;                                 // the full path without query, e.g. "/app/home/index"
    QString route;                                // path relative to the server's prefix, e.g. "home/index"
    QString rawQuery;                             // the query as sent (still percent-escaped, no leading "?")
    QList<QPair<QString, QString>> query;         // decoded query pairs, in the order sent
    QList<QPair<QByteArray, QByteArray>> headers; // header names lower-cased
    QByteArray body;                              // the raw body (also for multipart requests)
    QList<RecordedPart> parts;                    // multipart parts in body order (empty otherwise)
    int remotePort = 0; // the client's port: requests that came on one kept-alive connection share it

    QString queryValue(const QString& key) const; // null when absent
    bool hasQuery(const QString& key) const;
    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
    QList<RecordedPart> partsNamed(const QString& name) const;
    QString field(const QString& name) const; // text of the first plain part with that name, else null
    QJsonObject jsonBody() const { return QJsonDocument::fromJson(body).object(); }
};

// What the server does with a request.
struct ScriptedAnswer {
    enum class Fault {
        None,     // answer normally
        Drop,     // read the request, then close the connection without writing a byte of an answer (on a
                  // kept-alive connection too, see keepConnectionsAlive())
        Garble,   // answer status/content type as given, but with a body that is not valid JSON
        Stall,    // send the headers (announcing the body's length), then nothing until the client leaves
        Drip,     // send the body one byte every `dripIntervalMs`
        Oversize, // send a JSON-looking body of `oversizeBytes` bytes, with or without announcing its length
        CutShort, // announce the body's length, send its first half, then close the connection
                  // (cutShort() pads the body so that its first half is the whole JSON object)
    };
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0; // wait this long before answering (or dropping)
    Fault fault = Fault::None;
    int dripIntervalMs = 1000;
    qint64 oversizeBytes = 0;
    bool announceLength = true; // Oversize: a Content-Length header, else a chunked body

    static ScriptedAnswer json(const QJsonObject& object, int status = 200);
    // The answer as the sandbox's bad-types fault sends it: every number in an object, every text in a list,
    // every flag as text; "code" as it was.
    static ScriptedAnswer badTypes(const QJsonObject& object);
    static ScriptedAnswer text(const QByteArray& body, const QByteArray& contentType, int status = 200);
    static ScriptedAnswer dropped(int delayMs = 0);
    // The faults of a transfer that goes wrong after the headers (see Fault).
    static ScriptedAnswer stalled(const QJsonObject& object = {{"code", 0}});
    static ScriptedAnswer dripping(const QJsonObject& object, int intervalMs);
    static ScriptedAnswer oversized(qint64 bytes, bool announceLength);
    static ScriptedAnswer cutShort(const QJsonObject& object);
};

// The server runs on its own thread from construction until destruction; it listens on a free port of
// 127.0.0.1. Answers are looked up by route (the request path relative to the prefix, default "/app/"),
// or by the full path when the key starts with "/". Unscripted paths get 404 with {"code":404}.
//
// All methods are thread-safe and meant to be called from the test's main thread. Handlers run on the
// server's own threads: they must not touch the test's Qt objects, only their argument and plain data.
class ScriptedServer {
public:
    using Handler = std::function<ScriptedAnswer(const RecordedRequest&)>;

    explicit ScriptedServer(const QString& prefix = "/app/");
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // From now on connections stay open for further requests, as a server with keep-alive does, so the
    // client sends its next request on a connection that already carried one (see RecordedRequest::
    // remotePort). By default every answer closes its connection.
    void keepConnectionsAlive();

    int port() const;
    // "http://127.0.0.1:<port><prefix>", the form of the "api/base_url" setting.
    QString baseUrl() const;
    // Points the client at this server: sets the config override "api/base_url" to baseUrl() for the
    // lifetime of this server (the destructor removes it).
    void useAsApiBase();

    // Scripts an answer for a route; a later call for the same route replaces it.
    void answer(const QString& route, const ScriptedAnswer& answer);
    void answerJson(const QString& route, const QJsonObject& object, int status = 200);
    void handle(const QString& route, Handler handler);
    void setFallback(const ScriptedAnswer& answer);
    void clearScript();

    // Recorded requests, oldest first (a copy).
    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QString& route) const;
    int requestCount() const;
    // The last request (to a route); a default-constructed one when there is none.
    RecordedRequest lastRequest(const QString& route = QString()) const;
    // Runs the event loop until at least `count` requests (to `route`, when given) have arrived.
    bool waitForRequests(int count, int timeoutMs = machineTime(5000),
                         const QString& route = QString()) const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace testsupport
