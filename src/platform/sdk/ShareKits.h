// Tessaly worker client — stand-ins of the chat, microblog and QQ share kits.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace plat {

// Which share services' apps count as installed on this device. A person running the client chooses it
// with the settings "share/wechat_installed", "share/weibo_installed" and "share/qq_installed" ("true" or
// "1"; none by default); setInstalled() overrides a setting until reset().
enum class ShareService { WeChat, Weibo, QQ };
class InstalledApps {
public:
    static bool isInstalled(ShareService service);
    static void setInstalled(ShareService service, bool installed);
    static void reset();
    // The setting that says whether `service`'s app is installed.
    static QString settingKey(ShareService service);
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
    enum class Scene { Session = 0, Timeline = 1 };
    // A send-message request: a text alone (textOnly) or a web-page message, for a scene (0 one contact,
    // 1 the moments, as the kit numbers them).
    struct SendRequest {
        bool textOnly = false;
        QString text;             // when textOnly
        ShareLinkMessage message; // otherwise: title, description, thumbnail and the page's address
        int scene = int(Scene::Session);
    };
    static bool registerApp(const QString& appId);
    static QString registeredAppId();
    static bool isAppInstalled();
    // Takes a callback address of this kit (scheme = the registered id); false for any other.
    static bool handleOpenURL(const QUrl& url, WeChatDelegate* delegate);
    // Sends a page link to one contact or to the moments; false when the app is not installed.
    static bool sendLink(const ShareLinkMessage& message, Scene scene);
    // Sends a request as the kit takes it (recorded whole); false when the app is not installed or no
    // application id is registered.
    static bool sendReq(const SendRequest& request);
};

// The microblog kit. Its callback addresses use "wb" + the application key as their scheme.
class WeiboDelegate {
public:
    virtual ~WeiboDelegate() = default;
    virtual void didReceiveRequest(const QUrl& request) = 0;
    virtual void didReceiveResponse(const QUrl& response) = 0;
};
// A microblog message (the kit's message object); empty unless filled.
struct WeiboMessage {
    QString text;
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
// A news message as the QQ kit takes it: the page's address, title, description and the address of its
// preview image.
struct QQNewsObject {
    QUrl url;
    QString title;
    QString description;
    QUrl previewImageUrl;
};
class QQApi {
public:
    // Result codes of a send, as the kit answers them at once.
    enum Result {
        SendFailed = -1,
        Sent = 0,
        NotInstalled = 1,
        ApiNotSupported = 2,
        MessageTypeInvalid = 3,
        MessageContentNull = 4,
        MessageContentInvalid = 5,
        NotRegistered = 6,
    };
    static bool isQQInstalled();
    static int sendNews(const ShareLinkMessage& message);
    // Sends a news message (recorded whole). Answers NotInstalled when QQ is not installed, NotRegistered
    // when no application id is registered, else the code the setting "share/qq_send_result" names (0, a
    // successful send, by default), so a person can see each answer.
    static int sendReq(const QQNewsObject& news);
    static QString sendResultKey() { return QStringLiteral("share/qq_send_result"); }
};

namespace sdk {
// Tests: forgets every registration (the journal is cleared separately).
void resetShareKits();
} // namespace sdk

} // namespace plat
