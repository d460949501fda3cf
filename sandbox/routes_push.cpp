// tessaly-sandbox — the push service on the sandbox's own port: register, device-token binding, one
// event stream per client, acknowledgements and push mode; the admin call that sends pushes; and the
// message push the sandbox sends itself when a worker gets a new message record.
#include "MultipartParser.h"
#include "PushChannel.h"
#include "Server.h"
#include "Store.h"

#include "platform/foundation/Config.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUrl>
#include <QUrlQuery>
#include <httplib.h>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcSandbox)

namespace sandbox {
namespace {

using push::Hub;

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The path the push service answers under: the path of the "push/service_url" setting, "/push/" when
// that setting is empty.
std::string pushPath() {
    QString path = QUrl(config::value("push/service_url")).path();
    if (path.isEmpty() || path == "/")
        path = "/push/";
    if (!path.endsWith('/'))
        path += '/';
    return path.toStdString();
}

// How often a waiting stream looks whether its client has gone.
constexpr int kPeerCheckMs = 500;

// Seconds between keep-alive comments on an idle stream.
int keepAliveMs() {
    const int seconds = config::value("push/keepalive_seconds").toInt();
    return (seconds > 0 ? seconds : 25) * 1000;
}

QString text(const httplib::Request& req, const char* key) {
    return QString::fromStdString(req.get_param_value(key));
}

// A field of the form the client sends url-encoded in the X-Push-Form header (kept out of the address,
// which servers log).
QString field(const httplib::Request& req, const char* key) {
    return QUrlQuery(QString::fromStdString(req.get_header_value("X-Push-Form")))
        .queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

void answer(httplib::Response& res, int status, const QJsonObject& object) {
    res.status = status;
    res.set_content(compact(object).toStdString(), "application/json");
}

void logLine(const httplib::Request& req, int status) {
    qCInfo(lcSandbox, "%s %s %d", req.method.c_str(), req.path.c_str(), status);
}

bool channelCut() {
    const auto fault = Server::activeFault("push/stream");
    return fault && (fault->kind == Fault::Kind::Close || fault->kind == Fault::Kind::Status500);
}

// The payload of an order (flag 0) or message (flag 1) push.
QByteArray payloadOf(int flag, const QString& id, const QString& title, const QString& content) {
    return compact({{"flag", flag}, {"id", id}, {"title", title}, {"content", content}});
}

// A system notification carries the payload as text in its alert body, written with single quotes as
// the service does; a payload holding an apostrophe goes as the JSON it is.
QByteArray notificationOf(const QByteArray& payload) {
    QString body = QString::fromUtf8(payload);
    if (!body.contains('\''))
        body.replace('"', '\'');
    return compact({{"aps", QJsonObject{{"alert", QJsonObject{{"body", body}}}, {"badge", 1}}}});
}

// The client of the worker who logged in last (or of `workerId`): through the device token of its
// login report. Holds the store's lock.
QString clientOfWorker(Store& store, QString workerId, QString* why) {
    if (workerId.isEmpty())
        workerId = store.lastLoginWorker;
    if (workerId.isEmpty()) {
        *why = "没有已登录的师傅";
        return {};
    }
    const QString client = Hub::instance().clientForToken(store.loginDevices.value(workerId));
    if (client.isEmpty())
        *why = "该师傅的设备没有绑定推送";
    return client;
}

// "/__admin/push": POST sends one, GET lists clients and pushes, DELETE forgets the pushes.
RawResponse adminPush(const Request& r) {
    if (r.method == "GET")
        return {200, compact(Hub::instance().state()), "application/json"};
    if (r.method == "DELETE") {
        Hub::instance().reset();
        return {200, compact({{"code", 0}}), "application/json"};
    }
    const auto fail = [](const QString& why) {
        return RawResponse{400, compact({{"code", 400}, {"msg", why}}), "application/json"};
    };
    const QString road = r.param("road").isEmpty() ? QString("sdk") : r.param("road");
    if (road != "sdk" && road != "system")
        return fail("road 只能是 sdk 或 system");
    Store& store = Store::instance();
    Store::Lock lock(store);
    QString why;
    QString client = r.param("clientId");
    QString workerId = r.param("workerId");
    if (client.isEmpty()) {
        client = clientOfWorker(store, workerId, &why);
        if (client.isEmpty())
            return fail(why);
        if (workerId.isEmpty())
            workerId = store.lastLoginWorker;
    } else if (!Hub::instance().isRegistered(client)) {
        return fail("没有这个推送客户端");
    }

    QByteArray payload;
    const QString kind = r.param("kind");
    if (r.has("payload")) {
        payload = r.param("payload").toUtf8(); // as given, for trying odd payloads
    } else if (kind == "raw") {
        payload = r.body; // as given, also when it is too long for a form field
    } else if (kind == "order") {
        QString id = r.param("id");
        if (id.isEmpty())
            for (const QJsonObject& o : store.orders)
                if (o.value("STATE").toInt() == 6 && o.value("WORKER_ID").toString().isEmpty()) {
                    id = o.value("ID").toString();
                    break;
                }
        const QJsonObject* order = store.orderById(id);
        if (!order)
            return fail("没有这个订单");
        payload = payloadOf(0, id, r.has("title") ? r.param("title") : order->value("TITLE").toString(),
                            r.has("content") ? r.param("content") : QString("有新的订单"));
    } else if (kind == "message") {
        QJsonObject message;
        if (!r.param("id").isEmpty()) {
            const QJsonObject* m = store.messageById(r.param("id"));
            if (!m)
                return fail("没有这条消息");
            message = *m;
        } else {
            // A new message record of the worker; the record's own push is not sent twice.
            const auto listener = std::exchange(store.onMessageAdded, nullptr);
            message = store.addMessage(workerId.isEmpty() ? QString("1001") : workerId,
                                       r.param("type") == "2" ? 2 : 1,
                                       r.has("title") ? r.param("title") : QString("系统通知"),
                                       r.has("content") ? r.param("content") : QString("您有一条新的消息。"));
            store.onMessageAdded = listener;
        }
        payload = payloadOf(1, message.value("ID").toString(), message.value("TITLE").toString(),
                            message.value("CONTENT").toString());
    } else {
        return fail("kind 只能是 order、message 或 raw（或给出 payload）");
    }
    qsizetype eventBytes = 0;
    const std::optional<push::Push> sent =
        Hub::instance().send(client, road, road == "system" ? notificationOf(payload) : payload,
                             r.param("tapped") == "1", &eventBytes);
    if (!sent)
        return {413,
                compact({{"code", 413},
                         {"msg", QString("推送太大：事件 %1 字节，客户端一个事件最多收 %2 字节")
                                     .arg(eventBytes)
                                     .arg(push::kLongestEvent)}}),
                "application/json"};
    const push::Push& p = *sent;
    return {200,
            compact({{"code", 0},
                     {"taskId", p.taskId},
                     {"messageId", p.messageId},
                     {"clientId", client},
                     {"road", road},
                     {"payload", QString::fromUtf8(payload)}}),
            "application/json"};
}

void installPushService(httplib::Server& http) {
    // Each open stream holds a worker thread of the server for its lifetime: the server's pool grows with
    // them (Server.cpp), so streams never leave the API's requests waiting.
    const std::string base = pushPath();
    http.Get(base + "register", [](const httplib::Request& req, httplib::Response& res) {
        const QString id = Hub::instance().registerClient(
            field(req, "appId"), field(req, "appKey"), field(req, "appSecret"), field(req, "installation"));
        if (id.isEmpty())
            answer(res, 200, {{"code", 401}, {"msg", "推送凭据错误"}});
        else
            answer(res, 200,
                   {{"code", 0}, {"clientId", id}, {"pushModeOff", Hub::instance().isPushModeOff(id)}});
        logLine(req, res.status);
    });
    http.Get(base + "bind", [](const httplib::Request& req, httplib::Response& res) {
        const bool bound = Hub::instance().bindToken(field(req, "clientId"), field(req, "deviceToken"));
        answer(res, 200, bound ? QJsonObject{{"code", 0}} : QJsonObject{{"code", 404}, {"msg", "未注册"}});
        logLine(req, res.status);
    });
    http.Get(base + "feedback", [](const httplib::Request& req, httplib::Response& res) {
        const bool known =
            Hub::instance().acknowledge(field(req, "clientId"), field(req, "taskId"), field(req, "messageId"),
                                        field(req, "actionId").toInt());
        answer(res, 200,
               known ? QJsonObject{{"code", 0}} : QJsonObject{{"code", 404}, {"msg", "没有这条推送"}});
        logLine(req, res.status);
    });
    http.Get(base + "mode", [](const httplib::Request& req, httplib::Response& res) {
        const QString client = field(req, "clientId");
        if (!Hub::instance().isRegistered(client)) {
            answer(res, 200, {{"code", 404}, {"msg", "未注册"}});
        } else {
            const bool off = field(req, "off") == "1";
            Hub::instance().setPushModeOff(client, off);
            answer(res, 200, {{"code", 0}, {"off", off}});
        }
        logLine(req, res.status);
    });
    http.Get(base + "stream", [](const httplib::Request& req, httplib::Response& res) {
        const QString client = text(req, "clientId");
        if (channelCut()) {
            multipart::dropConnection(req.local_port, req.remote_port);
            res.status = 0;
            logLine(req, 0);
            return;
        }
        const quint64 stream = Hub::instance().attach(client);
        if (stream == 0) {
            answer(res, 404, {{"code", 404}, {"msg", "未注册"}});
            logLine(req, 404);
            return;
        }
        logLine(req, 200);
        res.set_header("Cache-Control", "no-cache");
        const QString appId = Hub::instance().appIdOf(client);
        const int keepAlive = keepAliveMs();
        res.set_chunked_content_provider(
            "text/event-stream",
            [stream, appId, keepAlive, opened = false, socket = -1, local = req.local_port,
             remote = req.remote_port](size_t, httplib::DataSink& sink) mutable {
                if (!opened) {
                    opened = true;
                    // The retry hint and a first comment tell the client the stream stands.
                    const std::string hello = "retry: 1000\n: open\n\n";
                    return sink.write(hello.data(), hello.size());
                }
                // Waits in slices, looking between them whether the client is still there: a client that
                // went away would otherwise hold this worker thread until a keep-alive write failed, and
                // enough quick starts in a row would use up the server's threads.
                if (socket < 0)
                    socket = multipart::connectionSocket(local, remote);
                bool cut = false;
                QList<push::Push> due;
                for (int waited = 0; waited < keepAlive;) {
                    const int slice = std::min(kPeerCheckMs, keepAlive - waited);
                    due = Hub::instance().wait(stream, slice, &cut);
                    if (cut || !due.isEmpty())
                        break;
                    waited += slice;
                    if (socket >= 0 && multipart::peerClosed(socket))
                        return false;
                }
                if (cut) {
                    multipart::dropConnection(local, remote);
                    return false;
                }
                QByteArray out;
                for (const push::Push& p : due)
                    out += push::eventText(p, appId);
                if (out.isEmpty())
                    out = ": keep-alive\n\n";
                if (!sink.write(out.constData(), size_t(out.size()))) {
                    Hub::instance().putBack(due);
                    return false;
                }
                return true;
            },
            [stream](bool) { Hub::instance().detach(stream); });
    });
}

const Registration routes([] {
    Server::native(installPushService);
    Server::onFaultsChanged([] {
        if (channelCut())
            Hub::instance().cutAll();
    });
    Server::admin("push", adminPush);
    // A new message record of a worker reaches the worker's device as a message push.
    Store::instance().onMessageAdded = [](const QJsonObject& m) {
        Store& store = Store::instance();
        QString why;
        const QString client = clientOfWorker(store, m.value("WORKER_ID").toString(), &why);
        if (!client.isEmpty() &&
            !Hub::instance().send(client, "sdk",
                                  payloadOf(1, m.value("ID").toString(), m.value("TITLE").toString(),
                                            m.value("CONTENT").toString()),
                                  false))
            qCWarning(lcSandbox, "[push] message %s too long for a push: not sent",
                      qPrintable(m.value("ID").toString()));
    };
});

} // namespace
} // namespace sandbox
