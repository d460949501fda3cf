// Tessaly worker client — one-off upload tasks, each on a loading context of its own.
#include "platform/net/UrlSession.h"

#include "platform/net/ReplyLimits.h"
#include "platform/net/SendOnce.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace plat::UrlSession {

void upload(const UrlRequest& request, UploadCompletion completion) {
    auto* nam = new QNetworkAccessManager();
    QNetworkRequest networkRequest = request.request;
    networkRequest.setTransferTimeout(request.timeoutMs);
    // An upload changes something on the server: it goes out once.
    QNetworkReply* reply = sendAtMostOnce(nam, networkRequest, request.method, request.body);
    limitReply(reply, request.timeoutMs, request.maxAnswerBytes);
    QObject::connect(reply, &QNetworkReply::finished, nam, [nam, reply, completion = std::move(completion)] {
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
        const std::optional<NetError> error = transportFailure(reply);
        // Part of an answer is no answer.
        const QByteArray data = !error && reply->isOpen() ? reply->readAll() : QByteArray();
        reply->deleteLater();
        nam->deleteLater();
        if (completion)
            completion(data, status, error);
    });
}

} // namespace plat::UrlSession
