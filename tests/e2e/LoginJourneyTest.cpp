// Tessaly tests — first start against the sandbox: guide, login, home; silent second start; faults.
#include "account/UserLoginViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "frame/AppDelegate.h"
#include "frame/TabBarViewController.h"
#include "orders/HomeViewController.h"
#include "platform/ui/Button.h"
#include "support/SandboxProcess.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using frameprobes::presentedChain;
using frameprobes::presentedRoot;

// The demo worker of the sandbox's seed data.
const char* const kDemoAccount = "demo";
// The demo password; LoginJourney checks that it is never stored as this plain text.
const char* const kDemoPassword = "123456";

// Null when the root screen is not a FirstLaunchViewController.
FirstLaunchViewController* rootOf(const AppDelegate& delegate) {
    return qobject_cast<FirstLaunchViewController*>(delegate.window()->rootViewController());
}

// The login screen presented anywhere over the first-launch screen, or null.
UserLoginViewController* presentedLogin(FirstLaunchViewController* first) {
    // The first login screen found along the presented chain, or null.
    for (plat::ViewController* p : presentedChain(first))
        if (auto* login = presentedRoot<UserLoginViewController>(p))
            return login;
    return nullptr;
}

// Sets the fields' text directly rather than typing key by key, then taps the button named
// "loginButton".
void logIn(UserLoginViewController* login, const QString& account, const QString& password) {
    login->uidField()->setText(account);
    login->pwdField()->setText(password);
    frameprobes::tap(frameprobes::find<plat::Button>(login->view(), "loginButton"));
}

// True once "/" + route occurs at least `times` times in the sandbox log. The log covers every
// start against this sandbox, so counts add up across restarts.
bool sandboxSaw(const testsupport::SandboxProcess& sandbox, const char* route, int times = 1) {
    return QString::fromUtf8(sandbox.log()).count(QString("/") + route) >= times;
}

// Each test starts and ends on a fresh run; the client is released before the final reset.
class LoginJourney : public ::testing::Test {
protected:
    void SetUp() override { frameprobes::freshRun(); }
    void TearDown() override {
        delegate.reset();
        frameprobes::freshRun();
    }
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(LoginJourney, GuideThenLoginThenHomeAndASilentSecondStart) {
    testsupport::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();

    // First start: the guide, left by its end button.
    delegate = std::make_unique<AppDelegate>();
    delegate->didFinishLaunchingWithOptions();
    FirstLaunchViewController* first = rootOf(*delegate);
    ASSERT_NE(first, nullptr);
    auto* end = frameprobes::find<plat::Button>(first->view(), "guideEndButton");
    ASSERT_NE(end, nullptr) << "the guide shows on a fresh install";
    frameprobes::tap(end);
    // Leaving the guide must make the first-launch screen present something; the wait below then
    // finds the login screen in that presented chain.
    ASSERT_TRUE(first->didPresent());

    // The home page asks for a login; the demo worker logs in and lands on the home tab.
    UserLoginViewController* login = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (login = presentedLogin(first)) != nullptr; },
                                       testsupport::machineTime(5000)));
    logIn(login, kDemoAccount, kDemoPassword);
    ASSERT_TRUE(testsupport::waitUntil([&] { return presentedLogin(first) == nullptr; },
                                       testsupport::machineTime(5000)));
    // After the login, tab 0 must be selected and must hold the home screen.
    plat::TabBarController* tabs = first->tabbarVc();
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_NE(presentedRoot<HomeViewController>(tabs->selectedViewController()), nullptr);
    // The expected uid and nickname come from the sandbox's seed data for the demo worker.
    EXPECT_EQ(QXUser::sharedUser().uid, "1001");
    EXPECT_EQ(QXUser::sharedUser().uNickName, "王师傅");
    // The client reports the login state to login/logState after a successful login.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sandboxSaw(sandbox, "login/logState"); },
                                       testsupport::machineTime(5000)));
    // The account name is stored as typed. The password is stored too, but never as the typed
    // plain text.
    const plat::UserDefaults& defaults = plat::UserDefaults::standard();
    EXPECT_EQ(defaults.stringValue("username"), kDemoAccount);
    EXPECT_FALSE(defaults.stringValue("userpwd").isEmpty());
    EXPECT_NE(defaults.stringValue("userpwd"), kDemoPassword);

    // The "我的" tab opens now that a worker is logged in.
    tabs->tapTab(2);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    // Level "4" is read from the stored user once the "我的" tab has loaded it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QXUser::sharedUser().LEVEL == "4"; },
                                       testsupport::machineTime(5000)));

    // Second start: no guide, no login screen; the stored worker is logged in silently.
    delegate.reset();
    // A restart keeps the stored account and password, which the silent login on the next start
    // depends on.
    frameprobes::restart();
    delegate = std::make_unique<AppDelegate>();
    delegate->didFinishLaunchingWithOptions();
    first = rootOf(*delegate);
    // The guide button is absent, since the first start marked the guide as seen.
    EXPECT_EQ(frameprobes::find<plat::Button>(first->view(), "guideEndButton"), nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return QXUser::sharedUser().uid == "1001"; },
                                       testsupport::machineTime(5000)));
    EXPECT_TRUE(first->didPresent());
    EXPECT_EQ(presentedLogin(first), nullptr);
    // Two logState calls: one from the first start's login and one from this silent login, both
    // logged by the same sandbox.
    EXPECT_TRUE(testsupport::waitUntil([&] { return sandboxSaw(sandbox, "login/logState", 2); },
                                       testsupport::machineTime(5000)));
}

// Four fault kinds are applied to login/index. Each iteration has its own fresh run and sandbox,
// so nothing stored by an earlier pass leaks in.
TEST_F(LoginJourney, FailingLoginServiceKeepsTheWorkerOnTheLoginScreen) {
    for (const char* fault : {"status500", "close", "code:9", "html"}) {
        SCOPED_TRACE(fault);
        frameprobes::freshRun();
        testsupport::SandboxProcess sandbox({"--fault", QString("login/index=") + fault});
        ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
        // Skips the guide, so the login screen comes up on launch.
        plat::UserDefaults::standard().setValue("kFirstUse", true);
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions();
        FirstLaunchViewController* first = rootOf(*delegate);
        UserLoginViewController* login = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] { return (login = presentedLogin(first)) != nullptr; },
                                           testsupport::machineTime(5000)));
        logIn(login, kDemoAccount, kDemoPassword);
        ASSERT_TRUE(testsupport::waitUntil([&] { return sandboxSaw(sandbox, "login/index"); },
                                           testsupport::machineTime(5000)));
        // Every fault kind, including an error code in the body and an HTML answer, must produce
        // the same network message.
        EXPECT_TRUE(
            testsupport::waitUntil([] { return frameprobes::messageShown("登录失败，请检查网络后重试"); },
                                   testsupport::machineTime(5000)))
            << "a login without an answer says so";
        // Gives the client 300 ms after the message, so a late dismissal or clearing of the fields
        // would show in the checks.
        testsupport::spin(300);
        EXPECT_EQ(presentedLogin(first), login) << "the worker stays on the login screen";
        EXPECT_EQ(login->uidField()->text(), kDemoAccount);
        EXPECT_EQ(login->pwdField()->text(), kDemoPassword) << "what was typed survives the failure";
        EXPECT_TRUE(QXUser::sharedUser().uid.isEmpty());
        // A failed login must store no password and must never report the login state.
        EXPECT_FALSE(plat::UserDefaults::standard().contains("userpwd"));
        EXPECT_FALSE(sandboxSaw(sandbox, "login/logState"));
        delegate.reset();
    }
}

} // namespace
