// Tessaly worker client — the web page on Qt WebEngine.
#include "platform/foundation/PluginFactories.h"
#include "platform/widgets/WebPage.h"

#include <QPointer>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

class QtWebPage : public plat::WebPage {
public:
    QtWebPage() : view_(new QWebEngineView) {
        QObject::connect(view_, &QWebEngineView::loadStarted, [this] {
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
        if (!loadFinished)
            return;
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            return;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            return loadFinished(LoadEnd::Succeeded);
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            return loadFinished(LoadEnd::Stopped);
        case QWebEngineLoadingInfo::LoadFailedStatus:
            return loadFinished(LoadEnd::Failed);
        }
    }

    QPointer<QWebEngineView> view_;
    QMetaObject::Connection loading_;
};

} // namespace

TESSALY_PLUGIN_FACTORY(plat::WebPage, QtWebPage)
