// Tessaly tests — the upgrade check and its alert, and the device facts.
#include "core/net/AppUpgrade.h"
#include "core/net/QXDevice.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/AlertView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// Every test here shares process-wide state: the API base, the URL opener's record of opened
// addresses and the static list of open alerts. SetUp points the API at this test's scripted
// server and resets the opener. Both SetUp and TearDown dismiss any open alert, so an alert left
// by one test is not counted by the next.
struct AppUpgradeTest : ::testing::Test {
    ScriptedServer server;
    void SetUp() override {
        server.useAsApiBase();
        plat::UrlOpener::resetForTests(true);
        closeAlerts();
    }
    void TearDown() override { closeAlerts(); }
    // Dismisses each listed alert, then spins the event loop briefly so the dismissals are
    // processed before anything reads openAlerts() again.
    static void closeAlerts() {
        for (plat::AlertView* alert : plat::AlertView::openAlerts())
            alert->dismiss();
        testsupport::spin(10);
    }
    static QList<plat::AlertView*> alerts() { return plat::AlertView::openAlerts(); }
    // Titles come back in index order, the same index pressButton takes. With {"取消", "更新"},
    // pressButton(0) is the cancel title and pressButton(1) is the update title.
    static QStringList buttons(plat::AlertView* alert) {
        QStringList titles;
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            titles << alert->buttonTitle(i);
        return titles;
    }
    // Serves as the `handled` predicate for checks that must end with exactly one alert on screen.
    static bool oneAlert() { return alerts().size() == 1; }
    // Runs one check and waits until its answer has been handled: until `handled` holds where the answer
    // shows something, else a moment after the request arrived.
    void check(const std::function<bool()>& handled = {}) {
        // The count taken before the call makes waitForRequests wait for this check's own request.
        // Without it, a second check in the same test would pass on the first check's request.
        const int before = server.requestCount();
        AppUpgrade::shareInstance().checkUpgrade();
        ASSERT_TRUE(
            server.waitForRequests(before + 1, testsupport::machineTime(5000), "common/clientVersion"));
        if (handled)
            ASSERT_TRUE(waitUntil(handled, testsupport::machineTime(5000))) << "the answer is not shown";
        // Where the answer shows something, this extra pause also lets a second alert appear if
        // the answer produced one, so the size assertions that follow would catch it.
        testsupport::spin(100);
    }
};

TEST_F(AppUpgradeTest, AsksWithSystemAndVersionCode) {
    // FLAG 1 offers no upgrade, so only the request itself is examined and no alert may appear.
    server.answerJson("common/clientVersion", {{"FLAG", 1}});
    check();
    const testsupport::RecordedRequest request = server.lastRequest("common/clientVersion");
    // Query values are compared as text: system must be "1" and code "4". Only the presence of
    // reqEncStr is checked, not its value.
    EXPECT_EQ(request.queryValue("system"), "1");
    EXPECT_EQ(request.queryValue("code"), "4");
    EXPECT_TRUE(request.hasQuery("reqEncStr"));
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(AppUpgradeTest, CompulsoryUpgradeOffersOnlyUpdateAndComesBackOnTheNextCheck) {
    // The store id override decides the address the update button opens: the expected address ends
    // in "id" followed by this id. It is cleared again before the second check so later tests do
    // not inherit it.
    config::setOverride("upgrade/store_id", "123456789");
    // FLAG 0 with UPGRADE 1 is the compulsory case: the alert carries DESCRIPTION as its message
    // and has a single update button.
    server.answerJson("common/clientVersion", {{"FLAG", 0}, {"UPGRADE", 1}, {"DESCRIPTION", "修复若干问题"}});
    check(oneAlert);
    ASSERT_EQ(alerts().size(), 1);
    plat::AlertView* alert = alerts().first();
    EXPECT_EQ(alert->title(), "升级");
    EXPECT_EQ(alert->message(), "修复若干问题");
    EXPECT_EQ(buttons(alert), QStringList{"更新"});
    // Pressing the only button closes the alert and opens the store address exactly once.
    alert->pressButton(0);
    ASSERT_TRUE(waitUntil([] { return plat::AlertView::openAlerts().isEmpty(); }));
    ASSERT_EQ(plat::UrlOpener::opened().size(), 1);
    EXPECT_EQ(plat::UrlOpener::opened().first(), QUrl("https://itunes.apple.com/app/id123456789"));
    config::setOverride("upgrade/store_id", QString());

    check(oneAlert); // the application became active again
    EXPECT_EQ(alerts().size(), 1);
}

TEST_F(AppUpgradeTest, OptionalUpgradeCancelDoesNothingElse) {
    // FLAG and UPGRADE are sent as text here, and "0" is read like the number 0. UPGRADE 0 makes
    // the upgrade optional, with a cancel button and an update button.
    server.answerJson("common/clientVersion", {{"FLAG", "0"}, {"UPGRADE", "0"}, {"DESCRIPTION", "新版本"}});
    check(oneAlert);
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(buttons(alerts().first()), (QStringList{"取消", "更新"}));
    // Button 0 cancels: the alert goes and nothing is opened. The next check shows the optional
    // alert again, and its button 1 opens one address.
    alerts().first()->pressButton(0);
    testsupport::spin(50);
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_TRUE(plat::UrlOpener::opened().isEmpty());

    check(oneAlert);
    ASSERT_EQ(alerts().size(), 1);
    alerts().first()->pressButton(1);
    testsupport::spin(50);
    EXPECT_EQ(plat::UrlOpener::opened().size(), 1);
}

TEST_F(AppUpgradeTest, TwoChecksLeaveOneAlert) {
    // Two checks in a row: the second answer replaces the first alert instead of stacking a second
    // one.
    server.answerJson("common/clientVersion", {{"FLAG", 0}, {"UPGRADE", 0}, {"DESCRIPTION", "一"}});
    check(oneAlert);
    server.answerJson("common/clientVersion", {{"FLAG", 0}, {"UPGRADE", 1}, {"DESCRIPTION", "二"}});
    // oneAlert alone would already hold while the first alert is still up, so the predicate also
    // waits for the second answer's message.
    check([] { return oneAlert() && alerts().first()->message() == "二"; });
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().first()->message(), "二");
    EXPECT_EQ(buttons(alerts().first()), QStringList{"更新"});
    EXPECT_TRUE(plat::UrlOpener::opened().isEmpty()); // replacing an alert presses none of its buttons
}

TEST_F(AppUpgradeTest, AnswersThatOfferNothingShowNothing) {
    // Each case names an answer and how many alerts it must leave. The table sets out the reading
    // rules. A missing or null FLAG counts as an offer, and a null UPGRADE reads as optional. Any
    // value of the wrong type, or a FLAG text without digits, shows nothing.
    struct Case {
        const char* name;
        testsupport::ScriptedAnswer answer;
        int alerts;
    };
    const std::vector<Case> cases = {
        {"no FLAG counts as an offer", testsupport::ScriptedAnswer::json({{"code", 0}}), 1},
        {"FLAG 1", testsupport::ScriptedAnswer::json({{"FLAG", 1}, {"DESCRIPTION", "x"}}), 0},
        {"refused envelope", testsupport::ScriptedAnswer::json({{"code", 2}, {"FLAG", 0}}), 0},
        {"server error", testsupport::ScriptedAnswer::text("oops", "text/plain", 500), 0},
        // Answers that cannot be read offer no alert, least of all an empty one.
        {"FLAG an object", testsupport::ScriptedAnswer::json({{"FLAG", QJsonObject{{"value", 0}}}}), 0},
        {"FLAG a list", testsupport::ScriptedAnswer::json({{"FLAG", QJsonArray{0}}, {"DESCRIPTION", "x"}}),
         0},
        {"FLAG a text without digits", testsupport::ScriptedAnswer::json({{"FLAG", "none"}}), 0},
        // A null is an absent key.
        {"FLAG null counts as absent: an offer",
         testsupport::ScriptedAnswer::json({{"FLAG", QJsonValue::Null}}), 1},
        {"DESCRIPTION null",
         testsupport::ScriptedAnswer::json({{"FLAG", 0}, {"UPGRADE", 1}, {"DESCRIPTION", QJsonValue::Null}}),
         1},
        {"UPGRADE null: optional",
         testsupport::ScriptedAnswer::json({{"FLAG", 0}, {"UPGRADE", QJsonValue::Null}}), 1},
        {"UPGRADE a list", testsupport::ScriptedAnswer::json({{"FLAG", 0}, {"UPGRADE", QJsonArray{1}}}), 0},
        {"DESCRIPTION a list",
         testsupport::ScriptedAnswer::json({{"FLAG", 0}, {"UPGRADE", 0}, {"DESCRIPTION", QJsonArray{"x"}}}),
         0},
        {"every value wrapped",
         testsupport::ScriptedAnswer::json({{"code", 0},
                                            {"FLAG", QJsonObject{{"value", 0}}},
                                            {"UPGRADE", QJsonObject{{"value", 1}}},
                                            {"DESCRIPTION", QJsonArray{"新版本"}}}),
         0},
        {"empty answer", testsupport::ScriptedAnswer::text("", "application/json"), 0},
        {"a list", testsupport::ScriptedAnswer::text("[{\"FLAG\":0}]", "application/json"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run in one test, so each starts by dismissing what the previous case showed.
        closeAlerts();
        server.answer("common/clientVersion", c.answer);
        // Only cases that expect an alert wait for one; the others rely on check's fixed pause
        // after the request.
        check(c.alerts ? std::function<bool()>(oneAlert) : std::function<bool()>());
        EXPECT_EQ(alerts().size(), c.alerts);
        // The emptiness guard keeps first() off an empty list when the count expectation has
        // already failed.
        if (c.alerts && !alerts().isEmpty()) {
            // None of the cases that show an alert carries a readable DESCRIPTION, so each message
            // is empty.
            EXPECT_EQ(alerts().first()->message(), "");
            // Only "DESCRIPTION null" sends UPGRADE 1 and gets the single update button. The
            // others have no UPGRADE or a null one, which reads as optional.
            EXPECT_EQ(buttons(alerts().first()), QString(c.name) == "DESCRIPTION null"
                                                     ? QStringList{"更新"}
                                                     : (QStringList{"取消", "更新"}));
        }
    }
}

// The model name override decides deviceType. "iPhone" in any letter case gives "0". Every other
// name, including "iPhone Simulator", gives "1", so the match is on the whole name rather than its
// start.
TEST(QXDeviceTest, DeviceTypeFollowsTheModelName) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"iPhone", "0"}, {"IPHONE", "0"}, {"iPad", "1"}, {"iPod touch", "1"}, {"iPhone Simulator", "1"}};
    for (const auto& [model, type] : cases) {
        SCOPED_TRACE(model.toStdString());
        config::setOverride("device/model", model);
        QXDevice device;
        // The device is installed as the shared one, but the assertions read the local instance.
        QXDevice::setDevice(device);
        EXPECT_EQ(device.deviceType(), type);
        EXPECT_FALSE(device.appVersion().isEmpty());
    }
    config::setOverride("device/model", QString());
    // After the override is cleared, shareDevice() must hand out the same object on each call.
    EXPECT_EQ(&QXDevice::shareDevice(), &QXDevice::shareDevice());
}

} // namespace
