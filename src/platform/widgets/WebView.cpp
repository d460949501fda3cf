// Tessaly worker client — web view; the web engine is a plugin loaded on the first load.
#include "platform/widgets/WebView.h"
#include "platform/foundation/PluginLoader.h"
#include "platform/widgets/WebPage.h"
#include "platform/widgets/WidgetsLogging.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace plat {

WebView::WebView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

WebView::~WebView() {
    // The page's widget is a child of this view: the page goes first, while its widget still exists.
    page_.reset();
}

WebPage* WebView::page() {
    if (page_)
        return page_.get();
    QString error;
    page_ = PluginLoader::create<WebPage>(QString::fromLatin1(kWebPluginName), &error);
    if (!page_) {
        qCWarning(lcWidgets) << "no web engine:" << error;
        // Reported like a page that could not be loaded, from the event loop.
        QTimer::singleShot(0, this, [this] {
            loading_ = false;
            emit didFailLoad(QStringLiteral("page could not be loaded"));
        });
        return nullptr;
    }
    QWidget* engine = page_->widget();
    engine->setObjectName("webEngineView");
    layout()->addWidget(engine);
    page_->loadStarted = [this] {
        loading_ = true;
        emit didStartLoad();
    };
    page_->loadFinished = [this](bool ok) {
        loading_ = false;
        if (ok) {
            emit didFinishLoad();
        } else {
            qCDebug(lcWidgets) << "page failed" << page_->url().toString(QUrl::RemoveQuery);
            emit didFailLoad(QStringLiteral("page could not be loaded"));
        }
    };
    return page_.get();
}

void WebView::load(const QUrl& url) {
    if (WebPage* p = page())
        p->load(url, {});
}

void WebView::load(const QNetworkRequest& request) {
    WebPage::Headers headers;
    for (const QByteArray& name : request.rawHeaderList())
        headers.append({name, request.rawHeader(name)});
    if (WebPage* p = page())
        p->load(request.url(), headers);
}

void WebView::loadHTMLString(const QString& html, const QUrl& baseUrl) {
    if (WebPage* p = page())
        p->setHtml(html, baseUrl);
}

void WebView::stop() {
    if (page_)
        page_->stop();
}

void WebView::reload() {
    if (page_)
        page_->reload();
}

QUrl WebView::url() const {
    return page_ ? page_->url() : QUrl();
}

} // namespace plat
