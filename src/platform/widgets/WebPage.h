// Tessaly worker client — the web engine behind plat::WebView, made by the web plugin on the first load.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace plat {

class WebPage {
public:
    static constexpr char kFactoryName[] = "web-page";
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    virtual ~WebPage() = default;

    // The page's widget, made with the page and parentless: the caller puts it into its own widgets.
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url, const Headers& headers) = 0;
    virtual void setHtml(const QString& html, const QUrl& baseUrl) = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual QUrl url() const = 0;

    // How a load ended: loaded, failed, or stopped before its end (by stop(), or by the page itself).
    enum class LoadEnd { Succeeded, Failed, Stopped };

    // Called from the event loop.
    std::function<void()> loadStarted;
    std::function<void(LoadEnd end)> loadFinished;
};

// The web pages' session: their cookies, web storage and HTTP cache, which the web plugin keeps in memory
// only, for the whole process.
class WebSession {
public:
    static constexpr char kFactoryName[] = "web-session";
    virtual ~WebSession() = default;
    // Forgets the session: a page still open loses its cookies and cache at once; a page made afterwards
    // starts with none, and with empty web storage.
    virtual void end() = 0;
};

inline constexpr char kWebPluginName[] = "tessaly-web";

} // namespace plat
