// Tessaly tests — the outside-service stand-ins record what they are asked and answer like the services.
#include "platform/foundation/Config.h"
#include "platform/sdk/MapManager.h"
#include "platform/sdk/PushSdk.h"
#include "platform/sdk/RemoteNotifications.h"
#include "platform/sdk/SdkJournal.h"
#include "platform/sdk/ShareKits.h"
#include "platform/sdk/Statistics.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

class SdkStandIns : public ::testing::Test {
protected:
    void SetUp() override {
        config::clearOverrides();
        plat::sdk::Journal::clear();
        plat::sdk::resetShareKits();
        plat::PushSdk::reset();
        plat::RemoteNotifications::reset();
        plat::Statistics::defaultStatistics().reset();
    }
};

// The journal keeps one list across all services, in call order, named as service.method. calls()
// narrows it to one service and keeps each call's arguments by name, so the WeChat id shows up
// under "appId".
TEST_F(SdkStandIns, JournalKeepsCallsInOrderPerService) {
    plat::Statistics& s = plat::Statistics::defaultStatistics();
    s.setMonitorStrategy(3);
    s.startWithAppKey("5d3a9c01e7");
    plat::WeChatApi::registerApp("wx0123456789abcdef");
    EXPECT_EQ(plat::sdk::Journal::names(),
              QStringList({"statistics.setMonitorStrategy", "statistics.start", "wechat.registerApp"}));
    EXPECT_TRUE(s.isStarted());
    EXPECT_EQ(s.monitorStrategy(), 3);
    ASSERT_EQ(plat::sdk::Journal::calls("wechat").size(), 1);
    EXPECT_EQ(plat::sdk::Journal::calls("wechat").first().args.value("appId").toString(),
              "wx0123456789abcdef");
}

// A kit claims a callback address only when the scheme is its own prefix followed by the id it
// registered. So "wx0123456789abcdef" reaches WeChat, while "wxffffffffffffffff" has the right
// prefix but the wrong id and is refused by all three. An https address matches no kit.
TEST_F(SdkStandIns, ShareKitsTakeOnlyTheirOwnCallbackAddresses) {
    plat::WeChatApi::registerApp("wx0123456789abcdef");
    plat::WeiboSdk::registerApp("3920571846");
    plat::TencentOAuth oauth("1105478263", nullptr);
    struct Case {
        const char* url;
        bool wechat, weibo, qq;
    };
    const Case cases[] = {
        {"wx0123456789abcdef://oauth?code=1", true, false, false},
        {"wb3920571846://response?id=1", false, true, false},
        {"tencent1105478263://qzapp/mqzone/0", false, false, true},
        {"wxffffffffffffffff://pay", false, false, false},
        {"https://example.com/", false, false, false},
    };
    // Every address goes to all three kits, so each row checks both which kit claims the address
    // and that the other two refuse it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(c.url);
        EXPECT_EQ(plat::WeChatApi::handleOpenURL(url, nullptr), c.wechat);
        EXPECT_EQ(plat::WeiboSdk::handleOpenURL(url, nullptr), c.weibo);
        EXPECT_EQ(plat::TencentOAuth::handleOpenURL(url), c.qq);
    }
}

// Until an app is marked installed, WeChat refuses the send with false and QQ returns
// NotInstalled. After InstalledApps::setInstalled, both sends go through and the journal keeps the
// last WeChat send.
TEST_F(SdkStandIns, LinkMessagesNeedTheAppInstalled) {
    plat::WeChatApi::registerApp("wx0123456789abcdef");
    plat::TencentOAuth oauth("1105478263", nullptr);
    // The fourth field is the page address; the journal records it as "pageUrl".
    const plat::ShareLinkMessage m{"Tessaly", "家具配送安装", {}, "https://www.tessaly.example/"};
    EXPECT_FALSE(plat::WeChatApi::isAppInstalled());
    EXPECT_FALSE(plat::WeChatApi::sendLink(m, plat::WeChatApi::Scene::Session));
    EXPECT_EQ(plat::QQApi::sendNews(m), plat::QQApi::NotInstalled);
    plat::InstalledApps::setInstalled(plat::ShareService::WeChat, true);
    plat::InstalledApps::setInstalled(plat::ShareService::QQ, true);
    EXPECT_TRUE(plat::WeChatApi::sendLink(m, plat::WeChatApi::Scene::Timeline));
    EXPECT_EQ(plat::QQApi::sendNews(m), plat::QQApi::Sent);
    // The journal records the scene by name ("timeline"), not by its number.
    const auto sends = plat::sdk::Journal::calls("wechat");
    EXPECT_EQ(sends.last().args.value("scene").toString(), "timeline");
    EXPECT_EQ(sends.last().args.value("pageUrl").toString(), "https://www.tessaly.example/");
}

// When code has set nothing, the installed state and the QQ send result come from config settings.
// Values set in code through InstalledApps take precedence until InstalledApps::reset().
TEST_F(SdkStandIns, ShareKitsAnswerFromTheSettingsUnlessToldInCode) {
    plat::TencentOAuth oauth("1105478263", nullptr);
    const plat::QQNewsObject news{QUrl("https://www.tessaly.example/"), "Tessaly", "家具配送安装",
                                  QUrl("https://www.tessaly.example/images/icon.png")};
    EXPECT_FALSE(plat::QQApi::isQQInstalled()) << "no app by default";
    EXPECT_EQ(plat::QQApi::sendReq(news), plat::QQApi::NotInstalled);
    struct Case {
        const char* setting;
        bool installed;
    };
    // The accepted values include "YES" and " on " with its spaces, so case and surrounding spaces
    // are ignored. Empty text and any other word, such as "installed", mean not installed.
    const Case cases[] = {{"true", true},   {"1", true},  {"YES", true}, {" on ", true},
                          {"false", false}, {"0", false}, {"", false},   {"installed", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        config::setOverride("share/wechat_installed", c.setting);
        EXPECT_EQ(plat::WeChatApi::isAppInstalled(), c.installed);
        // Only the WeChat setting changes in this loop, so Weibo staying false shows that each app
        // reads its own setting.
        EXPECT_FALSE(plat::WeiboSdk::isAppInstalled()) << "each app has its own setting";
    }

    // QQ answers what the setting asks for once it is installed and registered.
    config::setOverride("share/qq_installed", "true");
    // A numeric result setting picks the status QQ returns: "4" gives MessageContentNull, and the
    // journal records it as "answer". Text that is not a number gives Sent (checked further down).
    config::setOverride("share/qq_send_result", "4");
    EXPECT_EQ(plat::QQApi::sendReq(news), plat::QQApi::MessageContentNull);
    const plat::sdk::SdkCall sent = plat::sdk::Journal::calls("qq").last();
    EXPECT_EQ(sent.name(), "qq.sendReq");
    EXPECT_EQ(sent.args.value("url").toString(), "https://www.tessaly.example/");
    EXPECT_EQ(sent.args.value("title").toString(), "Tessaly");
    EXPECT_EQ(sent.args.value("description").toString(), "家具配送安装");
    EXPECT_EQ(sent.args.value("previewImageUrl").toString(), "https://www.tessaly.example/images/icon.png");
    EXPECT_EQ(sent.args.value("answer").toInt(), 4);
    config::setOverride("share/qq_send_result", "not a code");
    EXPECT_EQ(plat::QQApi::sendReq(news), plat::QQApi::Sent);

    // What code says wins over the setting until reset.
    config::setOverride("share/qq_send_result", "4");
    // An explicit "not installed" set in code wins over the "true" setting. Clearing it with
    // InstalledApps::reset lets the setting decide again.
    plat::InstalledApps::setInstalled(plat::ShareService::QQ, false);
    EXPECT_FALSE(plat::QQApi::isQQInstalled());
    EXPECT_EQ(plat::QQApi::sendReq(news), plat::QQApi::NotInstalled);
    plat::InstalledApps::reset();
    EXPECT_TRUE(plat::QQApi::isQQInstalled());
    // resetShareKits drops the id that the TencentOAuth object registered. QQ then counts as
    // installed but answers NotRegistered.
    plat::sdk::resetShareKits();
    EXPECT_EQ(plat::QQApi::sendReq(news), plat::QQApi::NotRegistered) << "no application id registered";

    // WeChat records the request whole.
    plat::WeChatApi::registerApp("wx0123456789abcdef");
    config::setOverride("share/wechat_installed", "true");
    plat::WeChatApi::SendRequest request;
    request.message = {"Tessaly", "", QByteArray("png"), "https://www.tessaly.example/"};
    // Scene::Timeline is recorded as the number 1. thumbnailBytes is the size of the "png" bytes,
    // which is 3.
    request.scene = int(plat::WeChatApi::Scene::Timeline);
    EXPECT_TRUE(plat::WeChatApi::sendReq(request));
    const QVariantMap args = plat::sdk::Journal::calls("wechat").last().args;
    EXPECT_EQ(args.value("scene").toInt(), 1);
    EXPECT_FALSE(args.value("textOnly").toBool());
    EXPECT_EQ(args.value("thumbnailBytes").toInt(), 3);
    EXPECT_EQ(args.value("pageUrl").toString(), "https://www.tessaly.example/");
    config::clearOverrides();
}

// The handlers are given in the order granted types, device token, failure, and a fourth one left
// empty. Every answer is posted to the event loop, so checks must wait rather than read right
// after the call.
TEST_F(SdkStandIns, RemoteNotificationsAnswerThroughTheHandlersLater) {
    int granted = -1;
    QByteArray token;
    QString failure;
    plat::RemoteNotifications::setHandlers({[&](int t) { granted = t; },
                                            [&](const QByteArray& b) { token = b; },
                                            [&](const QString& e) { failure = e; },
                                            {}});
    plat::RemoteNotifications::registerUserNotificationSettings(7);
    plat::RemoteNotifications::registerForRemoteNotifications();
    EXPECT_EQ(granted, -1) << "answers come through the event loop, not inside the call";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !token.isEmpty(); }));
    EXPECT_EQ(granted, 7);
    EXPECT_EQ(plat::RemoteNotifications::enabledTypes(), 7);
    // The token is 32 bytes. deviceToken() returns the same bytes that reached the handler.
    EXPECT_EQ(token.size(), 32);
    EXPECT_EQ(token, plat::RemoteNotifications::deviceToken()) << "the same token on every run";

    // Once registration is set to fail, the next request reaches the failure handler instead of
    // the token handler.
    plat::RemoteNotifications::setRegistrationFails(true);
    plat::RemoteNotifications::registerForRemoteNotifications();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !failure.isEmpty(); }));
}

// A scripted server stands in as the API base and answers /push/register with a client id, which
// reaches the delegate asynchronously after start.
TEST_F(SdkStandIns, PushServiceDeliversToItsDelegateAfterStart) {
    struct Delegate : plat::PushSdkDelegate {
        QString clientId;
        QByteArray payload;
        bool offline = false;
        void onRegisterClient(const QString& id) override { clientId = id; }
        void onReceivePayload(const QByteArray& p, const QString&, const QString&, bool off,
                              const QString&) override {
            payload = p;
            offline = off;
        }
    } delegate;
    // The push service answers the registration with the client id.
    testsupport::ScriptedServer service;
    service.useAsApiBase();
    service.answerJson("/push/register", {{"code", 0}, {"clientId", "c0ffee"}});
    // Payloads delivered before start() are dropped rather than queued for a later delegate.
    plat::PushSdk::deliverPayload("ignored", "t0", "m0");
    EXPECT_TRUE(delegate.payload.isEmpty()) << "nothing arrives before the service starts";

    plat::PushSdk::start("Tq9Jy4Wj0Me8Va5Fm5Yi9U", "key", "secret", &delegate);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate.clientId.isEmpty(); }));
    EXPECT_EQ(delegate.clientId, "c0ffee");
    const testsupport::RecordedRequest registration = service.lastRequest("/push/register");
    EXPECT_EQ(registration.method, "GET");
    // The app id travels in the X-Push-Form header. The test checks that the secret never appears
    // in the query string.
    EXPECT_TRUE(registration.header("X-Push-Form").contains("appId=Tq9Jy4Wj0Me8Va5Fm5Yi9U"));
    EXPECT_FALSE(registration.rawQuery.contains("appSecret")) << "credentials stay out of the address";
    // The trailing true marks the payload as offline, and it reaches the delegate as the offline
    // flag.
    plat::PushSdk::deliverPayload(R"({"flag":0,"id":"A1"})", "t1", "m1", true);
    EXPECT_EQ(delegate.payload, R"({"flag":0,"id":"A1"})");
    EXPECT_TRUE(delegate.offline);
    plat::PushSdk::sendFeedback(90001, "t1", "m1");
    // The first push journal entry is the start call. It must not carry the app key, even though
    // start received one.
    const plat::sdk::SdkCall start = plat::sdk::Journal::calls("push").first();
    EXPECT_FALSE(start.args.contains("appKey")) << "credentials are not kept in the journal";
    EXPECT_EQ(plat::sdk::Journal::calls("push").last().args.value("actionId").toInt(), 90001);
}

// The delegate's fields start at 99, so a 0 can only come from a callback. Permission is reported
// after start returns, and the network state must already be set by then.
TEST_F(SdkStandIns, MapManagerReportsItsStartToTheDelegate) {
    struct Delegate : plat::MapGeneralDelegate {
        int network = 99, permission = 99;
        void onGetNetworkState(int e) override { network = e; }
        void onGetPermissionState(int e) override { permission = e; }
    } delegate;
    plat::MapManager manager;
    EXPECT_TRUE(manager.start("T7sY2kQ9vLm4Xa8RzP3nWc6Hd1Jf5GbE", &delegate));
    EXPECT_TRUE(testsupport::waitUntil([&] { return delegate.permission == 0; }));
    EXPECT_EQ(delegate.network, 0);
    EXPECT_TRUE(plat::MapManager::serviceStarted());
    // Starting with an empty key and no delegate fails and returns false.
    plat::MapManager failed;
    EXPECT_FALSE(failed.start("", nullptr));
}

} // namespace
