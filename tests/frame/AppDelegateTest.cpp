// Tessaly tests — start-up order, push registration hand-over, activation and incoming addresses.
#include "frame/AppDelegate.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "messages/PushManager.h"
#include "platform/net/Reachability.h"
#include "platform/ui/PopupPresenter.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

namespace {

using plat::sdk::Journal;

// Fixture that resets global state before and after each test and points the API base at a
// scripted server. Any route without its own answer gets code 0 with RESULT -1, while
// common/clientVersion answers code 0 with FLAG 1.
class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        // The shared push token is set to a null QString here, so the hand-over test can tell a
        // received token, and the empty but non-null text left by a failure, apart from the
        // starting state.
        PushManager::shareInstance().setDeviceToken(QString());
        server.useAsApiBase();
        server.setFallback(testsupport::ScriptedAnswer::json({{"code", 0}, {"RESULT", -1}}));
        server.answerJson("common/clientVersion", {{"code", 0}, {"FLAG", 1}});
    }
    // freshRun runs again after the test, so state a test leaves behind does not reach the next
    // one.
    void TearDown() override { frameprobes::freshRun(); }
    testsupport::ScriptedServer server;
};

// Launch must record its SDK calls in the Journal in one exact sequence, and then leave the
// settings those calls made visible on each SDK.
TEST_F(AppDelegateTest, StartsEveryServiceInItsFixedOrder) {
    // The popup option is turned off first, so the later check proves that launch turns it on
    // rather than finding it already on.
    plat::PopupPresenter::setDismissOnBackgroundTap(false);
    AppDelegate delegate;
    EXPECT_TRUE(delegate.didFinishLaunchingWithOptions({}));

    // QStringList equality compares both order and count, so an extra, missing or reordered start
    // call fails here.
    EXPECT_EQ(Journal::names(), QStringList({
                                    "statistics.setAppVersion",
                                    "statistics.setMonitorStrategy",
                                    "statistics.setLogSendWifiOnly",
                                    "statistics.start",
                                    "push.start",
                                    "notifications.registerUserNotificationSettings",
                                    "notifications.setBadgeNumber",
                                    "map.start",
                                    "wechat.registerApp",
                                    "weibo.enableDebugMode",
                                    "weibo.registerApp",
                                    "qq.registerApp",
                                    "qq.setRedirectURI",
                                }));
    const plat::Statistics& stats = plat::Statistics::defaultStatistics();
    EXPECT_EQ(stats.monitorStrategy(), 3);
    EXPECT_TRUE(stats.logSendWifiOnly());
    EXPECT_EQ(stats.appKey(), config::value("sdk/statistics_key"));
    EXPECT_EQ(Journal::calls("push").first().args.value("appId").toString(), config::value("push/app_id"));
    // The test pins the types value 7 passed to registerUserNotificationSettings, and that launch
    // leaves the badge at 0.
    EXPECT_EQ(Journal::calls("notifications").first().args.value("types").toInt(), 7);
    EXPECT_EQ(plat::RemoteNotifications::badgeNumber(), 0);
    ASSERT_NE(delegate.mapManager(), nullptr);
    EXPECT_EQ(delegate.mapManager()->accessKey(), config::value("sdk/map_key"));
    EXPECT_TRUE(plat::WeiboSdk::debugMode());
    EXPECT_EQ(Journal::calls("qq").last().args.value("uri").toString(), config::value("sdk/qq_redirect_url"));

    EXPECT_TRUE(plat::PopupPresenter::dismissOnBackgroundTap());
    EXPECT_TRUE(plat::Reachability::shared().isMonitoring());
    ASSERT_NE(delegate.window(), nullptr);
    EXPECT_TRUE(delegate.window()->isVisible());
    EXPECT_NE(qobject_cast<FirstLaunchViewController*>(delegate.window()->rootViewController()), nullptr);
}

// The token reaches PushManager asynchronously, so the test waits until it equals the hex text of
// the platform token. Only then does it check the push SDK and the registerForRemoteNotifications
// journal entry.
TEST_F(AppDelegateTest, DeviceTokenReachesPushHandlingAsHexText) {
    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions({});
    const QString expected = QString::fromLatin1(plat::RemoteNotifications::deviceToken().toHex());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return PushManager::shareInstance().deviceToken() == expected; }));
    EXPECT_EQ(plat::PushSdk::deviceToken(), expected);
    EXPECT_TRUE(Journal::names().contains("notifications.registerForRemoteNotifications"));

    // A registration failure replaces the token with an empty, non-null QString; the isNull check
    // separates that from the null token set in SetUp.
    delegate.didFailToRegisterForRemoteNotificationsWithError("no service");
    EXPECT_TRUE(PushManager::shareInstance().deviceToken().isEmpty());
    EXPECT_FALSE(PushManager::shareInstance().deviceToken().isNull()) << "a failure hands on the empty text";
}

TEST_F(AppDelegateTest, DeviceTokenTextIsLowerCaseHexWithoutSeparators) {
    // Worked examples: the bytes 01 to 08 give "0102030405060708", and the bytes AB CD EF 00 give
    // "abcdef00". This shows the output is lower case with no separators.
    EXPECT_EQ(AppDelegate::deviceTokenText(QByteArray::fromHex("0102030405060708")), "0102030405060708");
    EXPECT_EQ(AppDelegate::deviceTokenText(QByteArray::fromHex("ABCDEF00")), "abcdef00");
}

// Each change from inactive to active must send its own clientVersion request. Clearing the
// recorded requests after launch keeps launch traffic out of the count.
TEST_F(AppDelegateTest, EveryActivationRunsTheUpgradeCheck) {
    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions({});
    plat::Application* app = plat::Application::instance();
    app->setActive(false);
    server.clearRequests();
    app->setActive(true);
    // The count must rise from 1 to 2 across the two activations, so the second activation cannot
    // reuse the first check. The last request must carry code=4 in its query.
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "common/clientVersion"));
    app->setActive(false);
    app->setActive(true);
    ASSERT_TRUE(server.waitForRequests(2, testsupport::machineTime(5000), "common/clientVersion"));
    EXPECT_EQ(server.lastRequest("common/clientVersion").queryValue("code"), "4");
}

// Each URL goes through openURL and then through handleOpenURL. The Journal must show which kit,
// if any, received handleOpenURL, and the delegate must return the expected answer.
TEST_F(AppDelegateTest, IncomingAddressesGoToTheKitTheirPrefixNames) {
    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions({});
    const QString wechat = config::value("sdk/wechat_app_id");
    const QString weibo = "wb" + config::value("sdk/weibo_app_key");
    const QString qq = "tencent" + config::value("sdk/qq_app_id");
    struct Case {
        QString url;
        QString newerKit; // the kit openURL hands it to ("" = refused)
        bool newerAnswer;
        QString olderKit; // the kit handleOpenURL hands it to
        bool olderAnswer;
    };
    const Case cases[] = {
        {weibo + "://response?id=1", "weibo", true, "weibo", true},
        {wechat + "://oauth?code=1", "wechat", true, "wechat", true},
        {"wz://anything", "wechat", false, "wechat", false},
        {qq + "://qzapp/mqzone/0", "qq", true, "qq", true},
        {"tx1234://callback", "", false, "qq", false},
        {"abc://callback", "", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // The Journal is cleared before each call, so names() holds only the kit that call
        // reached.
        Journal::clear();
        EXPECT_EQ(delegate.openURL(QUrl(c.url), "com.example.source", {}), c.newerAnswer);
        EXPECT_EQ(Journal::names(),
                  c.newerKit.isEmpty() ? QStringList() : QStringList{c.newerKit + ".handleOpenURL"});
        Journal::clear();
        EXPECT_EQ(delegate.handleOpenURL(QUrl(c.url)), c.olderAnswer);
        EXPECT_EQ(Journal::names(),
                  c.olderKit.isEmpty() ? QStringList() : QStringList{c.olderKit + ".handleOpenURL"});
    }
}

// A notification with an "aps" entry brings the badge from 5 down to 0. A notification that comes
// with a completion handler must call it with 0. The test waits for that result because it may
// arrive later.
TEST_F(AppDelegateTest, RemoteNotificationsClearTheBadgeOrGoToPushHandling) {
    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions({});
    plat::RemoteNotifications::setBadgeNumber(5);
    delegate.didReceiveRemoteNotification(QVariantMap{{"aps", QVariantMap{}}});
    EXPECT_EQ(plat::RemoteNotifications::badgeNumber(), 0);
    int result = -1;
    delegate.didReceiveRemoteNotification(QVariantMap{}, [&](int r) { result = r; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return result == 0; }));
}

} // namespace
