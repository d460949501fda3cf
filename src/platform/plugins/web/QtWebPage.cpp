// Tessaly worker client — the web page on Qt WebEngine, and the pages' session (cookies, web storage, cache).
#include "platform/foundation/PluginFactories.h"
#include "platform/widgets/WebPage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QOpenGLContext>
#include <QPixmap>
#include <QPointer>
#include <QQuickWindow>
#include <QWebEngineCookieStore>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// The engine shows a page through Qt Quick (a QQuickWidget). Without a working OpenGL context shared with
// the application's (see plat::WebView: the application has none, so that no start loads the GL stack) the
// engine composites in software, and Qt Quick must then paint into the page widget's own pixels as well: left
// on OpenGL, it would load the GL stack with the first page and switch the whole window over to OpenGL,
// which shows the window black until the GL stack is up. Decided once, before the first page's scene exists.
void chooseRendering() {
    static const bool chosen = [] {
        const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
        if (!shared || !shared->isValid())
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(chosen);
}

// The pages of one worker share one profile that keeps nothing on disk (no storage name: cookies, web
// storage and the HTTP cache live in memory). Ending the session clears that profile's cookies and cache at
// once, for a page still open, and gives the pages made afterwards a profile of their own; the old one goes
// with its last page, and its web storage with it.
class Sessions {
public:
    static Sessions& instance() {
        static Sessions sessions;
        return sessions;
    }

    QWebEnginePage* newPage(QObject* parent) {
        if (!current_)
            // Owned by the application object, so a profile whose page outlives it is still ended in order.
            current_ = new QWebEngineProfile(QCoreApplication::instance());
        QWebEngineProfile* profile = current_;
        auto* page = new QWebEnginePage(profile, parent);
        ++pages_[profile];
        QObject::connect(page, &QObject::destroyed, profile, [this, profile] { release(profile); });
        return page;
    }

    void end() {
        QWebEngineProfile* ended = current_;
        current_ = nullptr;
        if (!ended)
            return;
        ended->cookieStore()->deleteAllCookies();
        ended->clearHttpCache();
        if (pages_.value(ended) == 0) {
            pages_.remove(ended);
            ended->deleteLater();
        }
    }

private:
    void release(QWebEngineProfile* profile) {
        if (--pages_[profile] > 0 || profile == current_)
            return;
        pages_.remove(profile);
        // Not from inside the page's destruction.
        profile->deleteLater();
    }

    QPointer<QWebEngineProfile> current_;
    QHash<QWebEngineProfile*, int> pages_;
};

// What the view showed when a load began, laid over the engine's page when that load failed with an
// answer the engine shows anyway (a server's error page): a failed load keeps what the view had. Follows
// the view's size; goes when a later load succeeds.
class KeptPicture : public QLabel {
public:
    explicit KeptPicture(QWidget* view) : QLabel(view) {
        setObjectName("keptPicture");
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        hide();
        view->installEventFilter(this);
    }
    void cover(const QPixmap& picture) {
        setPixmap(picture);
        setGeometry(parentWidget()->rect());
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
};

class QtWebPage : public plat::WebPage {
public:
    QtWebPage() {
        chooseRendering();
        view_ = new QWebEngineView;
        view_->setPage(Sessions::instance().newPage(view_));
        // A page that cannot be reached leaves the view as it was, not the engine's own page about it.
        view_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        kept_ = new KeptPicture(view_);
        QObject::connect(view_, &QWebEngineView::loadStarted, [this] {
            // What shows now, in case this load fails with a page of its own.
            shownBefore_ = view_->grab();
            if (loadStarted)
                loadStarted();
        });
        // The loading state rather than loadFinished(bool), which tells a stopped load from a failed one.
        loading_ = QObject::connect(view_->page(), &QWebEnginePage::loadingChanged,
                                    [this](const QWebEngineLoadingInfo& info) { changed(info); });
    }
    // The view belongs to the widget it was put into; one never put anywhere goes with the page.
    ~QtWebPage() override {
        QObject::disconnect(loading_);
        if (view_) {
            QObject::disconnect(view_, nullptr, nullptr, nullptr);
            if (!view_->parent())
                delete view_;
        }
    }

    QWidget* widget() override { return view_; }
    void load(const QUrl& url, const Headers& headers) override {
        if (!view_)
            return;
        QWebEngineHttpRequest request(url);
        for (const auto& [name, value] : headers)
            request.setHeader(name, value);
        view_->load(request);
    }
    void setHtml(const QString& html, const QUrl& baseUrl) override {
        if (view_)
            view_->setHtml(html, baseUrl);
    }
    void stop() override {
        if (view_)
            view_->stop();
    }
    void reload() override {
        if (view_)
            view_->reload();
    }
    QUrl url() const override { return view_ ? view_->url() : QUrl(); }

private:
    void changed(const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            return;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            if (kept_)
                kept_->hide();
            return finished(LoadEnd::Succeeded);
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            return finished(LoadEnd::Stopped);
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // A connection that failed shows nothing (no error pages); an answer with an error status
            // shows the server's body, or a blank page for an empty one: what was there stays over it.
            if (kept_ && (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain || info.isErrorPage()))
                kept_->cover(shownBefore_);
            return finished(LoadEnd::Failed);
        }
    }
    void finished(LoadEnd end) {
        if (loadFinished)
            loadFinished(end);
    }

    QPointer<QWebEngineView> view_;
    QPointer<KeptPicture> kept_;
    QPixmap shownBefore_;
    QMetaObject::Connection loading_;
};

class QtWebSession : public plat::WebSession {
public:
    void end() override { Sessions::instance().end(); }
};

} // namespace

TESSALY_PLUGIN_FACTORY(plat::WebPage, QtWebPage)
TESSALY_PLUGIN_FACTORY(plat::WebSession, QtWebSession)
