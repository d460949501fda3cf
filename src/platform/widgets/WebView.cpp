// Tessaly worker client — web view on QtWebEngine, made on first load.
#include "platform/widgets/WebView.h"
#include "platform/widgets/WidgetsLogging.h"

#include <QVBoxLayout>
#include <QWebEngineHttpRequest>
#include <QWebEngineView>

namespace plat {

WebView::WebView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

WebView::~WebView() = default;

QWebEngineView* WebView::engineView() {
    if (view_)
        return view_;
    view_ = new QWebEngineView(this);
    view_->setObjectName("webEngineView");
    layout()->addWidget(view_);
    connect(view_, &QWebEngineView::loadStarted, this, [this] {
        loading_ = true;
        emit didStartLoad();
    });
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
        loading_ = false;
        if (ok) {
            emit didFinishLoad();
        } else {
            qCDebug(lcWidgets) << "page failed" << view_->url().toString(QUrl::RemoveQuery);
            emit didFailLoad(QStringLiteral("page could not be loaded"));
        }
    });
    return view_;
}

void WebView::load(const QUrl& url) {
    engineView()->load(url);
}

void WebView::load(const QNetworkRequest& request) {
    QWebEngineHttpRequest http(request.url());
    for (const QByteArray& name : request.rawHeaderList())
        http.setHeader(name, request.rawHeader(name));
    engineView()->load(http);
}

void WebView::loadHTMLString(const QString& html, const QUrl& baseUrl) {
    engineView()->setHtml(html, baseUrl);
}

void WebView::stop() {
    if (view_)
        view_->stop();
}

void WebView::reload() {
    if (view_)
        view_->reload();
}

QUrl WebView::url() const {
    return view_ ? view_->url() : QUrl();
}

} // namespace plat
