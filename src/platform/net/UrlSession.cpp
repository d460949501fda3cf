// Tessaly worker client — one-off upload tasks, each on a connection of its own.
#include "platform/net/UrlSession.h"

#include "platform/net/NetworkManager.h"
#include "platform/net/ReplyLimits.h"
#include "platform/net/SendOnce.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace plat::UrlSession {
namespace {

// The uploads' one network manager, owned by the application object (created with the first upload).
NetworkManager& uploadManager() {
    static QPointer<NetworkManager> manager;
    if (!manager)
        manager = new NetworkManager(QCoreApplication::instance());
    return *manager;
}

} // namespace

void upload(const UrlRequest& request, UploadCompletion completion) {
    QNetworkRequest networkRequest = request.request;
    networkRequest.setTransferTimeout(request.timeoutMs);
    acceptCompressed(networkRequest);
    // An upload changes something on the server: it goes out once, on a connection of its own.
    QNetworkReply* reply = sendAtMostOnce(uploadManager(), networkRequest, request.method, request.body);
    limitReply(reply, request.timeoutMs, request.maxAnswerBytes);
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, maxBytes = request.maxAnswerBytes, completion = std::move(completion)] {
                         const QVariant statusAttribute =
                             reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
                         std::optional<NetError> error = transportFailure(reply);
                         // Part of an answer is no answer.
                         QByteArray data;
                         if (!error) {
                             ReplyBody body = replyBody(reply, maxBytes);
                             error = body.error;
                             data = std::move(body.bytes);
                         }
                         reply->deleteLater();
                         if (completion)
                             completion(data, status, error);
                     });
}

} // namespace plat::UrlSession
