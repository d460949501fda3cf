// Tessaly worker client — the open-URL service: which addresses can be opened (a registry) and a record
// of what was opened, so the Settings page, the store page and other apps can be reached and tested.
#pragma once

#include <QStringList>
#include <QUrl>
#include <functional>

namespace plat {

class UrlOpener {
public:
    // The address of this application's page in the Settings app.
    static QUrl settingsUrl(); // "app-settings:"

    // True when a handler for the address's scheme is registered (http/https always are; the
    // settings page is by default).
    static bool canOpenUrl(const QUrl& url);
    // Opens the address (recorded in opened()); false when it cannot be opened. http/https addresses go
    // to the desktop's browser unless a handler for the scheme is registered.
    static bool openUrl(const QUrl& url);

    // Registers a scheme as openable ("weixin", "mqq", "itms-apps"...), optionally with a handler.
    static void registerScheme(const QString& scheme, std::function<void(const QUrl&)> handler = {});
    static void unregisterScheme(const QString& scheme);

    static QList<QUrl> opened();
    // Tests: forgets the record and the registrations, restores the defaults; no browser is started
    // while `suppressExternal` is set.
    static void resetForTests(bool suppressExternal = true);
};

} // namespace plat
