// Tessaly worker client — the HTTP session manager: JSON requests against a base address on
// QNetworkAccessManager.
#include "platform/net/HttpSessionManager.h"

#include "platform/net/NetworkManager.h"
#include "platform/net/ReplyLimits.h"
#include "platform/net/SendOnce.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

// Builds JSON requests against a base address and turns each reply into exactly one success or
// failure callback. buildRequest resolves the path (cached per path in resolved_), adds the
// escaped query for GET and DELETE, the shared headers and the compression header. send adds the
// JSON body for POST and PUT, picks repeatable or at-most-once sending, bounds the reply with
// limitReply and hands its finished signal to finish. finish checks, in order, transport, status,
// body decoding, emptiness, content type and JSON shape, and stops at the first that fails.
Q_LOGGING_CATEGORY(lcHttp, "tessaly.plat.http", QtInfoMsg)

namespace plat {

// An invalid QVariant gives empty text. Booleans are mapped by hand because QVariant::toString
// gives "true"/"false". Other types use toString, so an int 20 becomes "20".
QString parameterText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QString("");
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

namespace {

// Appends `text` as QUrl::toPercentEncoding() gives it: UTF-8, every byte but the unreserved ones
// (letters, digits, "-", ".", "_", "~") as "%XX" with upper-case digits. Every request's query passes here.
void appendPercentEscaped(QByteArray& out, QStringView text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The plain ASCII head is escaped from the text itself, the rest (if any) from its UTF-8.
    qsizetype ascii = 0;
    // Counts the leading ASCII code units. For "abé", ascii is 2, and rest holds the two UTF-8
    // bytes of "é".
    while (ascii < text.size() && text[ascii].unicode() < 0x80)
        ++ascii;
    const QByteArray rest = ascii < text.size() ? text.sliced(ascii).toUtf8() : QByteArray();
    const qsizetype start = out.size();
    // Reserves the worst case of three output bytes per input byte. For "a b", nine bytes are
    // reserved, "a%20b" is written and the truncate below cuts the array back to five.
    out.resize(start + 3 * (ascii + rest.size())); // room for every byte escaped
    char* p = out.data() + start;
    const auto put = [&p](uchar c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            *p++ = char(c);
        } else {
            *p++ = '%';
            *p++ = kHex[c >> 4];
            *p++ = kHex[c & 15];
        }
    };
    for (qsizetype i = 0; i < ascii; ++i)
        put(uchar(text[i].unicode()));
    for (const char c : rest)
        put(uchar(c));
    out.truncate(p - out.constData());
}

} // namespace

QByteArray percentEscapedQuery(const QVariantMap& params) {
    QByteArray query;
    query.reserve(256);
    // QVariantMap is a QMap, so pairs come out sorted by key: {b: 1, a: "x y"} gives
    // "a=x%20y&b=1". An empty map gives an empty array.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        if (!query.isEmpty())
            query += '&';
        appendPercentEscaped(query, it.key());
        query += '=';
        appendPercentEscaped(query, parameterText(it.value()));
    }
    return query;
}

namespace {

QByteArray mediaType(const QByteArray& contentType) {
    // Strips parameters, spaces and case: "Application/JSON; charset=utf-8" gives
    // "application/json".
    const int semicolon = contentType.indexOf(';');
    return (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}

} // namespace

HttpSessionManager::HttpSessionManager(const QUrl& baseUrl, QObject* parent)
    : QObject(parent), baseUrl_(baseUrl), nam_(new NetworkManager(this)) {}

HttpSessionManager::~HttpSessionManager() = default;

void HttpSessionManager::setRequestHeader(const QByteArray& name, const QByteArray& value) {
    // Names match without regard to case. The value is replaced in place, so the header keeps its
    // first position and its first spelling.
    for (auto& header : headers_)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    headers_.append({name, value});
}

QByteArray HttpSessionManager::requestHeader(const QByteArray& name) const {
    for (const auto& header : headers_)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    // A header that was never set and one set to an empty value both return an empty array.
    return {};
}

QNetworkRequest HttpSessionManager::buildRequest(const QByteArray& method, const QString& path,
                                                 const QVariantMap& params) const {
    // Requests go to a handful of paths: each is resolved against the base address once.
    auto hit = resolved_.constFind(path);
    // resolved_ is mutable so this const method can fill it. setBaseUrl clears it, so no stale
    // address survives a change of base.
    if (hit == resolved_.constEnd())
        hit = resolved_.insert(path, baseUrl_.resolved(QUrl(path, QUrl::TolerantMode)));
    QUrl url = *hit;
    // Only GET and DELETE put params into the URL; POST and PUT send them as the body in send().
    if ((method == "GET" || method == "DELETE") && !params.isEmpty()) {
        // The escaped query is built once and handed over as it is (already in its encoded form).
        QByteArray query = percentEscapedQuery(params);
        // A query already in the path comes first: path "list?x=1" with {y: 2} gives "x=1&y=2".
        if (url.hasQuery())
            query.prepend(url.query(QUrl::FullyEncoded).toLatin1() + '&');
        // The query is all ASCII escapes at this point, so fromLatin1 keeps it byte for byte.
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    }
    QNetworkRequest request(url);
    // Shared headers go on in the order they were first set.
    for (const auto& [name, value] : headers_)
        request.setRawHeader(name, value);
    // Adds Accept-Encoding only when no shared header already set one.
    acceptCompressed(request);
    if (method == "POST" || method == "PUT")
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // No transfer time-out of Qt's own: limitReply() times the whole request with the same bound, which
    // ends it no later, and Qt's timer costs two queued calls and a connection per request.
    return request;
}

void HttpSessionManager::GET(const QString& path, const QVariantMap& params, Success success, Failure failure,
                             Delivery delivery) {
    // Only POST reports upload progress; the other verbs pass none.
    send("GET", path, params, nullptr, std::move(success), std::move(failure), delivery);
}

void HttpSessionManager::POST(const QString& path, const QVariantMap& params, Progress progress,
                              Success success, Failure failure, Delivery delivery) {
    send("POST", path, params, std::move(progress), std::move(success), std::move(failure), delivery);
}

void HttpSessionManager::PUT(const QString& path, const QVariantMap& params, Success success, Failure failure,
                             Delivery delivery) {
    send("PUT", path, params, nullptr, std::move(success), std::move(failure), delivery);
}

void HttpSessionManager::DELETE(const QString& path, const QVariantMap& params, Success success,
                                Failure failure, Delivery delivery) {
    send("DELETE", path, params, nullptr, std::move(success), std::move(failure), delivery);
}

void HttpSessionManager::send(const QByteArray& method, const QString& path, const QVariantMap& params,
                              Progress progress, Success success, Failure failure, Delivery delivery) {
    const QNetworkRequest request = buildRequest(method, path, params);
    // An unresolvable address fails through a zero-delay timer, so failure never runs inside the
    // call. The task has status 0.
    if (!request.url().isValid()) {
        HttpTask task{request.url(), method, 0, {}};
        NetError error{NetError::Kind::Transport, "plat.net", int(QNetworkReply::ProtocolUnknownError),
                       "invalid address",         0,          {}};
        QTimer::singleShot(0, this, [task, error, failure] {
            if (failure)
                failure(task, error);
        });
        return;
    }
    const bool withBody = method == "POST" || method == "PUT";
    // POST with empty params still sends the body "{}".
    const QByteArray body =
        withBody ? QJsonDocument(QJsonObject::fromVariantMap(params)).toJson(QJsonDocument::Compact)
                 : QByteArray();
    QNetworkReply* reply = nullptr;
    // AtMostOnce routes every verb through sendAtMostOnce; otherwise the manager's own call for
    // the verb is used.
    if (delivery == Delivery::AtMostOnce)
        reply = sendAtMostOnce(*nam_, request, method, body);
    else if (method == "GET")
        reply = nam_->get(request);
    else if (method == "DELETE")
        reply = nam_->deleteResource(request);
    else
        reply = method == "POST" ? nam_->post(request, body) : nam_->put(request, body);
    // Limits are attached before control returns to the event loop, so no progress or header
    // signal is missed.
    limitReply(reply, timeoutMs_, maxAnswerBytes_);
    if (progress)
        connect(reply, &QNetworkReply::uploadProgress, this,
                [progress](qint64 sent, qint64 total) { progress(sent, total); });
    // The connection's context is this, so a destroyed manager never receives finish for its open
    // replies.
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, success = std::move(success), failure = std::move(failure)] {
                finish(reply, success, failure);
            });
}

void HttpSessionManager::finish(QNetworkReply* reply, const Success& success, const Failure& failure) {
    // deleteLater keeps the reply readable for the rest of this method.
    reply->deleteLater();
    HttpTask task;
    task.url = reply->url();
    // The verb is read back from the reply's operation. Any other operation takes its verb from
    // the custom-verb attribute.
    task.method = reply->operation() == QNetworkAccessManager::GetOperation    ? "GET"
                  : reply->operation() == QNetworkAccessManager::PostOperation ? "POST"
                  : reply->operation() == QNetworkAccessManager::PutOperation  ? "PUT"
                  : reply->operation() == QNetworkAccessManager::DeleteOperation
                      ? "DELETE"
                      : reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    task.status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    task.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();

    // Stamps the status on every error. The log line holds only the method and path, never the
    // query.
    auto fail = [&](NetError error) {
        error.httpStatus = task.status;
        qCDebug(lcHttp) << task.method << task.url.path() << "failed:" << int(error.kind) << error.code;
        if (failure)
            failure(task, error);
    };

    // Checked first so that a time-out or size stop reports its own kind rather than the status
    // seen so far.
    if (const std::optional<NetError> broken = transportFailure(reply))
        return fail(*broken);
    // A status outside 2xx fails before the body is read, with the status as the code (404 gives
    // code 404).
    if (task.status < 200 || task.status > 299) {
        return fail({NetError::Kind::Status,
                     "plat.net.status",
                     task.status,
                     QString("unacceptable status %1").arg(task.status),
                     task.status,
                     {}});
    }
    // replyBody checks the received length against the announced one, decodes gzip or deflate and
    // enforces the cap.
    const ReplyBody answer = replyBody(reply, maxAnswerBytes_);
    if (answer.error)
        return fail(*answer.error);
    const QByteArray& body = answer.bytes;
    // A 2xx answer with no body, such as a 204, still fails, as kind Json.
    if (body.isEmpty())
        return fail({NetError::Kind::Json, "plat.net.response", 0, "empty answer", task.status, {}});
    const QByteArray type = mediaType(task.contentType);
    // The check runs after decoding. A missing header gives an empty type, which fails unless the
    // empty type was made acceptable.
    if (!acceptableContentTypes_.contains(type)) {
        return fail({NetError::Kind::ContentType,
                     "plat.net.response",
                     0,
                     QString("unacceptable content type \"%1\"").arg(QString::fromLatin1(type)),
                     task.status,
                     {}});
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return fail({NetError::Kind::Json,
                     "plat.net.response",
                     0,
                     "invalid JSON: " + parseError.errorString(),
                     task.status,
                     {}});
    }
    // Valid JSON that is an array or a scalar fails here.
    if (!document.isObject()) {
        return fail(
            {NetError::Kind::Json, "plat.net.response", 0, "answer is not a JSON object", task.status, {}});
    }
    if (success)
        success(task, QJsonValue(document.object()));
}

} // namespace plat
