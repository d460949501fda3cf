// Tessaly worker client — web view; the web engine is a plugin loaded on the first load.
#pragma once

#include <QNetworkRequest>
#include <QUrl>
#include <QWidget>
#include <memory>

namespace plat {

class WebPage;

// Shows web pages. The engine is slow to start and large, so it is loaded and made on the first load, not
// with the view. Signals follow each load: didStartLoad(), then didFinishLoad() or didFailLoad(error text);
// without the web plugin a load fails with didFailLoad alone.
// (As root, QtWebEngine needs QTWEBENGINE_DISABLE_SANDBOX=1 in the environment.)
class WebView : public QWidget {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    void load(const QUrl& url);
    // GET with the request's headers.
    void load(const QNetworkRequest& request);
    void loadHTMLString(const QString& html, const QUrl& baseUrl = QUrl());
    void stop();
    void reload();

    bool isLoading() const { return loading_; }
    QUrl url() const;
    // True once the engine's page exists (tests check that construction stays lazy).
    bool hasEngine() const { return page_ != nullptr; }

signals:
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const QString& error);

private:
    // The engine's page, made on first use; null (after reporting the failure) without the web plugin.
    WebPage* page();
    std::unique_ptr<WebPage> page_;
    bool loading_ = false;
};

} // namespace plat
