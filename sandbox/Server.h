// tessaly-sandbox — the HTTP core: routing under the API prefix, signature check, faults, request log.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace httplib {
class Server;
}

namespace sandbox {

// A request as a route sees it.
struct Request {
    struct File {
        QString name;
        QString filename;
        QString contentType;
        QByteArray bytes;
    };
    QString method;     // "GET", "POST", ...
    QString path;       // full path, e.g. "/app/home/index"
    QString route;      // relative to the API prefix, e.g. "home/index"
    QVariantMap params; // GET: query parameters; multipart POST: the plain (non-file) fields. QString values.
                        // The signature fields "reqEncStr" and "reqTime" are still in it.
    QList<File> files;  // multipart POST: the file parts, grouped by field name
    QByteArray body;    // the raw body for anything that is not multipart
    QString remoteAddr;

    QString param(const QString& key) const { return params.value(key).toString(); }
    bool has(const QString& key) const { return params.contains(key); }
    QList<File> filesNamed(const QString& name) const;
};

// The header every admin request must carry (any value): a web page cannot add it to a request to
// another site without the sandbox's consent, which it never gives.
inline constexpr const char* kAdminHeader = "X-Tessaly-Admin";

// A raw answer (web pages, images, admin endpoints).
struct RawResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/html; charset=utf-8";
};

using JsonHandler = std::function<QJsonObject(const Request&)>;
using RawHandler = std::function<RawResponse(const Request&)>;

// A transport-level fault on a route (or on every route, key "*").
struct Fault {
    enum class Kind {
        Close,     // drop the connection without an answer
        Delay,     // wait `arg` milliseconds, then answer normally
        Status500, // HTTP 500 with a plain-text body
        Html,      // 200 with an HTML body typed "application/xhtml+xml" (outside the client's accepted set)
        Empty,     // 200 with an empty body
        Code,      // 200 with {"code": arg, "msg": ...}
        BadTypes,  // the real answer with every number, text and flag wrapped in the wrong JSON type
        Stall,     // the headers, then silence for `arg` milliseconds, then the connection is closed
        Drip,      // the real answer, one byte every `arg` milliseconds
        Oversize,  // 200 with a JSON-typed body of `arg` MiB, sent without announcing its length
        Cut,       // the real answer's length announced, its first half sent, then the connection closed
    };
    Kind kind = Kind::Close;
    int arg = 0;

    // "close", "delay:300", "status500", "html", "empty", "code:3", "badtypes", "stall[:ms]",
    // "drip[:ms]", "oversize[:MiB]", "cut"; false when unknown.
    static bool parse(const QString& text, Fault* fault);
    QString text() const;
};

// Routes are registered at static-initialisation time from the sandbox's own .cpp files (see
// Registration) and served by the one Server. Handlers run one at a time: the server holds one lock
// around every handler call, so in-memory state needs no locking of its own. Handlers must not block.
class Server {
public:
    // A signed JSON GET under the API prefix. The handler's object is the answer (HTTP 200).
    static void json(const QString& route, JsonHandler handler);
    // A signed multipart/form-data POST under the API prefix.
    static void multipart(const QString& route, JsonHandler handler);
    // A GET under the API prefix answered as is (web pages, images); `signedRequest` demands the signature.
    static void page(const QString& route, RawHandler handler, bool signedRequest = false);
    // "/__admin/<name>", any method, no signature; only from loopback peers that send the admin header
    // (kAdminHeader), name a loopback host and send no "Origin" (so no web page can reach it).
    static void admin(const QString& name, RawHandler handler);

    // Handlers of a file's own on the HTTP server (long-lived streams), installed ahead of the API's routes.
    static void native(std::function<void(httplib::Server&)> install);
    // The fault standing for a route now (of the one running server); listeners hear every change.
    static std::optional<Fault> activeFault(const QString& route);
    static void onFaultsChanged(std::function<void()> listener);
    // Runs after every handler (API routes, pages and admin endpoints alike), still under the handler lock.
    static void afterEachHandler(std::function<void()> listener);

    // The API prefix ("/app/" by default): the path of the "api/base_url" setting.
    static QString prefix();
    // The command line the sandbox was started with (routes may read options of their own from it).
    static QStringList arguments();

    explicit Server(const QStringList& arguments);
    ~Server();

    // Faults, also settable through "/__admin/fault".
    void setFault(const QString& route, const Fault& fault);
    void clearFault(const QString& route); // a null route clears all

    // Binds 127.0.0.1:`port` (0: a free port); -1 on failure, else the port.
    int bind(int port);
    // Serves until the process ends.
    bool run();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Registers routes from a sandbox source file at start-up:
//   static const sandbox::Registration routes([] { sandbox::Server::json("home/index", ...); });
struct Registration {
    explicit Registration(const std::function<void()>& registerRoutes) { registerRoutes(); }
};

} // namespace sandbox
