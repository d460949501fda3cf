// Tessaly worker client — web view; the web engine is a plugin loaded on the first load.
#include "platform/widgets/WebView.h"
#include "platform/foundation/PluginLoader.h"
#include "platform/widgets/WebPage.h"
#include "platform/widgets/WidgetsLogging.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

QT_BEGIN_NAMESPACE
// Qt Gui's own, as Qt's modules (the web engine among them) declare it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace plat {

namespace {

// The web engine reads the OpenGL context the application shares with it as it starts (and crashes without
// one). An application made with Qt::AA_ShareOpenGLContexts has one, but on a display that attribute makes
// Qt load the whole GL stack (with a software driver: LLVM and eight renderer threads, ~120 ms and ~57 MiB)
// at every start, whether a page ever opens or not. So the first page gives the application a shared context
// that is never created: no GL is loaded, and the engine composites in software, as it does offscreen (the
// web plugin has Qt Quick paint the page in software too). Before the plugin is loaded: the engine's library
// looks for the context as it is loaded.
void prepareForWebEngine() {
    if (QOpenGLContext::globalShareContext())
        return; // a real one, made by the application
    auto* unused = new QOpenGLContext(QCoreApplication::instance());
    QObject::connect(unused, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
    qt_gl_set_global_share_context(unused);
}

} // namespace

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
    prepareForWebEngine();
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
        // The limit counts from the page's own start: a load call's limit starts again when the engine
        // begins that load (the engine's own start, with a process's first page, is not the page's time);
        // a navigation of the page's own (after its load ended) has none yet. One the page starts while
        // its load runs belongs to that load and keeps its limit.
        if (loadTimeoutMs_ > 0 && (startAwaited_ || !limit_->isActive()))
            limit_->start(loadTimeoutMs_);
        startAwaited_ = false;
        emit didStartLoad();
    };
    page_->loadFinished = [this](WebPage::LoadEnd end) {
        if (end == WebPage::LoadEnd::Stopped && stopsPending_ > 0) {
            // The end of a load this view stopped (at its time limit, or by stop()): already reported, or
            // given up by the caller.
            --stopsPending_;
            return;
        }
        if (!loading_)
            return; // the end of a load given up just as it ended
        limit_->stop();
        loading_ = false;
        if (end == WebPage::LoadEnd::Failed) {
            qCDebug(lcWidgets) << "page failed" << page_->url().toString(QUrl::RemoveQuery);
            emit didFailLoad(QStringLiteral("page could not be loaded"));
        } else {
            // Loaded, or stopped by the page itself: what it shows is the page.
            emit didFinishLoad();
        }
    };
    return page_.get();
}

void WebView::armLimit() {
    startAwaited_ = true;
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
    abandon();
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

void WebView::abandon() {
    limit_->stop();
    startAwaited_ = false;
    if (!page_)
        return;
    if (loading_) {
        // Its end, when the engine reports it, is this stop's.
        ++stopsPending_;
        loading_ = false;
    }
    page_->stop();
}

void WebView::stop() {
    abandon();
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

void clearWebSession() {
    const QString plugin = QString::fromLatin1(kWebPluginName);
    if (!PluginLoader::isLoaded(plugin))
        return;
    if (std::unique_ptr<WebSession> session = PluginLoader::create<WebSession>(plugin))
        session->end();
}

} // namespace plat
