// Tessaly tests — login checks and texts, what a login sends and keeps, routing, silent re-login.
#include "account/UserLoginViewController.h"
#include "account/UserRegister4ViewController.h"
#include "app/FrameProbes.h"
#include "core/net/QXDevice.h"
#include "core/net/ThreeDES.h"
#include "messages/PushManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressOverlay.h"
#include "support/ScriptedServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedAnswer;

// Builds the USER_MSG object a login answer carries, with the area given at full three levels by
// default. Routing cases pass empty strings to leave the area out. IS_APPROVE is the approval
// value, read back as QXUser::atype. SKILL is text, so "-1" and "0" are strings too. CITY_ID is
// always "3201", which the success test checks.
QJsonObject worker(const QString& id, quint64 approve, const QString& skill,
                   const QString& province = "江苏省", const QString& city = "南京市",
                   const QString& county = "玄武区") {
    // IS_APPROVE goes in as qint64 because QJsonValue takes qint64 but has no quint64 constructor.
    return {{"ID", id},
            {"NAME", "demo"},
            {"PHONE", "13800000000"},
            {"NICKNAME", "王师傅"},
            {"HEADIMGURL", "h.jpg"},
            {"REWARD", "12.5"},
            {"PROVINCE", province},
            {"CITY", city},
            {"COUNTY", county},
            {"SKILL", skill},
            {"CITY_ID", "3201"},
            {"IS_APPROVE", qint64(approve)}};
}

// Wraps a worker in a full success envelope: code 0, RESULT 0, RES_ENC_STR and USER_MSG. The
// refusal cases remove or change one of these at a time, and each change must turn the answer into
// a failed login.
QJsonObject loginAnswer(const QJsonObject& user) {
    return {{"code", 0}, {"RESULT", 0}, {"RES_ENC_STR", "ok"}, {"USER_MSG", user}};
}

// A screen to present the login over.
class Host : public plat::ViewController {
public:
    using plat::ViewController::ViewController;
};

// Records every userLoginComplete call in order. When events is set, calls are also written into
// the same list a notification observer writes to, so a test can check which came first.
struct RecordingDelegate : QObject, UserLoginDelegate {
    QList<QPair<bool, QString>> calls;
    QStringList* events = nullptr; // when set, each call also appends "delegate" here
    void userLoginComplete(bool success, const QString& errorMsg) override {
        calls.append({success, errorMsg});
        if (events)
            events->append("delegate");
    }
};

// SetUp stores device token "a1b2c3", which logState must send as "device". It points the API at
// the scripted server. The fallback answer lets routes no test scripts, such as login/logState,
// succeed. Host becomes the key window's root so the login has a screen to be presented over.
class UserLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        PushManager::shareInstance().setDeviceToken("a1b2c3");
        server.useAsApiBase();
        server.setFallback(ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}}));
        host = new Host;
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(host);
        window->makeKeyAndVisible();
    }
    // Resets the probes again after each test so windows and shared state do not carry into the
    // next test.
    void TearDown() override { frameprobes::freshRun(); }

    // spin(0) lets the presentation finish before the test reads host->presentedViewController().
    UserLoginViewController* openLogin() {
        UserLoginViewController* login = UserLoginViewController::showLoginView(host);
        testsupport::spin(0);
        return login;
    }
    // Sets the text directly, with no key events, so no return key reaches the fields.
    void type(UserLoginViewController* login, const QString& account, const QString& password) {
        login->uidField()->setText(account);
        login->pwdField()->setText(password);
    }
    void tapLogin(UserLoginViewController* login) {
        frameprobes::tap(frameprobes::find<plat::Button>(login->view(), "loginButton"));
    }
    // Any screen presented over Host counts. The tests read this as the login still being up.
    bool loginPresented() const { return host->presentedViewController() != nullptr; }

    testsupport::ScriptedServer server;
    Host* host = nullptr;
};

// The stored username keeps its leading space. The field must show it untrimmed, and the password
// must start empty and hidden.
TEST_F(UserLoginTest, ShowLoginViewPresentsAFreshScreenInItsOwnNavigation) {
    plat::UserDefaults::standard().setValue("username", " demo");
    UserLoginViewController* login = openLogin();
    ASSERT_NE(login, nullptr);
    // presentedRoot finds the login at the root of what Host presents, which shows it came in its
    // own navigation.
    EXPECT_EQ(frameprobes::presentedRoot<UserLoginViewController>(host->presentedViewController()), login);
    EXPECT_EQ(login->title(), "登录");
    EXPECT_EQ(login->uidField()->text(), " demo") << "the stored account, as typed";
    EXPECT_TRUE(login->pwdField()->text().isEmpty());
    EXPECT_TRUE(login->pwdField()->isSecureTextEntry());
}

// Each row names an input, what login/index answers and the message expected. For every failure
// the checks after the request are the same: typed text kept, screen still up, no worker, nothing
// stored, no logState.
TEST_F(UserLoginTest, ChecksAndRefusalsShowTheirTexts) {
    struct Case {
        const char* name;
        QString account, password;
        std::optional<ScriptedAnswer> answer; // nullopt: nothing may be sent
        QString message;                      // empty: no message
    };
    const QList<Case> cases = {
        {"empty account", "", "abc123", std::nullopt, "用户名不能为空"},
        {"empty password", "demo", "", std::nullopt, "密码不能为空"},
        {"wrong password", "demo", "abc123", ScriptedAnswer::json({{"code", 0}, {"RESULT", 1}}),
         "用户名或密码错误。"},
        {"account closed", "demo", "abc123", ScriptedAnswer::json({{"code", 0}, {"RESULT", 2}}),
         "您的账号已被管理员停用。"},
        {"other refusal", "demo", "abc123", ScriptedAnswer::json({{"code", 0}, {"RESULT", 7}}), ""},
        {"envelope error", "demo", "abc123", ScriptedAnswer::json({{"code", 500}}),
         "登录失败，请检查网络后重试"},
        {"no answer", "demo", "abc123", ScriptedAnswer::dropped(), "登录失败，请检查网络后重试"},
        // Outcomes that cannot be read are no login, and say so.
        {"RESULT a list", "demo", "abc123", ScriptedAnswer::json({{"code", 0}, {"RESULT", QJsonArray{0}}}),
         "登录失败，请检查网络后重试"},
        {"RESULT an object", "demo", "abc123",
         ScriptedAnswer::json({{"code", 0}, {"RESULT", QJsonObject{{"value", 0}}}}),
         "登录失败，请检查网络后重试"},
        {"RESULT a text without digits", "demo", "abc123",
         ScriptedAnswer::json({{"code", 0}, {"RESULT", "ok"}}), "登录失败，请检查网络后重试"},
        {"RESULT null", "demo", "abc123", ScriptedAnswer::json({{"code", 0}, {"RESULT", QJsonValue::Null}}),
         "登录失败，请检查网络后重试"},
        {"no RESULT", "demo", "abc123", ScriptedAnswer::json({{"code", 0}}), "登录失败，请检查网络后重试"},
        {"empty answer", "demo", "abc123", ScriptedAnswer::text("", "application/json"),
         "登录失败，请检查网络后重试"},
        // A success that does not bring the worker is no login either.
        {"success without USER_MSG", "demo", "abc123",
         ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}, {"RES_ENC_STR", "ok"}}),
         "登录失败，请检查网络后重试"},
        {"USER_MSG a text", "demo", "abc123",
         ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}, {"USER_MSG", "1001"}}),
         "登录失败，请检查网络后重试"},
        {"USER_MSG without its ID", "demo", "abc123", ScriptedAnswer::json(loginAnswer({{"NAME", "demo"}})),
         "登录失败，请检查网络后重试"},
    };
    // Each case restarts the probes and reruns SetUp so it begins with a new Host and the
    // fixture's server settings. Otherwise the previous case's presented login and requests would
    // remain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        // Clears earlier requests so the count at the checks below covers this case only.
        server.clearRequests();
        // Cases without an answer script nothing for login/index. The local checks must stop the
        // login before anything is sent.
        if (c.answer)
            server.answer("login/index", *c.answer);
        UserLoginViewController* login = openLogin();
        type(login, c.account, c.password);
        tapLogin(login);
        if (c.answer) {
            // Waits for the request, then spins 100 ms so the answer has been handled before the
            // checks.
            ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/index"));
            testsupport::spin(100);
        }
        if (c.answer)
            EXPECT_GE(server.requests("login/index").size(),
                      1); // a dropped GET may be retried once by the transport
        else
            EXPECT_TRUE(server.requests("login/index").isEmpty());
        // An empty message means no message at all. The "other refusal" case with RESULT 7 must
        // stay silent.
        if (c.message.isEmpty())
            EXPECT_EQ(frameprobes::messageCount(), 0);
        else
            EXPECT_TRUE(testsupport::waitUntil([&] { return frameprobes::messageShown(c.message); },
                                               testsupport::machineTime(5000)));
        EXPECT_EQ(login->pwdField()->text(), c.password) << "what was typed survives";
        EXPECT_TRUE(loginPresented()) << "the worker stays on the screen";
        EXPECT_EQ(login->uidField()->text(), c.account);
        EXPECT_TRUE(QXUser::sharedUser().uid.isEmpty());
        EXPECT_FALSE(plat::UserDefaults::standard().contains("userpwd"));
        EXPECT_FALSE(plat::UserDefaults::standard().contains("username"));
        EXPECT_TRUE(server.requests("login/logState").isEmpty()) << "no login to report";
    }
}

// One full success: the request's query, the shared worker, the stored credentials and their file,
// and the logState report that follows.
TEST_F(UserLoginTest, SuccessfulLoginSendsCipherTextKeepsCredentialsAndReportsTheState) {
    server.answerJson("login/index", loginAnswer(worker("1001", 1, "5")));
    int updates = 0;
    QObject observer;
    plat::NotificationCenter::defaultCenter().addObserver(&observer, "KUSERINFORMATIONUPDATE",
                                                          [&](const plat::Notification&) { ++updates; });
    UserLoginViewController* login = openLogin();
    type(login, " demo", "abc123");
    tapLogin(login);
    // logState is sent after the login answer is handled, so waiting for it means every effect
    // checked below has happened.
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/logState"));

    const testsupport::RecordedRequest sent = server.lastRequest("login/index");
    EXPECT_EQ(sent.queryValue("name"), " demo") << "the account goes out as typed";
    EXPECT_EQ(sent.queryValue("passwd"), ThreeDES::encrypt3DES("abc123"));
    EXPECT_FALSE(sent.rawQuery.contains("abc123")) << "the password leaves only as cipher text";
    // Only the presence of reqEncStr is checked, not its value.
    EXPECT_TRUE(sent.hasQuery("reqEncStr"));

    const QXUser& user = QXUser::sharedUser();
    EXPECT_EQ(user.uid, "1001");
    EXPECT_EQ(user.uNickName, "王师傅");
    EXPECT_EQ(user.CITY_ID, "3201");
    // atype takes IS_APPROVE, 1 here. uPwd keeps the cipher text, not the typed password.
    EXPECT_EQ(user.atype, 1u);
    EXPECT_EQ(user.uPwd, ThreeDES::encrypt3DES("abc123"));
    EXPECT_EQ(updates, 1);

    plat::UserDefaults& defaults = plat::UserDefaults::standard();
    EXPECT_EQ(defaults.stringValue("username"), " demo");
    EXPECT_EQ(defaults.stringValue("userpwd"), ThreeDES::encrypt3DES("abc123"));
    // The defaults file must have no read or write bits for group or others. Its contents are also
    // searched for the plain password.
    QFile file(defaults.filePath());
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions())
        << "the file with the password's cipher text is its owner's only";
    EXPECT_FALSE(file.open(QIODevice::ReadOnly) && file.readAll().contains("abc123"));

    // logState carries the worker's ID from USER_MSG, the token set in SetUp, "system" 1, the
    // device type and "state" 1.
    const testsupport::RecordedRequest state = server.lastRequest("login/logState");
    EXPECT_EQ(state.queryValue("workerId"), "1001");
    EXPECT_EQ(state.queryValue("device"), "a1b2c3");
    EXPECT_EQ(state.queryValue("system"), "1");
    EXPECT_EQ(state.queryValue("deviceType"), QXDevice::shareDevice().deviceType());
    EXPECT_EQ(state.queryValue("state"), "1");
}

// closes says whether the login is dismissed after the answer. A case whose name contains "skill
// step" must leave UserRegister4ViewController on top with kCompletion. For example, worker("5",
// 1, "2", "", "", "") has a skill but no area, so the login stays and the skill step shows.
// worker("3", 1, "5", "", "", "") closes even without an area.
TEST_F(UserLoginTest, RoutingAfterLoginFollowsApprovalSkillAndArea) {
    struct Case {
        const char* name;
        QJsonObject user;
        bool closes;
    };
    const QList<Case> cases = {
        {"not verified goes to verification before the team test", worker("1", 3, "5"), false},
        {"verification failed", worker("2", 2, "1"), false},
        {"default team closes", worker("3", 1, "5", "", "", ""), true},
        {"no skill goes to the skill step", worker("4", 1, "-1"), false},
        {"no area goes to the skill step", worker("5", 1, "2", "", "", ""), false},
        {"one area level is enough", worker("6", 0, "0", "江苏省", "", ""), true},
        {"complete worker closes", worker("7", 1, "2"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        server.answerJson("login/index", loginAnswer(c.user));
        UserLoginViewController* login = openLogin();
        type(login, "demo", "abc123");
        tapLogin(login);
        // The shared uid changing to this case's ID shows the answer was applied. The 50 ms spin
        // lets the routing that follows finish.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return QXUser::sharedUser().uid == c.user.value("ID").toString(); }));
        testsupport::spin(50);
        EXPECT_EQ(!loginPresented(), c.closes);
        auto* nav = qobject_cast<plat::NavigationController*>(host->presentedViewController());
        auto* step = nav ? qobject_cast<UserRegister4ViewController*>(nav->topViewController()) : nullptr;
        // The expectation is read from the case name, so renaming a case changes what it checks.
        EXPECT_EQ(step != nullptr, QString(c.name).contains("skill step"));
        if (step) {
            EXPECT_EQ(step->skillUsed(), UserRegister4ViewController::kCompletion);
        }
    }
}

// A different worker's login must clear what was loaded for the previous uid 2002: identity,
// vehicles, deposit flag and margin.
TEST_F(UserLoginTest, AnotherWorkerStartsFromAFreshRecord) {
    QXUser& user = QXUser::sharedUser();
    user.uid = "2002";
    user.AUTONYM = "李四";
    user.CARD_ID = "320102198501011234";
    user.uCar_List = {CarMessage{}};
    user.needDeposit = true;
    user.uMargin = "500";
    server.answerJson("login/index", loginAnswer(worker("1001", 1, "2")));
    UserLoginViewController* login = openLogin();
    type(login, "demo", "abc123");
    tapLogin(login);
    ASSERT_TRUE(testsupport::waitUntil([&] { return QXUser::sharedUser().uid == "1001"; }));
    EXPECT_TRUE(user.AUTONYM.isEmpty());
    EXPECT_TRUE(user.CARD_ID.isEmpty());
    EXPECT_TRUE(user.uCar_List.isEmpty());
    EXPECT_FALSE(user.needDeposit);
    EXPECT_TRUE(user.uMargin.isEmpty());

    // The same worker logging in again keeps what other screens have loaded.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !loginPresented(); }));
    user.AUTONYM = "王建国";
    server.clearRequests();
    login = openLogin();
    type(login, "demo", "abc123");
    tapLogin(login);
    // Waiting for logState means the second login is fully handled before AUTONYM is read.
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/logState"));
    EXPECT_EQ(user.AUTONYM, "王建国");
}

// A login started with userLogin() on an instance that is never presented. It uses the stored
// username and cipher text and fills the worker. It leaves atype and uPwd as they were, shows
// nothing, and deletes itself after the answer.
TEST_F(UserLoginTest, SilentReLoginFillsTheWorkerButNotApprovalOrPassword) {
    plat::UserDefaults::standard().setValue("username", "demo");
    plat::UserDefaults::standard().setValue("userpwd", "CIPHERTEXT==");
    QXUser::sharedUser().atype = 3;
    QXUser::sharedUser().uPwd = "kept";
    server.answerJson("login/index", loginAnswer(worker("1001", 1, "2")));

    QStringList order;
    RecordingDelegate delegate;
    delegate.events = &order;
    QObject observer;
    plat::NotificationCenter::defaultCenter().addObserver(
        &observer, "KUSERINFORMATIONUPDATE", [&](const plat::Notification&) { order << "update"; });
    // QPointer turns null when the instance is deleted, so the check at the end can see it go
    // without touching freed memory.
    QPointer<UserLoginViewController> login = new UserLoginViewController;
    login->setDelegate(&delegate);
    login->userLogin();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !delegate.calls.isEmpty() && order.contains("update"); }));
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/logState"));

    EXPECT_EQ(server.lastRequest("login/index").queryValue("passwd"), "CIPHERTEXT==") << "sent unchanged";
    EXPECT_EQ(delegate.calls.first(), qMakePair(true, QString()));
    // The delegate must hear of the login before the update notification is posted.
    EXPECT_EQ(order, QStringList({"delegate", "update"}));
    const QXUser& user = QXUser::sharedUser();
    EXPECT_EQ(user.uid, "1001");
    EXPECT_EQ(user.atype, 3u);
    EXPECT_EQ(user.uPwd, "kept");
    EXPECT_EQ(server.lastRequest("login/logState").queryValue("state"), "1");
    EXPECT_FALSE(loginPresented()) << "nothing is shown";
    EXPECT_TRUE(testsupport::waitUntil([&] { return login.isNull(); })) << "the instance goes once answered";
}

// The answer is held 300 ms. Two returns and a tap while it runs must send one request, and a
// press after the refusal must send another.
TEST_F(UserLoginTest, ReturnAndTapsSendOneLoginAtATime) {
    ScriptedAnswer slow = ScriptedAnswer::json({{"code", 0}, {"RESULT", 1}});
    slow.delayMs = 300; // still running at the second press
    server.answer("login/index", slow);
    UserLoginViewController* login = openLogin();
    type(login, "demo", "abc123");
    // Focus on the password field makes the key clicks arrive there.
    login->pwdField()->setFocus();
    QTest::keyClick(login->pwdField(), Qt::Key_Return);
    QTest::keyClick(login->pwdField(), Qt::Key_Return);
    tapLogin(login);
    ASSERT_TRUE(testsupport::waitUntil([] { return frameprobes::messageShown("用户名或密码错误。"); },
                                       testsupport::machineTime(5000)));
    testsupport::spin(100);
    EXPECT_EQ(server.requests("login/index").size(), 1);
    // Once answered, the next press sends the next login.
    QTest::keyClick(login->pwdField(), Qt::Key_Return);
    EXPECT_TRUE(server.waitForRequests(2, testsupport::machineTime(5000), "login/index"));
}

// A failed silent login reports false to the delegate and nothing else. The text is RES_ENC_STR
// only when the server refuses with RESULT 1; other failures give an empty text. The stored cipher
// text is kept. The defaults are set once for all cases, so no case may store anything or set a
// uid.
TEST_F(UserLoginTest, FailedSilentReLoginOnlyTellsTheDelegate) {
    plat::UserDefaults::standard().setValue("username", "demo");
    plat::UserDefaults::standard().setValue("userpwd", "OLD==");
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        QString text;
    };
    const QList<Case> cases = {
        {"password changed elsewhere",
         ScriptedAnswer::json({{"code", 0}, {"RESULT", 1}, {"RES_ENC_STR", "密码错误"}}), "密码错误"},
        {"no answer", ScriptedAnswer::dropped(), QString()},
        {"success without USER_MSG", ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}}), QString()},
        {"RESULT a text without digits",
         ScriptedAnswer::json({{"code", 0}, {"RESULT", "ok"}, {"USER_MSG", worker("1001", 1, "2")}}),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer("login/index", c.answer);
        RecordingDelegate delegate;
        auto* login = new UserLoginViewController;
        login->setDelegate(&delegate);
        login->userLogin();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate.calls.isEmpty(); }));
        EXPECT_FALSE(delegate.calls.first().first);
        EXPECT_EQ(delegate.calls.first().second, c.text);
        EXPECT_EQ(plat::UserDefaults::standard().stringValue("userpwd"), "OLD==");
        EXPECT_TRUE(QXUser::sharedUser().uid.isEmpty());
        EXPECT_EQ(frameprobes::messageCount(), 0);
    }
}

// The uid is set before opening. openLogin leaves the delegate unset, and tapping back must still
// dismiss the screen.
TEST_F(UserLoginTest, BackOnlyDismissesAPresentedScreen) {
    QXUser::sharedUser().uid = "1001"; // logged out earlier: the uid stays
    UserLoginViewController* login = openLogin();
    EXPECT_EQ(login->delegate(), nullptr);
    frameprobes::tap(frameprobes::find<plat::Button>(login->navigationController()->view(), "backButton"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !loginPresented(); }));

    // An instance with a delegate tells it when a worker is logged in.
    RecordingDelegate delegate;
    UserLoginViewController* second = openLogin();
    second->setDelegate(&delegate);
    // backAction is called directly. With a uid present, the delegate gets one call with success
    // and an empty text.
    second->backAction();
    ASSERT_EQ(delegate.calls.size(), 1);
    EXPECT_EQ(delegate.calls.first(), qMakePair(true, QString()));
}

// The login is left through its back button while waiting. The answer either never comes or is a
// success delayed past the back. In both cases nothing may happen afterwards.
TEST_F(UserLoginTest, ALoginCanBeLeftWhileItWaitsAndItsLateAnswerChangesNothing) {
    // A tap as a finger makes it: through the window, where the login's overlay may take it.
    const auto fingerTap = [](QWidget* widget) {
        QWidget* window = widget->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          widget->mapTo(window, widget->rect().center()));
        testsupport::spin(0);
    };
    // overlaysOn(nullptr) lists overlays anywhere. Any indeterminate one counts as the login's
    // spinner.
    const auto spinnerUp = [] {
        for (plat::ProgressOverlay* overlay : plat::ProgressOverlay::overlaysOn(nullptr))
            if (overlay->mode() == plat::ProgressOverlay::Indeterminate)
                return true;
        return false;
    };
    struct Case {
        const char* name;
        bool answers; // the answer (a success) comes once the screen has closed; else never
    };
    const Case cases[] = {{"the server never answers", false}, {"the answer comes late", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int lateMs = testsupport::machineTime(1500);
        ScriptedAnswer answer = c.answers ? ScriptedAnswer::json(loginAnswer(worker("1001", 1, "2")))
                                          : ScriptedAnswer::stalled();
        // A stalled answer needs no delay. The late success is held lateMs so it arrives after the
        // screen has closed.
        answer.delayMs = c.answers ? lateMs : 0;
        server.answer("login/index", answer);
        server.clearRequests();
        UserLoginViewController* login = openLogin();
        type(login, "demo", "abc123");
        fingerTap(frameprobes::find<plat::Button>(login->view(), "loginButton"));
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/index"));
        // The back tap below goes through the window while this overlay is up, so it also checks
        // the overlay does not block leaving.
        ASSERT_TRUE(spinnerUp()) << "the login waits under its overlay";

        fingerTap(frameprobes::find<plat::Button>(login->navigationController()->view(), "backButton"));
        EXPECT_FALSE(loginPresented()) << "the back closes the screen at once";
        EXPECT_FALSE(spinnerUp()) << "and takes the login's overlay with it";

        // Long past the late answer.
        testsupport::spin(lateMs + testsupport::machineTime(500));
        EXPECT_TRUE(QXUser::sharedUser().uid.isEmpty()) << "no worker logged in";
        EXPECT_TRUE(plat::UserDefaults::standard().stringValue("username").isEmpty()) << "nothing stored";
        EXPECT_TRUE(plat::UserDefaults::standard().stringValue("userpwd").isEmpty());
        EXPECT_FALSE(loginPresented()) << "no screen opened";
        EXPECT_TRUE(server.requests("login/logState").isEmpty());
        EXPECT_EQ(frameprobes::messageCount(), 0);
        // Still one login request: leaving neither retries nor sends again.
        EXPECT_EQ(server.requests("login/index").size(), 1);
    }
}

// Recovery is tapped first, so the register tap is seen changing useType from 1 back to 0.
TEST_F(UserLoginTest, RegisterAndRecoveryChooseTheFlow) {
    UserLoginViewController* login = openLogin();
    frameprobes::tap(frameprobes::find<plat::Button>(login->view(), "findPwdButton"));
    EXPECT_EQ(QXUser::sharedUser().useType, 1u);
    frameprobes::tap(frameprobes::find<plat::Button>(login->view(), "registerButton"));
    EXPECT_EQ(QXUser::sharedUser().useType, 0u);
}

} // namespace
