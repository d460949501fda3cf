// Tessaly worker client — web view; the web engine is a plugin loaded on the first load.
#pragma once

#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <memory>

namespace plat {

class WebPage;

// Shows web pages. The engine is slow to start and large, so it is loaded and made on the first load, not
// with the view. Signals follow each load: didStartLoad(), then didFinishLoad() or didFailLoad(error text);
// without the web plugin a load fails with didFailLoad alone. A navigation the page starts itself (a link,
// a form, a script) after its load has ended is a load of its own, with the same signals and time limit; one
// it starts while a load still runs belongs to that load.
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
    // Stops the running load, which then reports nothing more (no didFailLoad): the caller gave it up.
    void stop();
    void reload();

    // The longest a page load may take, from its start (the engine beginning it; until then, from the load
    // call) to the page's end, in milliseconds (0, the default: no limit). A load still running
    // then is stopped and reported with didFailLoad, so a page that stalls or trickles in ends like one that
    // could not be loaded.
    void setLoadTimeout(int ms) { loadTimeoutMs_ = ms > 0 ? ms : 0; }
    int loadTimeout() const { return loadTimeoutMs_; }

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
    // Starts the time limit of a load that is about to begin.
    void armLimit();
    void loadTookTooLong();
    // Stops the running load; its end reports nothing.
    void abandon();
    std::unique_ptr<WebPage> page_;
    bool loading_ = false;
    int loadTimeoutMs_ = 0;
    // A load call's load whose start the engine has not reported yet.
    bool startAwaited_ = false;
    QTimer* limit_ = nullptr;
    // Loads this view stopped whose end the engine has not reported yet (a load stopped just as a new one
    // begins may never report it; one left over costs a later page stopped by itself its end, which the
    // time limit then reports).
    int stopsPending_ = 0;
};

// Forgets the cookies, web storage and HTTP cache of every web page (a worker leaving hands nothing of theirs
// to the next one's pages). Does nothing when no page was ever made: then there is nothing to forget.
void clearWebSession();

} // namespace plat
