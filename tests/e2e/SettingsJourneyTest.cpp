// Tessaly tests — the "我的" tab's corner against the sandbox, from the first screen by taps: money records,
// a record's detail and the withdrawal page; feedback stored by the service; settings: the message switch,
// the password change, and logging out, after which the next start asks for a login with the user name
// filled.
#include "Journey.h"
#include "account/HomeMyViewController.h"
#include "account/MyAccountChangePasswordViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "app/QXMessageBoxView.h"
#include "app/QXWebViewController.h"
#include "app/UIPlaceHolderTextView.h"
#include "frame/AppDelegate.h"
#include "frame/TabBarViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/sdk/PushSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/WebView.h"
#include "settings/MyFeedBackViewController.h"
#include "settings/MyMoneyRecordDetailViewController.h"
#include "settings/MyMoneyRecordViewController.h"
#include "settings/MySettingViewController.h"
#include "settings/MyTaskSettingTableViewCell.h"
#include "support/SandboxProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>

using testsupport::waitUntil;

namespace {

// No progress overlay takes the taps (the screen's load has been answered).
bool idle() {
    // Only an overlay in Text mode lets the screen count as idle; any other overlay still on means
    // a load has not been answered, so the helper returns false at once.
    for (auto* overlay : plat::ProgressOverlay::overlaysOn())
        if (overlay->mode() != plat::ProgressOverlay::Text)
            return false;
    return true;
}

// A new fixture, and with it a new sandbox process, is built for every test, so what the sandbox
// stores (feedback, push clients, login state) starts empty in each.
class SettingsJourney : public ::testing::Test {
protected:
    void SetUp() override {
        // A sandbox that failed to start prints its log, and the fatal failure in SetUp keeps the
        // test body from running.
        ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
        frameprobes::freshRun();
        plat::UrlOpener::resetForTests();
        // The withdrawal page loads from the sandbox under "/finance", which lets the first test
        // see that load in the sandbox log.
        config::setOverride("finance/base_url", sandbox.baseUrl() + "finance");
    }
    void TearDown() override {
        // The client goes before the override is cleared and the run state reset, so nothing of
        // this test's client is left for the next test.
        delegate.reset();
        config::setOverride("finance/base_url", QString());
        frameprobes::freshRun();
    }

    // Logs the demo worker in from the first screen and opens the "我的" tab.
    void openMyTab(const QString& password = "123456") {
        // `first` is kept because the logout check and the restart look for the login presented
        // over it; tab 2 is the tab this fixture opens as "我的".
        first = journey::startAndLogIn(delegate, "demo", password);
        ASSERT_NE(first, nullptr);
        myNav = journey::tapTab(first, 2);
        ASSERT_NE(myNav, nullptr);
        // The tests and openSettings cast the top screen to HomeMyViewController, so it must be on
        // top before they run.
        ASSERT_NE(journey::waitForTop<HomeMyViewController>(myNav), nullptr);
    }
    // Taps a row once no load takes the taps, until the screen of class T is on top.
    template <class T> T* tapRowFor(plat::TableView* table, const plat::IndexPath& path) {
        // Each poll checks the top screen before tapping, and taps only when idle, because a tap
        // made while an overlay is on is taken by the overlay and has to be made again.
        T* screen = nullptr;
        waitUntil(
            [&] {
                // Checking first means the tap that pushed the screen is not repeated once the
                // screen is on top.
                if ((screen = qobject_cast<T*>(myNav->topViewController())))
                    return true;
                if (idle())
                    journey::tapRow(table, path);
                return false;
            },
            testsupport::machineTime(8000));
        // Null when the wait ran out without a T on top; every caller asserts on it.
        return screen;
    }
    MySettingViewController* openSettings() {
        auto* my = qobject_cast<HomeMyViewController*>(myNav->topViewController());
        // Settings is the row at section 2, row 2 of the "我的" table; null when the top screen is
        // not the "我的" screen.
        return my ? tapRowFor<MySettingViewController>(my->layoutTableView(), {2, 2}) : nullptr;
    }
    void tapBack() {
        plat::Button* back = nullptr;
        // Only a visible left bar button counts; if several are visible, the last one found is the
        // one tapped.
        for (plat::Button* b : myNav->view()->findChildren<plat::Button*>("leftBarButton"))
            if (b->isVisible())
                back = b;
        // An assertion inside a void helper only leaves the helper, so callers wrap tapBack in
        // ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_NE(back, nullptr);
        frameprobes::tap(back);
    }
    QJsonObject admin(const QString& what) {
        // The reply status is not checked; a body that is not a JSON object gives an empty object,
        // so the lookups the tests make on it then fail their checks.
        QByteArray body;
        sandbox.admin("GET", what, &body);
        return QJsonDocument::fromJson(body).object();
    }

    testsupport::SandboxProcess sandbox;
    // Owns the client; reset in TearDown and before the second start in the settings test.
    std::unique_ptr<AppDelegate> delegate;
    FirstLaunchViewController* first = nullptr;
    plat::NavigationController* myNav = nullptr;
};

TEST_F(SettingsJourney, MoneyRecordsARecordsDetailAndTheWithdrawalPage) {
    openMyTab();
    auto* my = qobject_cast<HomeMyViewController*>(myNav->topViewController());
    // Money records are the row at section 1, row 0 of the "我的" table.
    auto* money = tapRowFor<MyMoneyRecordViewController>(my->layoutTableView(), {1, 0});
    ASSERT_NE(money, nullptr);
    // The records arrive after the screen's load is answered, so the list is empty at first.
    ASSERT_TRUE(waitUntil([&] { return !money->recordList().isEmpty(); }, testsupport::machineTime(8000)));
    int income = -1;
    // The first record of type 1 is taken; the loop stops as soon as `income` is set, so a list
    // whose first type-1 record is the third entry gives 2.
    for (int i = 0; i < money->recordList().size() && income < 0; ++i)
        if (money->recordList().at(i).type == 1)
            income = i;
    ASSERT_GE(income, 0) << "the demo worker has an order income";
    // The record's list index is used as the row in section 0, so list order and table order must
    // match.
    auto* detail = tapRowFor<MyMoneyRecordDetailViewController>(money->tableView(), {0, income});
    ASSERT_NE(detail, nullptr);
    // The detail is filled only when its own request is answered, so the title and money are read
    // after has_value.
    ASSERT_TRUE(waitUntil([&] { return detail->detail().has_value(); }, testsupport::machineTime(8000)));
    EXPECT_EQ(detail->navigationItem()->title(), "资金详情");
    EXPECT_FALSE(detail->detail()->money.isEmpty());

    ASSERT_NO_FATAL_FAILURE(tapBack());
    ASSERT_TRUE(waitUntil([&] { return myNav->topViewController() == money; }));
    // An overlay still on would take the tap on the withdraw button, so the tap waits until none
    // is.
    ASSERT_TRUE(waitUntil(idle, testsupport::machineTime(8000)));
    frameprobes::tap(money->withdrawButton());
    auto* browser = journey::waitForTop<QXWebViewController>(myNav);
    ASSERT_NE(browser, nullptr) << "no finance app here: its web page";
    // The sandbox log shows the request the web page made to the finance address set in SetUp.
    ASSERT_TRUE(waitUntil([&] { return QString::fromUtf8(sandbox.log()).contains("/finance"); },
                          testsupport::machineTime(5000)));
    ASSERT_TRUE(waitUntil([&] { return browser->webView() && !browser->webView()->isLoading(); },
                          testsupport::machineTime(5000)));
}

TEST_F(SettingsJourney, FeedbackIsSentAndStoredByTheService) {
    openMyTab();
    auto* my = qobject_cast<HomeMyViewController*>(myNav->topViewController());
    // Feedback is the row at section 2, row 1 of the "我的" table.
    auto* feedback = tapRowFor<MyFeedBackViewController>(my->layoutTableView(), {2, 1});
    ASSERT_NE(feedback, nullptr);
    const QString text = QStringLiteral("提货点的停车位太少，希望增加。");
    feedback->textView()->setFocus();
    feedback->textView()->insertPlainText(text);
    // The submit button is only checked once text is in the view.
    ASSERT_TRUE(feedback->submitButton()->isEnabled());
    frameprobes::tap(feedback->submitButton());
    ASSERT_TRUE(journey::toastShown("提交成功", testsupport::machineTime(8000)));
    // With a new sandbox per test, this tap's feedback is the only one stored.
    const QJsonArray stored = admin("feedback").value("feedback").toArray();
    ASSERT_EQ(stored.size(), 1);
    const QJsonObject f = stored.first().toObject();
    EXPECT_EQ(f.value("CONTENT").toString(), text);
    // 1001 is the worker id the demo login gives, the id the logout and relogin checks below also
    // use.
    EXPECT_EQ(f.value("WORKER_ID").toString(), "1001");
    EXPECT_EQ(f.value("TYPE").toString(), "1");
}

TEST_F(SettingsJourney, MessageSwitchPasswordChangeAndLogoutThenTheNextStartAsksForALogin) {
    openMyTab();
    MySettingViewController* settings = openSettings();
    ASSERT_NE(settings, nullptr);

    // The message switch turns pushes off at the push service.
    ASSERT_TRUE(
        waitUntil([] { return !plat::PushSdk::clientId().isEmpty(); }, testsupport::machineTime(8000)));
    // The message switch is the cell at section 0, row 1 of the settings table.
    auto* row = qobject_cast<MyTaskSettingTableViewCell*>(
        settings->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath{0, 1}));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->messageSwitch()->isOn());
    frameprobes::tap(row->messageSwitch());
    // The result is read once the push mode change is no longer under way.
    ASSERT_TRUE(waitUntil([&] { return !settings->isChangingPushMode(); }, testsupport::machineTime(8000)));
    EXPECT_FALSE(settings->messageOn());
    const QJsonArray clients = admin("push").value("clients").toArray();
    ASSERT_FALSE(clients.isEmpty());
    // The last push client the sandbox knows is the one whose mode this tap changed.
    EXPECT_TRUE(clients.last().toObject().value("pushModeOff").toBool());

    // The password change, reached from settings.
    auto* change = tapRowFor<MyAccountChangePasswordViewController>(settings->layoutTableView(), {1, 0});
    ASSERT_NE(change, nullptr);
    change->cOldPasswordTextfield()->insert("123456");
    change->cNewPasswordTextfield()->insert("abc654321");
    change->cConfirmPasswordTextfield()->insert("abc654321");
    ASSERT_TRUE(change->confirmButton()->isEnabled());
    ASSERT_TRUE(waitUntil(idle, testsupport::machineTime(8000)));
    frameprobes::tap(change->confirmButton());
    // On failure the last 600 bytes of the sandbox log are printed.
    ASSERT_TRUE(
        waitUntil([] { return frameprobes::messageShown("密码重置成功"); }, testsupport::machineTime(8000)))
        << sandbox.log().right(600).constData();
    ASSERT_NO_FATAL_FAILURE(tapBack());
    ASSERT_TRUE(
        waitUntil([&] { return myNav->topViewController() == settings; }, testsupport::machineTime(8000)));

    // "退出", confirmed.
    ASSERT_TRUE(waitUntil(idle, testsupport::machineTime(8000)));
    // Logging out opens a message box instead of a new screen, so the row is tapped once and the
    // box is waited for.
    journey::tapRow(settings->layoutTableView(), {2, 1});
    QXMessageBoxView* box = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (box = settings->findChild<QXMessageBoxView*>()) != nullptr; }));
    frameprobes::tap(box->okButton());
    ASSERT_TRUE(
        waitUntil([&] { return journey::presentedLogin(first) != nullptr; }, testsupport::machineTime(5000)));
    // toInt(-1) keeps a missing "state" from reading as the logged-out value 0.
    ASSERT_TRUE(waitUntil([&] { return admin("login-state?workerId=1001").value("state").toInt(-1) == 0; },
                          testsupport::machineTime(8000)));
    EXPECT_TRUE(QXUser::sharedUser().uid.isEmpty());

    // The next start: no silent login; the login comes up with the user name filled, and the new
    // password logs in.
    delegate.reset();
    frameprobes::restart();
    // Login requests are counted before the second start; an equal count once the login shows
    // means no silent login was made with the stored account.
    const int loginsBefore = int(QString::fromUtf8(sandbox.log()).count("/login/index"));
    delegate = std::make_unique<AppDelegate>();
    delegate->didFinishLaunchingWithOptions();
    first = journey::rootOf(*delegate);
    ASSERT_NE(first, nullptr);
    UserLoginViewController* login = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (login = journey::presentedLogin(first)) != nullptr; },
                          testsupport::machineTime(8000)));
    // The login's fields may not exist yet when the screen is first presented.
    ASSERT_TRUE(waitUntil([&] { return login->uidField() != nullptr; }));
    EXPECT_EQ(login->uidField()->text(), "demo");
    EXPECT_EQ(QString::fromUtf8(sandbox.log()).count("/login/index"), loginsBefore);
    login->pwdField()->insert("abc654321");
    frameprobes::tap(frameprobes::find<plat::Button>(login->view(), "loginButton"));
    ASSERT_TRUE(waitUntil([] { return QXUser::sharedUser().uid == "1001"; }, testsupport::machineTime(8000)));
    // The state turns back to 1 once the new password logs the worker in.
    EXPECT_TRUE(waitUntil([&] { return admin("login-state?workerId=1001").value("state").toInt(-1) == 1; },
                          testsupport::machineTime(8000)));
}

} // namespace
