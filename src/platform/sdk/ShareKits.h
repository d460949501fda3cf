// Tessaly worker client — stand-ins of the chat, microblog and QQ share kits.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace plat {

// Which share services' apps count as installed on this device (none by default).
enum class ShareService { WeChat, Weibo, QQ };
class InstalledApps {
public:
    static bool isInstalled(ShareService service);
    static void setInstalled(ShareService service, bool installed);
    static void reset();
};

// A page link as the chat and QQ kits send it.
struct ShareLinkMessage {
    QString title;
    QString description;
    QByteArray thumbnail; // encoded image bytes, may be empty
    QString pageUrl;
};

// The chat kit. Its callback addresses use the application id as their scheme ("wx...://").
class WeChatDelegate {
public:
    virtual ~WeChatDelegate() = default;
    virtual void onReq(const QUrl& request) = 0;
    virtual void onResp(const QUrl& response) = 0;
};
class WeChatApi {
public:
    enum class Scene { Session, Timeline };
    static bool registerApp(const QString& appId);
    static QString registeredAppId();
    static bool isAppInstalled();
    // Takes a callback address of this kit (scheme = the registered id); false for any other.
    static bool handleOpenURL(const QUrl& url, WeChatDelegate* delegate);
    // Sends a page link to one contact or to the moments; false when the app is not installed.
    static bool sendLink(const ShareLinkMessage& message, Scene scene);
};

// The microblog kit. Its callback addresses use "wb" + the application key as their scheme.
class WeiboDelegate {
public:
    virtual ~WeiboDelegate() = default;
    virtual void didReceiveRequest(const QUrl& request) = 0;
    virtual void didReceiveResponse(const QUrl& response) = 0;
};
class WeiboSdk {
public:
    static void enableDebugMode(bool on);
    static bool debugMode();
    static bool registerApp(const QString& appKey);
    static QString registeredAppKey();
    static bool isAppInstalled();
    static bool handleOpenURL(const QUrl& url, WeiboDelegate* delegate);
};

// The QQ kit: an authorisation object registers the application id; callback addresses use
// "tencent" + the id as their scheme.
class TencentSessionDelegate {
public:
    virtual ~TencentSessionDelegate() = default;
};
class TencentOAuth {
public:
    TencentOAuth(const QString& appId, TencentSessionDelegate* delegate);
    void setRedirectURI(const QString& uri);
    QString appId() const { return appId_; }
    QString redirectURI() const { return redirectUri_; }

    static QString registeredAppId();
    static bool handleOpenURL(const QUrl& url);

private:
    QString appId_;
    QString redirectUri_;
};
class QQApi {
public:
    // Result codes of a send, as the kit answers them at once.
    enum Result { Sent = 0, NotInstalled = 1, NotRegistered = 2 };
    static bool isQQInstalled();
    static int sendNews(const ShareLinkMessage& message);
};

namespace sdk {
// Tests: forgets every registration (the journal is cleared separately).
void resetShareKits();
} // namespace sdk

} // namespace plat
