// tessaly-sandbox — the HTTP core: routing under the API prefix, signature check, faults, request log.
#include "Server.h"

#include "BadTypes.h"

#include "MultipartParser.h"

#include "core/net/Sha1Sign.h"
#include "platform/foundation/Config.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <httplib.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSandbox, "tessaly.sandbox")

namespace sandbox {
namespace {

enum class RouteKind { Json, Multipart, Page, Admin };

struct Route {
    RouteKind kind;
    JsonHandler json;
    RawHandler raw;
    bool signedRequest = true;
};

// Filled by static initialisers of the sandbox's source files, so it must exist before any of them runs.
QHash<QString, Route>& routes() {
    static QHash<QString, Route> table;
    return table;
}

std::vector<std::function<void(httplib::Server&)>>& nativeInstallers() {
    static std::vector<std::function<void(httplib::Server&)>> list;
    return list;
}

std::vector<std::function<void()>>& faultListeners() {
    static std::vector<std::function<void()>> list;
    return list;
}

std::vector<std::function<void()>>& handlerListeners() {
    static std::vector<std::function<void()>> list;
    return list;
}

void handled() {
    for (const auto& listener : handlerListeners())
        listener();
}

Server* runningServer = nullptr;

QStringList& argumentList() {
    static QStringList list;
    return list;
}

QJsonObject errorAnswer(int code, const QString& msg) {
    return {{"code", code}, {"msg", msg}};
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// httplib's own multipart parser insists on a CRLF after the closing boundary, which the client (rightly)
// does not send; the pre-routing hook hides the content type under this name so the body arrives raw,
// and parseMultipart reads it.
constexpr const char* kMultipartType = "X-Sandbox-Multipart-Content-Type";

// Answers from this size on are compressed when the client accepts it.
constexpr qsizetype kCompressFrom = 1024;

// The largest request body the sandbox takes. Its largest uploads are a completion's nine proof photos,
// each at most 2 MiB as the client encodes them (MultipartRequest::kMaxJpegBytes): 18 MiB, with room to
// spare for the form fields. A longer body is refused before it is read (see the pre-routing hook).
constexpr size_t kLargestBody = 32 * 1024 * 1024;

// Plain fields go to `params` (first value wins), file parts to `files`, in body order; false when the
// body is not whole (a part cut short, no closing delimiter), so nothing of it may be kept.
bool parseMultipart(const QByteArray& body, const QByteArray& boundary, QVariantMap* params,
                    QList<Request::File>* files) {
    bool whole = false;
    for (const multipart::Part& part : multipart::parse(body, boundary, &whole)) {
        if (part.isFile())
            files->append({part.name, part.filename, part.contentType, part.bytes});
        else if (!part.name.isEmpty() && !params->contains(part.name))
            params->insert(part.name, QString::fromUtf8(part.bytes));
    }
    return whole;
}

// The worker threads of the HTTP server. Each open push stream holds one for its lifetime, besides the
// API's connections (a client keeps up to six alive): a fixed pool of any size is used up by that many
// streams, and then no login is answered. This pool keeps a few threads waiting and starts another
// whenever every one is busy, up to a ceiling far above what a machine's clients open; threads that
// stayed idle a while end, down to the few kept.
class GrowingThreadPool : public httplib::TaskQueue {
public:
    explicit GrowingThreadPool(size_t kept, size_t ceiling) : kept_(kept), ceiling_(ceiling) {}
    ~GrowingThreadPool() override { shutdown(); }

    void enqueue(std::function<void()> job) override {
        std::unique_lock lock(mutex_);
        jobs_.push_back(std::move(job));
        if (idle_ < jobs_.size() && threads_ < ceiling_) {
            ++threads_;
            ++idle_;
            workers_.emplace_back([this] { work(); });
        }
        lock.unlock();
        wake_.notify_one();
    }

    void shutdown() override {
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            workers.swap(workers_);
        }
        wake_.notify_all();
        for (std::thread& worker : workers)
            if (worker.joinable())
                worker.join();
        std::lock_guard lock(mutex_);
        for (std::thread& worker : finished_)
            if (worker.joinable())
                worker.join();
        finished_.clear();
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            const bool woken = wake_.wait_for(lock, std::chrono::seconds(30),
                                              [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty() && (stopping_ || (!woken && threads_ > kept_)))
                break;
            if (jobs_.empty())
                continue;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            --idle_;
            lock.unlock();
            job();
            lock.lock();
            ++idle_;
        }
        --idle_;
        --threads_;
        // A thread that ends on its own is joined by the next one that ends, or at shutdown.
        if (!stopping_) {
            const auto self = std::find_if(workers_.begin(), workers_.end(), [](const std::thread& t) {
                return t.get_id() == std::this_thread::get_id();
            });
            if (self != workers_.end()) {
                for (std::thread& done : finished_)
                    if (done.joinable())
                        done.join();
                finished_.clear();
                finished_.push_back(std::move(*self));
                workers_.erase(self);
            }
        }
    }

    const size_t kept_, ceiling_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_, finished_;
    size_t threads_ = 0, idle_ = 0;
    bool stopping_ = false;
};

void dropConnection(const httplib::Request& req) {
    multipart::dropConnection(req.local_port, req.remote_port);
}

QString tooLarge() {
    return QString("请求体太大：最多 %1 字节").arg(kLargestBody);
}

// Answers `status` with `body` on the request's connection itself and closes it, without reading the body
// the client may still be sending: httplib would read it whole as the next request's line. What the client
// sends meanwhile is dropped for a short while (so the answer is not lost to a reset), never kept.
void refuseUnread(const httplib::Request& req, int status, const QByteArray& body) {
    const int fd = multipart::connectionSocket(req.local_port, req.remote_port);
    if (fd < 0)
        return;
    const QByteArray answer =
        "HTTP/1.1 " + QByteArray::number(status) +
        (status == 413 ? " Payload Too Large" : " Length Required") +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    for (qsizetype sent = 0; sent < answer.size();) {
        const ssize_t n = ::send(fd, answer.constData() + sent, size_t(answer.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    ::shutdown(fd, SHUT_WR);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char dropped[65536];
    for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        if (::poll(&p, 1, int(left)) <= 0 || ::recv(fd, dropped, sizeof dropped, 0) <= 0)
            break;
    }
    ::shutdown(fd, SHUT_RDWR);
}

bool isLoopback(const std::string& addr) {
    return addr == "127.0.0.1" || addr == "::1" || addr.rfind("127.", 0) == 0 || addr == "::ffff:127.0.0.1";
}

// Whether an admin request comes from a tool or a test on this machine rather than from a web page: a
// page's cross-site request carries "Origin" (and cannot add the admin header), and a page on a name
// that was made to point here names that name in "Host".
bool isAdminCaller(const httplib::Request& req) {
    if (!isLoopback(req.remote_addr) || req.has_header("Origin") || !req.has_header(kAdminHeader))
        return false;
    std::string host = req.get_header_value("Host");
    if (const size_t colon = host.rfind(':');
        colon != std::string::npos && host.find(']') == std::string::npos)
        host = host.substr(0, colon);
    else if (host.rfind("[::1]", 0) == 0)
        host = "::1";
    return host.empty() || host == "localhost" || isLoopback(host);
}

// Sleeps `ms` in short steps, so a stopping sandbox is not held up; false once it stops.
bool pauseUnlessStopping(int ms, const std::atomic<bool>& stopping) {
    for (int slept = 0; slept < ms; slept += 20) {
        if (stopping)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20, ms - slept)));
    }
    return !stopping;
}

} // namespace

QList<Request::File> Request::filesNamed(const QString& name) const {
    QList<File> out;
    for (const File& file : files)
        if (file.name == name)
            out.append(file);
    return out;
}

bool Fault::parse(const QString& text, Fault* fault) {
    const QString kind = text.section(':', 0, 0).trimmed().toLower();
    const QString argText = text.section(':', 1);
    bool ok = true;
    Fault f;
    if (kind == "close") {
        f.kind = Kind::Close;
    } else if (kind == "delay") {
        f.kind = Kind::Delay;
        f.arg = argText.toInt(&ok);
        ok = ok && f.arg >= 0;
    } else if (kind == "status500") {
        f.kind = Kind::Status500;
    } else if (kind == "html") {
        f.kind = Kind::Html;
    } else if (kind == "empty") {
        f.kind = Kind::Empty;
    } else if (kind == "code") {
        f.kind = Kind::Code;
        f.arg = argText.toInt(&ok);
    } else if (kind == "badtypes") {
        f.kind = Kind::BadTypes;
    } else if (kind == "stall" || kind == "drip" || kind == "oversize") {
        f.kind = kind == "stall" ? Kind::Stall : kind == "drip" ? Kind::Drip : Kind::Oversize;
        f.arg = kind == "stall" ? 120000 : kind == "drip" ? 1000 : 200;
        if (!argText.isEmpty())
            f.arg = argText.toInt(&ok);
        ok = ok && f.arg > 0 && (f.kind != Kind::Oversize || f.arg <= 4096);
    } else if (kind == "cut") {
        f.kind = Kind::Cut;
    } else {
        ok = false;
    }
    if (ok && fault)
        *fault = f;
    return ok;
}

QString Fault::text() const {
    switch (kind) {
    case Kind::Close:
        return "close";
    case Kind::Delay:
        return QString("delay:%1").arg(arg);
    case Kind::Status500:
        return "status500";
    case Kind::Html:
        return "html";
    case Kind::Empty:
        return "empty";
    case Kind::Code:
        return QString("code:%1").arg(arg);
    case Kind::BadTypes:
        return "badtypes";
    case Kind::Stall:
        return QString("stall:%1").arg(arg);
    case Kind::Drip:
        return QString("drip:%1").arg(arg);
    case Kind::Oversize:
        return QString("oversize:%1").arg(arg);
    case Kind::Cut:
        return "cut";
    }
    return {};
}

void Server::json(const QString& route, JsonHandler handler) {
    routes().insert(route, Route{RouteKind::Json, std::move(handler), {}, true});
}

void Server::multipart(const QString& route, JsonHandler handler) {
    routes().insert(route, Route{RouteKind::Multipart, std::move(handler), {}, true});
}

void Server::page(const QString& route, RawHandler handler, bool signedRequest) {
    routes().insert(route, Route{RouteKind::Page, {}, std::move(handler), signedRequest});
}

void Server::admin(const QString& name, RawHandler handler) {
    routes().insert("/__admin/" + name, Route{RouteKind::Admin, {}, std::move(handler), false});
}

QString Server::prefix() {
    QString path = QUrl(config::value("api/base_url")).path();
    if (!path.startsWith('/'))
        path.prepend('/');
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

QStringList Server::arguments() {
    return argumentList();
}

void Server::native(std::function<void(httplib::Server&)> install) {
    nativeInstallers().push_back(std::move(install));
}

void Server::onFaultsChanged(std::function<void()> listener) {
    faultListeners().push_back(std::move(listener));
}

void Server::afterEachHandler(std::function<void()> listener) {
    handlerListeners().push_back(std::move(listener));
}

struct Server::Impl {
    httplib::Server http;
    QString prefix;
    std::mutex handlerMutex; // one handler at a time, see the class comment
    std::mutex faultMutex;
    QHash<QString, Fault> faults;
    std::atomic<bool> stopping{false};

    std::optional<Fault> faultFor(const QString& route, const QString& path) {
        std::lock_guard lock(faultMutex);
        for (const QString& key : {route, path, QString("*")})
            if (auto it = faults.constFind(key); it != faults.constEnd())
                return *it;
        return std::nullopt;
    }

    static bool isMultipart(const httplib::Request& req) { return req.has_header(kMultipartType); }

    // `whole`, when given, tells whether a multipart body was whole (see parseMultipart).
    static Request makeRequest(const httplib::Request& req, const QString& route, bool* whole = nullptr) {
        Request r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        r.route = route;
        r.remoteAddr = QString::fromStdString(req.remote_addr);
        for (const auto& [key, value] : req.params)
            if (!key.empty() && !r.params.contains(QString::fromStdString(key)))
                r.params.insert(QString::fromStdString(key), QString::fromStdString(value));
        if (isMultipart(req)) {
            const bool complete = parseMultipart(
                QByteArray::fromStdString(req.body),
                multipart::headerParam(QByteArray::fromStdString(req.get_header_value(kMultipartType)),
                                       "boundary"),
                &r.params, &r.files);
            if (whole)
                *whole = complete;
        } else
            r.body = QByteArray::fromStdString(req.body);
        return r;
    }

    static bool signatureHolds(const Request& r) {
        const QString given = r.param("reqEncStr");
        const QString time = r.param("reqTime");
        if (given.isEmpty() || time.isEmpty())
            return false;
        QVariantMap signedParams = r.params;
        signedParams.remove("reqEncStr");
        signedParams.remove("reqTime");
        return Sha1Sign::signatureAt(signedParams, time) == given;
    }

    // The body of a dripping or cut answer, written after the handler returned (outside its lock).
    void streamBody(httplib::Response& res, const Fault& fault, const QByteArray& bytes,
                    const QByteArray& type) {
        const auto body = std::make_shared<QByteArray>(bytes);
        if (fault.kind == Fault::Kind::Drip) {
            const int interval = fault.arg;
            res.set_content_provider(size_t(body->size()), type.toStdString(),
                                     [this, body, interval](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (!pauseUnlessStopping(interval, stopping))
                                             return false;
                                         return sink.write(body->constData() + offset, 1);
                                     });
            return;
        }
        res.set_content_provider(size_t(body->size()), type.toStdString(),
                                 [body](size_t offset, size_t, httplib::DataSink& sink) {
                                     const size_t half = size_t(body->size()) / 2;
                                     if (offset < half)
                                         return sink.write(body->constData() + offset, half - offset);
                                     return false; // closes the connection mid-body
                                 });
    }

    // Routes one request; returns the status that was (or would have been) sent, for the log.
    int serve(const httplib::Request& req, httplib::Response& res) {
        const QString path = QString::fromStdString(req.path);
        const bool underPrefix = path.startsWith(prefix);
        const QString route = underPrefix ? path.mid(prefix.size()) : path;

        const std::optional<Fault> fault =
            path.startsWith("/__admin/") ? std::nullopt : faultFor(route, path);
        auto send = [&](int status, const QByteArray& body, const QByteArray& type) {
            res.status = status;
            if (fault && (fault->kind == Fault::Kind::Drip || fault->kind == Fault::Kind::Cut)) {
                streamBody(res, *fault, body, type);
                return status;
            }
            // Short answers go out as they are, as web servers send them: compressing a few hundred bytes
            // costs more than it saves. The request object is httplib's own non-const one.
            if (body.size() < kCompressFrom)
                const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
            res.set_content(body.toStdString(), type.toStdString());
            return status;
        };
        auto sendJson = [&](const QJsonObject& object) {
            return send(200, compact(object), "application/json");
        };

        if (path.startsWith("/__admin/")) {
            if (!isAdminCaller(req))
                return send(403, compact(errorAnswer(403, "仅限本机工具")), "application/json");
            const auto it = routes().constFind(path);
            if (it == routes().constEnd())
                return send(404, compact(errorAnswer(404, "没有这个接口")), "application/json");
            const Request r = makeRequest(req, path);
            std::lock_guard lock(handlerMutex);
            const RawResponse answer = it->raw(r);
            handled();
            return send(answer.status, answer.body, answer.contentType);
        }

        if (fault && (fault->kind == Fault::Kind::Stall || fault->kind == Fault::Kind::Drip ||
                      fault->kind == Fault::Kind::Oversize || fault->kind == Fault::Kind::Cut)) {
            // These faults are about the bytes on the wire: a compressed body would shrink or buffer them.
            // The request object is httplib's own non-const one.
            const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
        }
        if (fault) {
            switch (fault->kind) {
            case Fault::Kind::Close:
                dropConnection(req);
                res.status = 0;
                return 0;
            case Fault::Kind::Delay:
                std::this_thread::sleep_for(std::chrono::milliseconds(fault->arg));
                break;
            case Fault::Kind::Status500:
                return send(500, "Internal Server Error", "text/plain; charset=utf-8");
            case Fault::Kind::Html:
                return send(200, "<!DOCTYPE html><html><body><h1>Service Unavailable</h1></body></html>",
                            "application/xhtml+xml");
            case Fault::Kind::Empty:
                return send(200, QByteArray(), "application/json");
            case Fault::Kind::Code:
                return sendJson(errorAnswer(fault->arg, "故障注入"));
            case Fault::Kind::Stall: {
                const int silence = fault->arg;
                res.status = 200;
                res.set_content_provider(64, "application/json",
                                         [this, silence](size_t, size_t, httplib::DataSink&) {
                                             pauseUnlessStopping(silence, stopping);
                                             return false; // closes the connection
                                         });
                return 200;
            }
            case Fault::Kind::Oversize: {
                const size_t total = size_t(fault->arg) * 1024 * 1024;
                const auto piece = std::make_shared<std::string>(64 * 1024, 'a');
                res.status = 200;
                res.set_chunked_content_provider(
                    "application/json", [this, total, piece](size_t offset, httplib::DataSink& sink) {
                        if (stopping)
                            return false;
                        if (offset >= total) {
                            sink.done();
                            return true;
                        }
                        if (offset == 0)
                            return sink.write("{\"code\":0,\"x\":\"", 15);
                        return sink.write(piece->data(), std::min(piece->size(), total - offset));
                    });
                return 200;
            }
            case Fault::Kind::BadTypes:
            case Fault::Kind::Drip:
            case Fault::Kind::Cut:
                break;
            }
        }

        const auto it = underPrefix ? routes().constFind(route) : routes().constEnd();
        if (it == routes().constEnd() || it->kind == RouteKind::Admin)
            return send(404, compact(errorAnswer(404, "没有这个接口")), "application/json");
        bool whole = true;
        const Request r = makeRequest(req, route, &whole);
        const bool wantsGet = it->kind != RouteKind::Multipart;
        if ((wantsGet && r.method != "GET") || (!wantsGet && (r.method != "POST" || !isMultipart(req))))
            return send(405, compact(errorAnswer(405, "请求方式错误")), "application/json");
        // A part cut short would be kept as if whole (half a picture as an avatar): nothing of it is taken.
        if (!whole)
            return send(400, compact(errorAnswer(400, "请求体不完整：缺少结束分隔符")), "application/json");
        if (it->signedRequest && !signatureHolds(r))
            return sendJson(errorAnswer(403, "签名错误"));

        std::lock_guard lock(handlerMutex);
        if (it->kind == RouteKind::Page) {
            const RawResponse answer = it->raw(r);
            handled();
            return send(answer.status, answer.body, answer.contentType);
        }
        QJsonObject answer = it->json(r);
        handled();
        if (fault && fault->kind == Fault::Kind::BadTypes)
            answer = wrongTypes(answer).toObject();
        return sendJson(answer);
    }
};

Server::Server(const QStringList& arguments) : d(std::make_unique<Impl>()) {
    runningServer = this;
    argumentList() = arguments;
    d->prefix = prefix();
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        const int status = d->serve(req, res);
        // Method, path and status only: parameters may carry passwords, cipher text or SMS codes.
        qCInfo(lcSandbox, "%s %s %d", req.method.c_str(), req.path.c_str(), status);
    };
    // Headers and body go out in separate writes; without this a kept-alive connection's body waits
    // for the client's delayed ACK (about 40 ms per answer).
    d->http.set_tcp_nodelay(true);
    d->http.new_task_queue = [] { return new GrowingThreadPool(8, 4096); };
    // A body past the largest the sandbox takes is refused as it is announced, before it is read (see the
    // pre-routing hook); one that comes without a length is cut off at that size as it arrives.
    d->http.set_payload_max_length(kLargestBody);
    d->http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty())
            return;
        if (res.status == 413)
            res.set_content(compact(errorAnswer(413, tooLarge())).toStdString(), "application/json");
        else if (res.status == 400)
            res.set_content(compact(errorAnswer(400, "请求不完整或格式错误")).toStdString(),
                            "application/json");
        else
            return;
        qCInfo(lcSandbox, "%s %s %d", req.method.c_str(), req.path.c_str(), res.status);
    });
    d->http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        // A body past the largest the sandbox takes, or one of no announced length (which could be any),
        // is refused before it is read.
        const bool chunked = req.has_header("Transfer-Encoding");
        if (chunked ||
            std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > kLargestBody) {
            const int status = chunked ? 411 : 413;
            refuseUnread(
                req, status,
                compact(errorAnswer(status, chunked ? QString("请求体需要 Content-Length") : tooLarge())));
            res.status = status;
            qCInfo(lcSandbox, "%s %s %d", req.method.c_str(), req.path.c_str(), status);
            return httplib::Server::HandlerResponse::Handled;
        }
        // Answers are compressed with gzip only: httplib's brotli runs at its slowest quality, which
        // takes milliseconds for a few KiB. The request object is httplib's own non-const one.
        if (req.has_header("Accept-Encoding")) {
            const bool gzip = req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
            auto& headers = const_cast<httplib::Request&>(req).headers;
            headers.erase("Accept-Encoding");
            if (gzip)
                headers.emplace("Accept-Encoding", "gzip");
        }
        const std::string type = req.get_header_value("Content-Type");
        if (type.rfind("multipart/form-data", 0) == 0) {
            // The request object is httplib's own non-const one; see kMultipartType.
            auto& mutableReq = const_cast<httplib::Request&>(req);
            mutableReq.headers.erase("Content-Type");
            mutableReq.set_header(kMultipartType, type);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    for (const auto& install : nativeInstallers())
        install(d->http);
    d->http.Get(".*", handler);
    d->http.Post(".*", handler);
    d->http.Put(".*", handler);
    d->http.Delete(".*", handler);
    d->http.Patch(".*", handler);

    admin("fault", [this](const Request& r) {
        const QString route = r.param("path");
        if (r.method == "DELETE") {
            clearFault(route.isEmpty() ? QString() : route);
            return RawResponse{200, compact({{"code", 0}}), "application/json"};
        }
        if (r.method == "GET") {
            QJsonObject list;
            std::lock_guard lock(d->faultMutex);
            for (auto it = d->faults.constBegin(); it != d->faults.constEnd(); ++it)
                list.insert(it.key(), it->text());
            return RawResponse{200, compact({{"code", 0}, {"faults", list}}), "application/json"};
        }
        Fault fault;
        if (route.isEmpty() || !Fault::parse(r.param("kind"), &fault))
            return RawResponse{400, compact(errorAnswer(400, "需要 path 和有效的 kind")), "application/json"};
        setFault(route, fault);
        return RawResponse{200, compact({{"code", 0}, {"path", route}, {"kind", fault.text()}}),
                           "application/json"};
    });
}

Server::~Server() {
    d->stopping = true;
    if (runningServer == this)
        runningServer = nullptr;
    d->http.stop();
}

std::optional<Fault> Server::activeFault(const QString& route) {
    // Only a fault set on the route itself: "*" is meant for the API's requests.
    if (!runningServer)
        return std::nullopt;
    std::lock_guard lock(runningServer->d->faultMutex);
    const auto it = runningServer->d->faults.constFind(route);
    return it == runningServer->d->faults.constEnd() ? std::nullopt : std::optional<Fault>(*it);
}

void Server::setFault(const QString& route, const Fault& fault) {
    {
        std::lock_guard lock(d->faultMutex);
        d->faults.insert(route, fault);
    }
    for (const auto& listener : faultListeners())
        listener();
}

void Server::clearFault(const QString& route) {
    {
        std::lock_guard lock(d->faultMutex);
        if (route.isNull())
            d->faults.clear();
        else
            d->faults.remove(route);
    }
    for (const auto& listener : faultListeners())
        listener();
}

int Server::bind(int port) {
    if (port == 0)
        return d->http.bind_to_any_port("127.0.0.1");
    return d->http.bind_to_port("127.0.0.1", port) ? port : -1;
}

bool Server::run() {
    return d->http.listen_after_bind();
}

} // namespace sandbox
