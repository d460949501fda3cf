// Tessaly worker client — a notice's web page.
#include "messages/NoticeWebDetailViewController.h"

#include "core/net/QXNetAPIClient.h"

#include <QNetworkRequest>

// Sets the title in the constructor, so it is already in place when the page is pushed.
NoticeWebDetailViewController::NoticeWebDetailViewController(QObject* parent) : QXWebViewController(parent) {
    setTitle(QStringLiteral("公告"));
}

void NoticeWebDetailViewController::viewDidLoad() {
    // Builds the address before the base class's viewDidLoad runs, so the base loads it. With an
    // empty id, no address is set.
    if (!nId_.isEmpty()) {
        const QNetworkRequest request =
            QXNetAPIClient::creatGetUrlRequest("platform/toPlatform", {{"id", nId_}});
        setWebUrl(QString::fromLatin1(request.url().toEncoded()));
    }
    QXWebViewController::viewDidLoad();
}
