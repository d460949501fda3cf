// Tessaly worker client — bounds on one network reply: a time-out over the whole request and a size cap on
// its answer, and what a reply that ended without its whole answer failed with.
#include "platform/net/ReplyLimits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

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
    if (reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool() ||
        reply->operation() == QNetworkAccessManager::HeadOperation)
        return false;
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        return false;
    const int status = statusAttribute.toInt();
    if ((status >= 100 && status < 200) || status == 204 || status == 304)
        return false;
    bool known = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known && received < announced;
}

} // namespace plat
