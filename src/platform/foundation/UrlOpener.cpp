// Tessaly worker client — the open-URL service with its registry of openable schemes.
#include "platform/foundation/UrlOpener.h"

#include <QDesktopServices>
#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUrlOpener, "tessaly.platform.url")

namespace plat {
namespace {
// State shared by every static UrlOpener method, made on first use.
struct State {
    QHash<QString, std::function<void(const QUrl&)>> schemes;
    QList<QUrl> opened;
    std::function<bool(const QUrl&)> desktop; // null: the desktop's own services
    std::function<void(const QUrl&)> failureNotice;
    State() { restoreDefaults(); }
    void restoreDefaults() {
        schemes.clear();
        // The settings scheme is registered with an empty handler. canOpenUrl accepts it, and
        // openUrl records it and returns true without calling anything.
        schemes.insert("app-settings", {});
    }
};
State& state() {
    static State s;
    return s;
}
bool isWeb(const QUrl& url) {
    return url.scheme() == "http" || url.scheme() == "https";
}
} // namespace

QUrl UrlOpener::settingsUrl() {
    return QUrl("app-settings:");
}

bool UrlOpener::canOpenUrl(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    // http/https need no registration. Other schemes are looked up lower-cased, as registerScheme
    // stores them.
    return isWeb(url) || state().schemes.contains(url.scheme().toLower());
}

bool UrlOpener::openUrl(const QUrl& url) {
    State& s = state();
    // Every failing path returns through this, so the failure notice sees each address that could
    // not be opened.
    const auto failed = [&s, &url] {
        if (auto notice = s.failureNotice)
            notice(url);
        return false;
    };
    if (!canOpenUrl(url)) {
        qCInfo(lcUrlOpener) << "cannot open" << url.scheme();
        return failed();
    }
    // Recorded before any handler or desktop call, so opened() also lists web addresses that no
    // program then took.
    s.opened << url;
    const auto it = s.schemes.constFind(url.scheme().toLower());
    // A registered non-empty handler wins, even for http/https, and its result is always true.
    if (it != s.schemes.constEnd() && *it) {
        auto handler = *it;
        handler(url);
        return true;
    }
    // A registered scheme with no handler counts as opened; nothing else happens to it.
    if (!isWeb(url))
        return true;
    // When set, the test hook stands in for QDesktopServices.
    const bool taken = s.desktop ? s.desktop(url) : QDesktopServices::openUrl(url);
    if (!taken) {
        qCInfo(lcUrlOpener) << "no program took" << url.scheme() << "address";
        return failed();
    }
    return true;
}

void UrlOpener::setFailureNotice(std::function<void(const QUrl&)> notice) {
    state().failureNotice = std::move(notice);
}

void UrlOpener::setDesktopForTests(std::function<bool(const QUrl&)> desktop) {
    state().desktop = std::move(desktop);
}

void UrlOpener::registerScheme(const QString& scheme, std::function<void(const QUrl&)> handler) {
    state().schemes.insert(scheme.toLower(), std::move(handler));
}

void UrlOpener::unregisterScheme(const QString& scheme) {
    state().schemes.remove(scheme.toLower());
}

QList<QUrl> UrlOpener::opened() {
    return state().opened;
}

void UrlOpener::resetForTests(bool suppressExternal) {
    State& s = state();
    s.restoreDefaults();
    s.opened.clear();
    // With suppression, every web address reports as taken, so openUrl returns true and no browser
    // starts.
    if (suppressExternal)
        s.desktop = [](const QUrl&) { return true; };
    else
        s.desktop = nullptr;
}

} // namespace plat
