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
    // Opens the address (recorded in opened()); false when it cannot be opened, also when the desktop
    // has no program that takes it (no browser). http/https addresses go to the desktop's browser unless
    // a handler for the scheme is registered. A failed open is told to the failure notice.
    static bool openUrl(const QUrl& url);
    // Called (on the caller's thread, inside openUrl) with every address that could not be opened, so
    // the application can tell the worker.
    static void setFailureNotice(std::function<void(const QUrl&)> notice);

    // Registers a scheme as openable ("weixin", "mqq", "itms-apps"...), optionally with a handler.
    static void registerScheme(const QString& scheme, std::function<void(const QUrl&)> handler = {});
    static void unregisterScheme(const QString& scheme);

    static QList<QUrl> opened();
    // Tests: forgets the record and the registrations, restores the defaults; no browser is started
    // while `suppressExternal` is set (the desktop then takes every address).
    static void resetForTests(bool suppressExternal = true);
    // Tests: what the desktop does with an address handed to it (true: a program took it), in place of
    // the desktop's own services, until the next resetForTests.
    static void setDesktopForTests(std::function<bool(const QUrl&)> desktop);
};

} // namespace plat
