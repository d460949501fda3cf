// Tessaly worker client — bounds on one network reply: a time-out over the whole request and a size cap on
// its answer, and what a reply that ended without its whole answer failed with.
#include "platform/net/ReplyLimits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <zlib.h>

namespace plat {
namespace {

// Set on a reply that limitReply() ended: "timeout" or "size".
constexpr const char* kEndedBy = "plat.net.endedBy";
// The body bytes a reply watched by limitReply() has received so far (Qt's last downloadProgress, which
// it sends with the whole count just before `finished`).
constexpr const char* kReceived = "plat.net.received";
// Room above the cap in the reply's read buffer, so that an answer one byte over the cap is still seen
// to pass it rather than stalling at a full buffer.
constexpr qint64 kBufferSlack = 64 * 1024;

// The decoded bytes are produced this many at a time, so a cap is seen to pass within one step.
constexpr qsizetype kInflateStep = 64 * 1024;

NetError failure(NetError::Kind kind, QNetworkReply::NetworkError code, const char* message, int status) {
    NetError error;
    error.kind = kind;
    error.domain = "plat.net";
    error.code = int(code);
    error.message = QString::fromLatin1(message);
    error.httpStatus = status;
    return error;
}

int statusOf(QNetworkReply* reply) {
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return statusAttribute.isValid() ? statusAttribute.toInt() : 0;
}

// Answers that carry no body whatever their headers say.
bool bodiless(QNetworkReply* reply) {
    const int status = statusOf(reply);
    return reply->operation() == QNetworkAccessManager::HeadOperation || (status >= 100 && status < 200) ||
           status == 204 || status == 304;
}

// Whether cutShort() holds the body of `reply` against an announced length.
bool lengthKnown(QNetworkReply* reply) {
    if (reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool() || statusOf(reply) == 0)
        return false;
    bool known = false;
    reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known || bodiless(reply);
}

enum class Wrapping { Gzip, Zlib, Raw };

// Inflates the whole of `raw` as one stream of `wrapping`. Fails when the stream stops before its end or
// goes on after it, when it is damaged, and as soon as the output passes `maxBytes`.
ReplyBody inflateAll(const QByteArray& raw, Wrapping wrapping, qint64 maxBytes, int status) {
    z_stream stream{};
    const int windowBits = wrapping == Wrapping::Gzip   ? 16 + MAX_WBITS
                           : wrapping == Wrapping::Zlib ? MAX_WBITS
                                                        : -MAX_WBITS;
    ReplyBody body;
    if (inflateInit2(&stream, windowBits) != Z_OK) {
        body.error = failure(NetError::Kind::Transport, QNetworkReply::UnknownContentError,
                             "answer could not be decoded", status);
        return body;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    stream.avail_in = uInt(raw.size());
    int result = Z_OK;
    while (result == Z_OK) {
        const qsizetype done = body.bytes.size();
        body.bytes.resize(done + kInflateStep);
        stream.next_out = reinterpret_cast<Bytef*>(body.bytes.data() + done);
        stream.avail_out = uInt(kInflateStep);
        result = inflate(&stream, Z_NO_FLUSH);
        body.bytes.resize(done + (kInflateStep - qsizetype(stream.avail_out)));
        if (maxBytes > 0 && body.bytes.size() > maxBytes) {
            inflateEnd(&stream);
            body.bytes.clear();
            body.error = failure(NetError::Kind::TooLarge, QNetworkReply::OperationCanceledError,
                                 "answer larger than its cap", status);
            return body;
        }
        // Out of input with room left over: the stream wants bytes that never came.
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0)
            result = Z_BUF_ERROR;
    }
    const bool trailing = stream.avail_in > 0;
    inflateEnd(&stream);
    if (result == Z_STREAM_END && !trailing) {
        body.lengthProven = true;
        return body;
    }
    body.bytes.clear();
    if (result == Z_STREAM_END || result == Z_DATA_ERROR || result == Z_NEED_DICT)
        body.error = failure(NetError::Kind::Transport, QNetworkReply::UnknownContentError,
                             "answer could not be decoded", status);
    else
        body.error = failure(NetError::Kind::Transport, QNetworkReply::RemoteHostClosedError,
                             "answer cut short of its end", status);
    return body;
}

void endReply(QNetworkReply* reply, const char* cause) {
    if (reply->isFinished() || reply->property(kEndedBy).isValid())
        return;
    reply->setProperty(kEndedBy, QByteArray(cause));
    reply->abort();
}

} // namespace

void limitReply(QNetworkReply* reply, int timeoutMs, qint64 maxBytes) {
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply](qint64 received, qint64) { reply->setProperty(kReceived, received); });
    if (timeoutMs > 0) {
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [reply] { endReply(reply, "timeout"); });
        timer->start(timeoutMs);
    }
    if (maxBytes <= 0)
        return;
    // A bounded read buffer makes the network thread wait for us instead of queueing the whole answer.
    reply->setReadBufferSize(maxBytes + kBufferSlack);
    const auto announcedTooLarge = [reply, maxBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            endReply(reply, "size");
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, announcedTooLarge);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes] {
        if (reply->bytesAvailable() > maxBytes)
            endReply(reply, "size");
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes](qint64 received, qint64) {
                         if (received > maxBytes)
                             endReply(reply, "size");
                     });
}

std::optional<NetError> transportFailure(QNetworkReply* reply) {
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QByteArray endedBy = reply->property(kEndedBy).toByteArray();
    const auto code = reply->error();
    NetError error;
    error.domain = "plat.net";
    error.code = int(code);
    error.httpStatus = status;
    if (endedBy == "size") {
        error.kind = NetError::Kind::TooLarge;
        error.code = int(QNetworkReply::OperationCanceledError);
        error.message = "answer larger than its cap";
        return error;
    }
    if (endedBy == "timeout") {
        error.kind = NetError::Kind::Timeout;
        error.code = int(QNetworkReply::TimeoutError);
        error.message = "request took longer than its time-out";
        return error;
    }
    // Connection-level codes (below 100) never stand for an HTTP status: with a status they mean the body
    // broke off; a 2xx status with any error is the same.
    const bool connectionLevel = code != QNetworkReply::NoError && int(code) < 100;
    const bool brokenSuccess = code != QNetworkReply::NoError && status >= 200 && status <= 299;
    if (status != 0 && !connectionLevel && !brokenSuccess) {
        const QVariant received = reply->property(kReceived);
        if (!received.isValid() || !cutShort(reply, received.toLongLong()))
            return std::nullopt;
        error.kind = NetError::Kind::Transport;
        error.code = int(QNetworkReply::RemoteHostClosedError);
        error.message = "answer cut short of its announced length";
        return error;
    }
    error.kind = (code == QNetworkReply::TimeoutError || code == QNetworkReply::OperationCanceledError)
                     ? NetError::Kind::Timeout
                     : NetError::Kind::Transport;
    error.message = reply->errorString();
    return error;
}

// Qt's HTTP layer (6.4) can end a body early and call it whole. When the answer is already waiting as
// the request goes out, the channel reads it without entering its reading state; the server's close is
// then taken for a dropped kept-alive connection (to be sent again, no error), and the read that follows
// on the closed socket finishes the reply as if its body had no length, whatever it announced. So the
// count is held against the announced length here rather than left to reply->error().
bool cutShort(QNetworkReply* reply, qint64 received) {
    if (reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool() || statusOf(reply) == 0 ||
        bodiless(reply))
        return false;
    bool known = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known && received < announced;
}

void acceptCompressed(QNetworkRequest& request) {
    if (!request.hasRawHeader("Accept-Encoding"))
        request.setRawHeader("Accept-Encoding", "gzip, deflate");
}

ReplyBody replyBody(QNetworkReply* reply, qint64 maxBytes) {
    return decodeBody(reply, reply->isOpen() ? reply->readAll() : QByteArray(), maxBytes);
}

ReplyBody decodeBody(QNetworkReply* reply, const QByteArray& raw, qint64 maxBytes) {
    const int status = statusOf(reply);
    ReplyBody body;
    if (cutShort(reply, raw.size())) {
        body.error = failure(NetError::Kind::Transport, QNetworkReply::RemoteHostClosedError,
                             "answer cut short of its announced length", status);
        return body;
    }
    // A local file has no encoding of its own.
    const QByteArray encoding =
        status == 0 ? QByteArray() : reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity" || (raw.isEmpty() && bodiless(reply))) {
        body.bytes = raw;
        body.lengthProven = status == 0 || lengthKnown(reply);
        return body;
    }
    if (encoding == "gzip" || encoding == "x-gzip")
        return inflateAll(raw, Wrapping::Gzip, maxBytes, status);
    if (encoding == "deflate") {
        // Meant to be zlib's wrapping; some servers send the bare stream, which fails on its first bytes.
        ReplyBody wrapped = inflateAll(raw, Wrapping::Zlib, maxBytes, status);
        if (!wrapped.error || wrapped.error->code != int(QNetworkReply::UnknownContentError))
            return wrapped;
        return inflateAll(raw, Wrapping::Raw, maxBytes, status);
    }
    body.error = failure(NetError::Kind::Transport, QNetworkReply::UnknownContentError,
                         "answer in an unknown encoding", status);
    return body;
}

} // namespace plat
