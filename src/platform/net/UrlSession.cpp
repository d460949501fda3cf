// Tessaly worker client — one-off upload tasks, each on a loading context of its own.
#include "platform/net/UrlSession.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace plat::UrlSession {

void upload(const UrlRequest& request, UploadCompletion completion) {
    auto* nam = new QNetworkAccessManager();
    QNetworkRequest networkRequest = request.request;
    networkRequest.setTransferTimeout(request.timeoutMs);
    QNetworkReply* reply = nam->sendCustomRequest(networkRequest, request.method, request.body);
    QObject::connect(reply, &QNetworkReply::finished, nam, [nam, reply, completion = std::move(completion)] {
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
        const QByteArray data = reply->isOpen() ? reply->readAll() : QByteArray();
        std::optional<NetError> error;
        if (status == 0) {
            const auto code = reply->error();
            NetError e;
            e.kind = (code == QNetworkReply::TimeoutError || code == QNetworkReply::OperationCanceledError)
                         ? NetError::Kind::Timeout
                         : NetError::Kind::Transport;
            e.domain = "plat.net";
            e.code = int(code);
            e.message = reply->errorString();
            error = e;
        }
        reply->deleteLater();
        nam->deleteLater();
        if (completion)
            completion(data, status, error);
    });
}

} // namespace plat::UrlSession
