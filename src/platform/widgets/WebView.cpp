// Tessaly worker client — web view; the web engine is a plugin loaded on the first load.
#include "platform/widgets/WebView.h"
#include "platform/foundation/PluginLoader.h"
#include "platform/widgets/WebPage.h"
#include "platform/widgets/WidgetsLogging.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace plat {

WebView::WebView(QWidget* parent) : QWidget(parent), limit_(new QTimer(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    limit_->setSingleShot(true);
    connect(limit_, &QTimer::timeout, this, &WebView::loadTookTooLong);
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
        if (abandoned_) {
            // The end of a load already reported as failed (stopped at its time limit).
            abandoned_ = false;
            return;
        }
        limit_->stop();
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

void WebView::armLimit() {
    abandoned_ = false;
    if (loadTimeoutMs_ > 0)
        limit_->start(loadTimeoutMs_);
    else
        limit_->stop();
}

void WebView::loadTookTooLong() {
    if (!page_)
        return;
    qCDebug(lcWidgets) << "page took longer than" << loadTimeoutMs_ << "ms"
                       << page_->url().toString(QUrl::RemoveQuery);
    abandoned_ = true;
    loading_ = false;
    page_->stop();
    emit didFailLoad(QStringLiteral("page took too long"));
}

void WebView::load(const QUrl& url) {
    if (WebPage* p = page()) {
        armLimit();
        p->load(url, {});
    }
}

void WebView::load(const QNetworkRequest& request) {
    WebPage::Headers headers;
    for (const QByteArray& name : request.rawHeaderList())
        headers.append({name, request.rawHeader(name)});
    if (WebPage* p = page()) {
        armLimit();
        p->load(request.url(), headers);
    }
}

void WebView::loadHTMLString(const QString& html, const QUrl& baseUrl) {
    if (WebPage* p = page())
        p->setHtml(html, baseUrl);
}

void WebView::stop() {
    limit_->stop();
    if (page_)
        page_->stop();
}

void WebView::reload() {
    if (page_) {
        armLimit();
        page_->reload();
    }
}

QUrl WebView::url() const {
    return page_ ? page_->url() : QUrl();
}

} // namespace plat
