// Tessaly worker client — stand-ins of the chat, microblog and QQ share kits.
#include "platform/sdk/ShareKits.h"

#include "platform/foundation/Config.h"
#include "platform/sdk/SdkJournal.h"

#include <QHash>
#include <QLoggingCategory>

namespace plat {
namespace {

// Stands in for three share kits: each registration, installed-app question, callback check and
// send is recorded in the SDK journal, and the answers come from one process-wide KitState.
// Whether an app counts as installed comes first from setInstalled() overrides and otherwise from
// a yes/no setting. Each kit's callback scheme is derived from its registered id or key, so
// handleOpenURL takes nothing until a registration stores a non-empty one. Sends log what would
// have been shared and answer from the installed flag, the registration and, for QQ, a setting
// that holds a result code; resetShareKits() restores the defaults.
Q_LOGGING_CATEGORY(lcShare, "tessaly.platform.share")

struct KitState {
    // Keyed by int(ShareService). An entry here decides isInstalled() even when it is false, so
    // setInstalled(s, false) hides an app that the settings call installed.
    QHash<int, bool> installed; // set in code; wins over the settings
    QString wechatId;
    QString weiboKey;
    bool weiboDebug = false;
    QString qqId;
};

// A function-local static built on first use; every kit call reads and writes this one instance.
KitState& state() {
    static KitState s;
    return s;
}

// A callback address belongs to a kit when its scheme is the kit's registered scheme.
bool schemeIs(const QUrl& url, const QString& scheme) {
    return !scheme.isEmpty() && url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
}

// Whether the kit's app is installed; the question is recorded with its answer.
bool askInstalled(ShareService service, const char* kit) {
    const bool yes = InstalledApps::isInstalled(service);
    // Recorded after asking, so the journal entry carries the answer isInstalled() gave.
    sdk::Journal::record(kit, "isAppInstalled", {{"answer", yes}});
    return yes;
}

// Whether a callback address is the kit's (its scheme is `scheme`); recorded with the answer.
bool takesCallback(const QUrl& url, const QString& scheme, const char* kit) {
    const bool taken = schemeIs(url, scheme);
    sdk::Journal::record(kit, "handleOpenURL", {{"url", url.toString()}, {"taken", taken}});
    return taken;
}

// Only the thumbnail's size goes into the record, not its bytes.
QVariantMap linkArgs(const ShareLinkMessage& m) {
    return {{"title", m.title},
            {"description", m.description},
            {"pageUrl", m.pageUrl},
            {"thumbnailBytes", m.thumbnail.size()}};
}

// A yes/no setting: "1", "true", "yes" or "on" in any case is yes, anything else no.
bool settingSaysYes(const QString& key) {
    // Example: " On " trims and lowercases to "on" and counts as yes; "2" counts as no.
    const QString text = config::value(key).trimmed().toLower();
    return text == u"1" || text == u"true" || text == u"yes" || text == u"on";
}

} // namespace

QString InstalledApps::settingKey(ShareService service) {
    switch (service) {
    case ShareService::WeChat:
        return QStringLiteral("share/wechat_installed");
    case ShareService::Weibo:
        return QStringLiteral("share/weibo_installed");
    case ShareService::QQ:
        return QStringLiteral("share/qq_installed");
    }
    // Reached only for a value outside the three enumerators, which then gets an empty key.
    return {};
}

bool InstalledApps::isInstalled(ShareService service) {
    // An override set in code answers first; the setting is read only when there is none.
    if (auto it = state().installed.constFind(int(service)); it != state().installed.cend())
        return *it;
    return settingSaysYes(settingKey(service));
}

void InstalledApps::setInstalled(ShareService service, bool installed) {
    state().installed.insert(int(service), installed);
}

void InstalledApps::reset() {
    state().installed.clear();
}

bool WeChatApi::registerApp(const QString& appId) {
    // The id is stored even when empty, replacing any earlier one; the result only says whether it
    // was non-empty.
    state().wechatId = appId;
    sdk::Journal::record("wechat", "registerApp", {{"appId", appId}});
    return !appId.isEmpty();
}

QString WeChatApi::registeredAppId() {
    return state().wechatId;
}

bool WeChatApi::isAppInstalled() {
    return askInstalled(ShareService::WeChat, "wechat");
}

bool WeChatApi::handleOpenURL(const QUrl& url, WeChatDelegate* delegate) {
    const bool taken = takesCallback(url, state().wechatId, "wechat");
    if (taken && delegate)
        delegate->onResp(url);
    return taken;
}

bool WeChatApi::sendLink(const ShareLinkMessage& message, Scene scene) {
    QVariantMap args = linkArgs(message);
    args.insert("scene", scene == Scene::Timeline ? "timeline" : "session");
    // Recorded before the check, so a refused send still appears in the journal. The answer needs
    // both the installed app and a non-empty registered id.
    sdk::Journal::record("wechat", "sendLink", args);
    return InstalledApps::isInstalled(ShareService::WeChat) && !state().wechatId.isEmpty();
}

bool WeChatApi::sendReq(const SendRequest& request) {
    QVariantMap args;
    args.insert("textOnly", request.textOnly);
    if (request.textOnly)
        args.insert("text", request.text);
    else
        args.insert(linkArgs(request.message));
    // The scene goes in as its number (0 session, 1 timeline), whichever form the message takes.
    args.insert("scene", request.scene);
    sdk::Journal::record("wechat", "sendReq", args);
    // Asks InstalledApps directly rather than through askInstalled(), so no isAppInstalled entry
    // joins the journal.
    const bool sent = InstalledApps::isInstalled(ShareService::WeChat) && !state().wechatId.isEmpty();
    // Nothing leaves the machine: the log is where a person sees what would have been shared.
    if (request.textOnly)
        qCInfo(lcShare).noquote() << "wechat: text" << request.text << "to scene" << request.scene
                                  << (sent ? "sent" : "not sent");
    else
        qCInfo(lcShare).noquote() << "wechat: web page" << request.message.title << request.message.pageUrl
                                  << "to scene" << request.scene << "with a thumbnail of"
                                  << request.message.thumbnail.size() << "bytes"
                                  << (sent ? "sent" : "not sent");
    return sent;
}

void WeiboSdk::enableDebugMode(bool on) {
    state().weiboDebug = on;
    sdk::Journal::record("weibo", "enableDebugMode", {{"on", on}});
}

bool WeiboSdk::debugMode() {
    return state().weiboDebug;
}

bool WeiboSdk::registerApp(const QString& appKey) {
    state().weiboKey = appKey;
    sdk::Journal::record("weibo", "registerApp", {{"appKey", appKey}});
    return !appKey.isEmpty();
}

QString WeiboSdk::registeredAppKey() {
    return state().weiboKey;
}

bool WeiboSdk::isAppInstalled() {
    return askInstalled(ShareService::Weibo, "weibo");
}

bool WeiboSdk::handleOpenURL(const QUrl& url, WeiboDelegate* delegate) {
    // An empty key gives an empty scheme, which matches nothing; key "123" gives the scheme
    // "wb123".
    const QString scheme = state().weiboKey.isEmpty() ? QString() : "wb" + state().weiboKey;
    const bool taken = takesCallback(url, scheme, "weibo");
    if (taken && delegate)
        delegate->didReceiveResponse(url);
    return taken;
}

// The delegate is ignored. Constructing the object is what registers the id process-wide, so a
// later TencentOAuth replaces the id an earlier one stored.
TencentOAuth::TencentOAuth(const QString& appId, TencentSessionDelegate* /*delegate*/) : appId_(appId) {
    state().qqId = appId;
    sdk::Journal::record("qq", "registerApp", {{"appId", appId}});
}

void TencentOAuth::setRedirectURI(const QString& uri) {
    redirectUri_ = uri;
    sdk::Journal::record("qq", "setRedirectURI", {{"uri", uri}});
}

QString TencentOAuth::registeredAppId() {
    return state().qqId;
}

bool TencentOAuth::handleOpenURL(const QUrl& url) {
    // Id "100" gives the scheme "tencent100". No delegate is called; the answer only says whether
    // the address belongs to this kit.
    const QString scheme = state().qqId.isEmpty() ? QString() : "tencent" + state().qqId;
    return takesCallback(url, scheme, "qq");
}

bool QQApi::isQQInstalled() {
    return askInstalled(ShareService::QQ, "qq");
}

namespace {
// What the kit answers a send: the app and the registration first, then what the setting asks for.
int qqSendAnswer() {
    // The checks run in order: a missing app wins over a missing registration, which wins over the
    // setting.
    if (!InstalledApps::isInstalled(ShareService::QQ))
        return QQApi::NotInstalled;
    if (state().qqId.isEmpty())
        return QQApi::NotRegistered;
    // A blank setting means a successful send. Otherwise its integer is returned as it stands,
    // even outside Result: "-1" gives SendFailed and "42" gives 42.
    const QString text = config::value(QQApi::sendResultKey()).trimmed();
    if (text.isEmpty())
        return QQApi::Sent;
    bool ok = false;
    const int code = text.toInt(&ok);
    // A non-number such as "abc" is warned about and treated as Sent.
    if (!ok) {
        qCWarning(lcShare) << QQApi::sendResultKey() << "is not a number:" << text
                           << "- answering a sent message";
        return QQApi::Sent;
    }
    return code;
}
} // namespace

int QQApi::sendNews(const ShareLinkMessage& message) {
    sdk::Journal::record("qq", "sendNews", linkArgs(message));
    return qqSendAnswer();
}

int QQApi::sendReq(const QQNewsObject& news) {
    // The answer is computed before recording so the journal entry includes it; sendNews() records
    // none.
    const int answer = qqSendAnswer();
    sdk::Journal::record("qq", "sendReq",
                         {{"url", news.url.toString()},
                          {"title", news.title},
                          {"description", news.description},
                          {"previewImageUrl", news.previewImageUrl.toString()},
                          {"answer", answer}});
    qCInfo(lcShare).noquote() << "qq: news" << news.title << news.url.toString() << "previewing"
                              << news.previewImageUrl.toString() << "answered" << answer;
    return answer;
}

void sdk::resetShareKits() {
    // Assigning a fresh KitState clears overrides, registrations and the debug flag together; the
    // journal keeps its calls.
    state() = KitState();
}

} // namespace plat
