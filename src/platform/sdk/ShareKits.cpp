// Tessaly worker client — stand-ins of the chat, microblog and QQ share kits.
#include "platform/sdk/ShareKits.h"

#include "platform/sdk/SdkJournal.h"

#include <QSet>

namespace plat {
namespace {

struct KitState {
    QSet<int> installed;
    QString wechatId;
    QString weiboKey;
    bool weiboDebug = false;
    QString qqId;
};

KitState& state() {
    static KitState s;
    return s;
}

// A callback address belongs to a kit when its scheme is the kit's registered scheme.
bool schemeIs(const QUrl& url, const QString& scheme) {
    return !scheme.isEmpty() && url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
}

QVariantMap linkArgs(const ShareLinkMessage& m) {
    return {{"title", m.title},
            {"description", m.description},
            {"pageUrl", m.pageUrl},
            {"thumbnailBytes", m.thumbnail.size()}};
}

} // namespace

bool InstalledApps::isInstalled(ShareService service) {
    return state().installed.contains(int(service));
}

void InstalledApps::setInstalled(ShareService service, bool installed) {
    if (installed)
        state().installed.insert(int(service));
    else
        state().installed.remove(int(service));
}

void InstalledApps::reset() {
    state().installed.clear();
}

bool WeChatApi::registerApp(const QString& appId) {
    state().wechatId = appId;
    sdk::Journal::record("wechat", "registerApp", {{"appId", appId}});
    return !appId.isEmpty();
}

QString WeChatApi::registeredAppId() {
    return state().wechatId;
}

bool WeChatApi::isAppInstalled() {
    const bool yes = InstalledApps::isInstalled(ShareService::WeChat);
    sdk::Journal::record("wechat", "isAppInstalled", {{"answer", yes}});
    return yes;
}

bool WeChatApi::handleOpenURL(const QUrl& url, WeChatDelegate* delegate) {
    const bool taken = schemeIs(url, state().wechatId);
    sdk::Journal::record("wechat", "handleOpenURL", {{"url", url.toString()}, {"taken", taken}});
    if (taken && delegate)
        delegate->onResp(url);
    return taken;
}

bool WeChatApi::sendLink(const ShareLinkMessage& message, Scene scene) {
    QVariantMap args = linkArgs(message);
    args.insert("scene", scene == Scene::Timeline ? "timeline" : "session");
    sdk::Journal::record("wechat", "sendLink", args);
    return InstalledApps::isInstalled(ShareService::WeChat) && !state().wechatId.isEmpty();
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
    const bool yes = InstalledApps::isInstalled(ShareService::Weibo);
    sdk::Journal::record("weibo", "isAppInstalled", {{"answer", yes}});
    return yes;
}

bool WeiboSdk::handleOpenURL(const QUrl& url, WeiboDelegate* delegate) {
    const QString scheme = state().weiboKey.isEmpty() ? QString() : "wb" + state().weiboKey;
    const bool taken = schemeIs(url, scheme);
    sdk::Journal::record("weibo", "handleOpenURL", {{"url", url.toString()}, {"taken", taken}});
    if (taken && delegate)
        delegate->didReceiveResponse(url);
    return taken;
}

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
    const QString scheme = state().qqId.isEmpty() ? QString() : "tencent" + state().qqId;
    const bool taken = schemeIs(url, scheme);
    sdk::Journal::record("qq", "handleOpenURL", {{"url", url.toString()}, {"taken", taken}});
    return taken;
}

bool QQApi::isQQInstalled() {
    const bool yes = InstalledApps::isInstalled(ShareService::QQ);
    sdk::Journal::record("qq", "isAppInstalled", {{"answer", yes}});
    return yes;
}

int QQApi::sendNews(const ShareLinkMessage& message) {
    sdk::Journal::record("qq", "sendNews", linkArgs(message));
    if (state().qqId.isEmpty())
        return NotRegistered;
    if (!InstalledApps::isInstalled(ShareService::QQ))
        return NotInstalled;
    return Sent;
}

void sdk::resetShareKits() {
    state() = KitState();
}

} // namespace plat
