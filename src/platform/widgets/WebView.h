// Tessaly worker client — web view on QtWebEngine, made on first load.
#pragma once

#include <QNetworkRequest>
#include <QUrl>
#include <QWidget>

class QWebEngineView;

namespace plat {

// Shows web pages. The engine is slow to start, so it is made on the first load, not with the view.
// Signals follow each load: didStartLoad(), then didFinishLoad() or didFailLoad(error text).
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
    // The engine view, made on first use.
    QWebEngineView* engineView();
    // True once the engine view exists (tests check that construction stays lazy).
    bool hasEngine() const { return view_ != nullptr; }

signals:
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const QString& error);

private:
    QWebEngineView* view_ = nullptr;
    bool loading_ = false;
};

} // namespace plat
