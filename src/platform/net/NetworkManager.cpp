// Tessaly worker client — a network manager that ends before the application object goes.
#include "platform/net/NetworkManager.h"

#include "platform/foundation/ApplicationExit.h"

#include <QNetworkReply>
#include <QUrl>

namespace plat {

NetworkManager::NetworkManager(QObject* parent) : QNetworkAccessManager(parent) {
    runBeforeApplicationEnds(this, [this] { end(); });
}

NetworkManager::~NetworkManager() = default;

void NetworkManager::end() {
    if (ended_)
        return;
    ended_ = true;
    // Deleted, not aborted: an abort would finish them and run their completions while the process goes.
    const QList<QNetworkReply*> replies = findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(replies);
    // Drops the kept-alive connections and ends (joins) the HTTP thread.
    clearConnectionCache();
}

QNetworkReply* NetworkManager::createRequest(Operation op, const QNetworkRequest& request,
                                             QIODevice* outgoingData) {
    if (!ended_)
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    // A scheme no one serves: the reply fails by itself (through the event loop) and needs no thread.
    QNetworkRequest refused(request);
    refused.setUrl(QUrl(QStringLiteral("ended:") + request.url().toString()));
    return QNetworkAccessManager::createRequest(op, refused, nullptr);
}

} // namespace plat
