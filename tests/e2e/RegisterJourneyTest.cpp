// Tessaly tests — registration, password recovery and the skill and area step against the sandbox, each
// reached from the first screen by taps only.
#include "Journey.h"
#include "account/HomeMyViewController.h"
#include "account/UserFindPwd3ViewController.h"
#include "account/UserFindPwdSuccessViewController.h"
#include "account/UserLoginViewController.h"
#include "account/UserRealDepositViewController.h"
#include "account/UserRealName1ViewController.h"
#include "account/UserRealNameCells.h"
#include "account/UserRealNameSuccessViewController.h"
#include "account/UserRegister2ViewController.h"
#include "account/UserRegister3ViewController.h"
#include "account/UserRegister4ViewController.h"
#include "account/UserRegisterViewController.h"
#include "app/CaptchaView.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "app/SelectPlacesViewController.h"
#include "frame/AppDelegate.h"
#include "frame/TabBarViewController.h"
#include "platform/media/ImagePicker.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "support/SandboxProcess.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>
#include <memory>

namespace {

// The real-name verification is presented somewhere over the window's screens.
bool realNameShown() {
    return frameprobes::presentedOverKeyWindow<UserRealName1ViewController>();
}

using frameprobes::presentedChain;
using frameprobes::presentedRoot;
using testsupport::waitUntil;

// The sandbox's demo rule: the SMS code of registration and recovery is the number's last four digits.
QString smsCodeOf(const QString& phone) {
    return phone.right(4);
}

// qobject_cast gives null when the window's root screen is of another type, so callers that
// dereference the result rely on the delegate always installing a FirstLaunchViewController as
// root.
FirstLaunchViewController* rootOf(const AppDelegate& delegate) {
    return qobject_cast<FirstLaunchViewController*>(delegate.window()->rootViewController());
}

// Walks every screen presented from `first` and answers the first whose root is the login screen;
// the tests read a null answer as "the worker is logged in".
UserLoginViewController* presentedLogin(FirstLaunchViewController* first) {
    for (plat::ViewController* p : presentedChain(first))
        if (auto* login = presentedRoot<UserLoginViewController>(p))
            return login;
    return nullptr;
}

// Finds the button by object name under the screen's view; a missing button fails the ASSERT,
// which ends only this helper, so the calling test goes on with the failure recorded.
void tap(plat::ViewController* screen, const char* name) {
    auto* button = frameprobes::find<plat::Button>(screen->view(), name);
    ASSERT_NE(button, nullptr) << name;
    frameprobes::tap(button);
}

// Sets the text directly, without focus or key events; `commit` below is used where the field must
// see input as a person would type it.
void type(plat::ViewController* screen, const char* name, const QString& text) {
    auto* field = frameprobes::find<plat::TextField>(screen->view(), name);
    ASSERT_NE(field, nullptr) << name;
    field->setText(text);
}

// Scrolls the row to the top first so it lies inside the viewport, then turns its content
// rectangle into viewport coordinates by subtracting the content offset: a row centred at y=900
// with an offset of 850 is clicked at y=50.
void tapRow(plat::TableView* table, int row, int section = 0) {
    ASSERT_NE(table, nullptr);
    const plat::IndexPath path = plat::IndexPath::forRow(row, section);
    table->scrollToRowAtIndexPath(path, plat::TableView::ScrollPosition::Top);
    const QPoint at = table->rectForRowAtIndexPath(path).center() - table->contentOffset().toPoint();
    QTest::mouseClick(table, Qt::LeftButton, {}, at);
}

// Polls for up to 8000 ms of machine time and answers false on timeout, so callers can use it
// inside EXPECT_TRUE and keep going.
bool messageShown(const QString& text) {
    return waitUntil([&] { return frameprobes::messageShown(text); }, testsupport::machineTime(8000));
}

// Each test gets its own sandbox process, started when the fixture is constructed (before SetUp),
// and its own AppDelegate; `first` caches the root screen of the current run.
class RegisterJourney : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        // The sandbox was started by the member initialiser, so this only checks it came up and
        // prints its log otherwise.
        ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    }
    void TearDown() override {
        // The app is torn down before the run's stored state is cleared, so nothing it writes
        // while closing survives into the next test.
        delegate.reset();
        frameprobes::freshRun();
    }

    // Replacing `delegate` destroys any previous app instance before the new one launches.
    FirstLaunchViewController* start() {
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions();
        return rootOf(*delegate);
    }
    // First start: past the guide to the login screen the home page asks for.
    UserLoginViewController* startToLogin() {
        // EXPECT rather than ASSERT, because the helper returns a value; on failure it answers
        // null and callers stop with ASSERT_NE.
        first = start();
        auto* end = frameprobes::find<plat::Button>(first->view(), "guideEndButton");
        EXPECT_NE(end, nullptr);
        if (end)
            frameprobes::tap(end);
        UserLoginViewController* login = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (login = presentedLogin(first)) != nullptr; },
                              testsupport::machineTime(8000)));
        return login;
    }
    template <class T>
    T* topOf(plat::ViewController* screen, int timeoutMs = testsupport::machineTime(8000)) {
        T* found = nullptr;
        waitUntil(
            [&] {
                plat::NavigationController* nav = screen ? screen->navigationController() : nullptr;
                return nav && (found = qobject_cast<T*>(nav->topViewController())) != nullptr;
            },
            timeoutMs);
        return found;
    }
    // Step 1: the number and the captcha as drawn, then next.
    // The sandbox has sent an SMS code to `phone` (its log names the number's first three digits only).
    bool smsSentTo(const QString& phone) {
        // Matches only the first three digits, so any number starting with the same prefix counts:
        // for "13800000005" it looks for "[sms] code sent to 138".
        return QString::fromUtf8(sandbox.log()).contains("[sms] code sent to " + phone.left(3));
    }
    void passStep1(UserRegisterViewController* step, const QString& phone) {
        // The captcha is drawn asynchronously; typing before its string exists would submit an
        // empty captcha.
        ASSERT_TRUE(
            waitUntil([&] { return !step->identifierString().isEmpty(); }, testsupport::machineTime(8000)));
        type(step, "phoneField", phone);
        // A person reads the captcha off the view; case does not matter.
        type(step, "identifiField", step->identifierView()->changeString().toLower());
        tap(step, "getAgreeBtn");
    }
    // Picks, on the skill step, the place named `name` in area row `row`.
    void pickPlace(UserRegister4ViewController* step, int row, const QString& name) {
        tapRow(step->layoutTableView(), row, 1);
        auto* picker = topOf<SelectPlacesViewController>(step);
        ASSERT_NE(picker, nullptr);
        // -1 means not found yet; the wait ends only once the name appears in the loaded list.
        int index = -1;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (int i = 0; i < picker->list().size(); ++i)
                    if (picker->list()[i].name == name)
                        index = i;
                return index >= 0;
            },
            testsupport::machineTime(8000)))
            << qPrintable(name);
        tapRow(picker->tbView(), index);
        // Choosing a place pops the picker, so the step itself must be back on top before the next
        // pick.
        ASSERT_EQ(topOf<UserRegister4ViewController>(step), step);
    }
    // The skill is row `skill` of section 0; the area is picked as province, city and county in
    // rows 0, 1 and 2 of section 1, in that order.
    void chooseSkillAndArea(UserRegister4ViewController* step, int skill, const QString& city,
                            const QString& county) {
        tapRow(step->layoutTableView(), skill);
        pickPlace(step, 0, "江苏省");
        pickPlace(step, 1, city);
        pickPlace(step, 2, county);
    }
    // Only the password is set; the account field keeps whatever the screen was prefilled with or
    // the caller typed.
    void logIn(UserLoginViewController* login, const QString& password) {
        login->pwdField()->setText(password);
        tap(login, "loginButton");
    }

    // Started with no arguments, so it runs on its own seed data.
    testsupport::SandboxProcess sandbox;
    std::unique_ptr<AppDelegate> delegate;
    // Set by startToLogin and again by start() after a restart.
    FirstLaunchViewController* first = nullptr;
};

TEST_F(RegisterJourney, RegisterThroughEveryStepThenLogInAsTheNewWorker) {
    UserLoginViewController* login = startToLogin();
    ASSERT_NE(login, nullptr);
    tap(login, "registerButton");
    auto* step1 = topOf<UserRegisterViewController>(login);
    ASSERT_NE(step1, nullptr);
    EXPECT_EQ(step1->title(), "注册");

    // A number already registered is refused; a new one goes on.
    passStep1(step1, "13800000000");
    // 13800000000 is the demo worker's number, already in the seed.
    EXPECT_TRUE(messageShown("手机号码已被使用，请重新填写手机号码。"));
    const QString phone = "13912345678";
    passStep1(step1, phone);
    auto* step2 = topOf<UserRegister2ViewController>(login);
    ASSERT_NE(step2, nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return QString::fromUtf8(sandbox.log()).contains("[sms] code sent to 139"); }));
    // For 13912345678 the code is "5678"; the log must name the send without ever holding the
    // code.
    EXPECT_FALSE(sandbox.log().contains(smsCodeOf(phone).toUtf8())) << "the code stays out of the log";
    type(step2, "identifierField", smsCodeOf(phone));
    tap(step2, "nextButton");

    // A taken user name is refused; a free one leads to the skill and area.
    auto* step3 = topOf<UserRegister3ViewController>(login);
    ASSERT_NE(step3, nullptr);
    type(step3, "nameField", "demo");
    type(step3, "nickNameField", "新师傅");
    type(step3, "pwd1Field", "abc123");
    type(step3, "pwd2Field", "abc123");
    tap(step3, "nextButton");
    EXPECT_TRUE(messageShown("用户名已经存在。"));
    type(step3, "nameField", "xinshifu");
    tap(step3, "nextButton");

    auto* step4 = topOf<UserRegister4ViewController>(login);
    ASSERT_NE(step4, nullptr);
    // kRegistration is the mode of the step reached from registration; the other tests check
    // kCompletion and kChange.
    EXPECT_EQ(step4->skillUsed(), UserRegister4ViewController::kRegistration);
    // Skill row 1 is what later shows up as uSkill "1".
    chooseSkillAndArea(step4, 1, "南京市", "秦淮区");
    tap(step4, "saveBtn");
    EXPECT_TRUE(messageShown("注册成功。"));
    ASSERT_EQ(topOf<UserLoginViewController>(login), login) << "back on the login screen";
    // Registration ends on the login screen with the new number filled in, ready for the password.
    EXPECT_EQ(login->uidField()->text(), phone) << "the account is prefilled";

    // The new worker logs in at once with the new password.
    const QString newId = QXUser::sharedUser().uid;
    // Registration already filled in the shared user's id; the login that follows must keep that
    // same id.
    EXPECT_FALSE(newId.isEmpty());
    logIn(login, "abc123");
    // The wait is on the county, one of the last things the login fills in; the assertions after
    // it read the rest of the profile.
    ASSERT_TRUE(
        waitUntil([&] { return QXUser::sharedUser().uCounty == "秦淮区"; }, testsupport::machineTime(8000)));
    EXPECT_EQ(QXUser::sharedUser().uid, newId);
    EXPECT_EQ(QXUser::sharedUser().phone, phone);
    EXPECT_EQ(QXUser::sharedUser().uSkill, "1");
    EXPECT_EQ(QXUser::sharedUser().uCounty, "秦淮区");
    EXPECT_EQ(QXUser::sharedUser().uNickName, "新师傅");
}

TEST_F(RegisterJourney, RecoverThePasswordThenLogInWithItAndStartSilently) {
    // Login id 1006 in the seed, checked after the new password works.
    const QString phone = "13800000005"; // the seed's "fitter", password 123456
    UserLoginViewController* login = startToLogin();
    ASSERT_NE(login, nullptr);
    tap(login, "findPwdButton");
    auto* step1 = topOf<UserRegisterViewController>(login);
    ASSERT_NE(step1, nullptr);
    EXPECT_EQ(step1->title(), "找回密码");

    // A number nobody registered is refused.
    passStep1(step1, "13912345678");
    // 13912345678 is not in this test's fresh sandbox, since each test starts its own.
    EXPECT_TRUE(messageShown("手机号码尚未注册，请重新填写手机号码。"));
    passStep1(step1, phone);
    auto* step2 = topOf<UserRegister2ViewController>(login);
    ASSERT_NE(step2, nullptr);
    // The worker types the code once it has arrived.
    ASSERT_TRUE(waitUntil([&] { return smsSentTo(phone); }));
    type(step2, "identifierField", smsCodeOf(phone));
    tap(step2, "nextButton");
    auto* step3 = topOf<UserFindPwd3ViewController>(login);
    ASSERT_NE(step3, nullptr);
    type(step3, "pwd1Field", "xyz789");
    type(step3, "pwd2Field", "xyz789");
    tap(step3, "submitButton");
    auto* success = topOf<UserFindPwdSuccessViewController>(login);
    ASSERT_NE(success, nullptr);
    // The success page's login button leads back to the same login screen, with the recovered
    // number prefilled.
    tap(success, "loginButton");
    ASSERT_EQ(topOf<UserLoginViewController>(login), login);
    EXPECT_EQ(login->uidField()->text(), phone);

    // The old password is refused, the new one logs the worker in.
    logIn(login, "123456");
    // The recovery really replaced the seed password on the server.
    EXPECT_TRUE(messageShown("用户名或密码错误。"));
    logIn(login, "xyz789");
    // The login screen is no longer presented once the login succeeds.
    ASSERT_TRUE(waitUntil([&] { return presentedLogin(first) == nullptr; }, testsupport::machineTime(8000)));
    EXPECT_EQ(QXUser::sharedUser().uid, "1006");

    // The next start logs in silently with what the recovery stored.
    delegate.reset();
    // The new start is expected to log in without showing the login screen, so what the recovery
    // stored must survive this restart.
    frameprobes::restart();
    first = start();
    ASSERT_TRUE(waitUntil([] { return QXUser::sharedUser().uid == "1006"; }, testsupport::machineTime(8000)));
    EXPECT_EQ(presentedLogin(first), nullptr);
}

TEST_F(RegisterJourney, RecoveryAloneIsEnoughForTheNextSilentStart) {
    // Uid 1001 in the seed, which the silent start must reach.
    const QString phone = "13800000000"; // the demo worker
    UserLoginViewController* login = startToLogin();
    ASSERT_NE(login, nullptr);
    tap(login, "findPwdButton");
    auto* step1 = topOf<UserRegisterViewController>(login);
    ASSERT_NE(step1, nullptr);
    passStep1(step1, phone);
    auto* step2 = topOf<UserRegister2ViewController>(login);
    ASSERT_NE(step2, nullptr);
    // The worker types the code once it has arrived.
    ASSERT_TRUE(waitUntil([&] { return smsSentTo(phone); }));
    type(step2, "identifierField", smsCodeOf(phone));
    tap(step2, "nextButton");
    auto* step3 = topOf<UserFindPwd3ViewController>(login);
    ASSERT_NE(step3, nullptr);
    type(step3, "pwd1Field", "new456");
    type(step3, "pwd2Field", "new456");
    tap(step3, "submitButton");
    // The worker never logs in after this point; the stored new password alone must be enough.
    ASSERT_NE(topOf<UserFindPwdSuccessViewController>(login), nullptr);

    // Quit without logging in: the next start logs in silently with the new password.
    delegate.reset();
    frameprobes::restart();
    first = start();
    ASSERT_TRUE(waitUntil([] { return QXUser::sharedUser().uid == "1001"; }, testsupport::machineTime(8000)));
    EXPECT_EQ(presentedLogin(first), nullptr);
}

TEST_F(RegisterJourney, AWorkerWithoutSkillCompletesTheAccountAfterLogin) {
    UserLoginViewController* login = startToLogin();
    ASSERT_NE(login, nullptr);
    login->uidField()->setText("noskill");
    // The seed's "noskill" account has no skill yet, so the login leads to the skill step in
    // completion mode instead of the home page.
    logIn(login, "123456");
    auto* step = topOf<UserRegister4ViewController>(login);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->skillUsed(), UserRegister4ViewController::kCompletion);
    EXPECT_EQ(step->saveBtn()->title(), "保存");
    chooseSkillAndArea(step, 0, "南京市", "玄武区");
    tap(step, "saveBtn");
    // The real-name verification comes next, over the completed step.
    ASSERT_TRUE(waitUntil([&] { return realNameShown(); }, testsupport::machineTime(8000)));
    EXPECT_EQ(QXUser::sharedUser().uSkill, "0");
    // Picking 南京市 gives city id "3201"; skill row 0 gives uSkill "0".
    EXPECT_EQ(QXUser::sharedUser().CITY_ID, "3201");

    // The server holds it: the next login goes straight through.
    delegate.reset();
    frameprobes::restart();
    first = start();
    // Uid 1005 is the "noskill" account, now carrying the skill and county saved on the server.
    ASSERT_TRUE(waitUntil([] { return QXUser::sharedUser().uid == "1005"; }, testsupport::machineTime(8000)));
    EXPECT_EQ(QXUser::sharedUser().uSkill, "0");
    EXPECT_EQ(QXUser::sharedUser().uCounty, "玄武区");
}

TEST_F(RegisterJourney, TheMyTabsSkillRowChangesSkillAndCity) {
    UserLoginViewController* login = startToLogin();
    ASSERT_NE(login, nullptr);
    login->uidField()->setText("demo");
    logIn(login, "123456");
    ASSERT_TRUE(waitUntil([&] { return presentedLogin(first) == nullptr; }, testsupport::machineTime(8000)));
    plat::TabBarController* tabs = first->tabbarVc();
    // Tab 2 is the My tab.
    tabs->tapTab(2);
    auto* my = presentedRoot<HomeMyViewController>(tabs->selectedViewController());
    ASSERT_NE(my, nullptr);
    // Waits for the profile to load (LEVEL "4") before tapping into it, so the row about to be
    // tapped is present.
    ASSERT_TRUE(waitUntil([] { return QXUser::sharedUser().LEVEL == "4"; }, testsupport::machineTime(8000)));
    // Row 0 of section 2 opens the skill step in change mode.
    tapRow(my->layoutTableView(), 0, 2);
    auto* step = topOf<UserRegister4ViewController>(my);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->skillUsed(), UserRegister4ViewController::kChange);
    chooseSkillAndArea(step, 4, "苏州市", "吴中区");
    tap(step, "saveBtn");
    ASSERT_EQ(topOf<HomeMyViewController>(my), my) << "the change closes";
    EXPECT_EQ(QXUser::sharedUser().uSkill, "4");
    // Skill row 4 gives uSkill "4" and 苏州市 gives city id "3205".
    EXPECT_EQ(QXUser::sharedUser().CITY_ID, "3205");
}

// The real-name verification presented over the window's screens, or null.
UserRealName1ViewController* presentedRealName() {
    // Searches from the key window's root rather than from `first`, since the real-name flow can
    // be presented over any screen.
    for (plat::ViewController* p : presentedChain(plat::Application::keyWindow()->rootViewController()))
        if (auto* screen = presentedRoot<UserRealName1ViewController>(p))
            return screen;
    return nullptr;
}

// Types into a field as an input method commits the text.
void commit(plat::TextField* field, const QString& text) {
    // Focuses the field by a tap, clears it with a real Backspace key press, then inserts the
    // whole text at once as one commit.
    ASSERT_NE(field, nullptr);
    frameprobes::tap(field);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    field->insert(text);
}

// Text-mode overlays are plain messages and are allowed; any overlay in another mode counts as a
// spinner, and none at all answers true.
bool noSpinner() {
    for (auto* overlay : plat::ProgressOverlay::overlaysOn())
        if (overlay->mode() != plat::ProgressOverlay::Text)
            return false;
    return true;
}

TEST_F(RegisterJourney, ANewWorkerPaysTheDepositOnceAfterTheRealNameAndIsApproved) {
    // Registered from the login screen as a new worker.
    UserLoginViewController* login = startToLogin();
    ASSERT_NE(login, nullptr);
    tap(login, "registerButton");
    auto* step1 = topOf<UserRegisterViewController>(login);
    ASSERT_NE(step1, nullptr);
    // Its SMS code is "0002".
    const QString phone = "13912340002";
    passStep1(step1, phone);
    auto* step2 = topOf<UserRegister2ViewController>(login);
    ASSERT_NE(step2, nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return QString::fromUtf8(sandbox.log()).contains("[sms] code sent to 139"); }));
    type(step2, "identifierField", smsCodeOf(phone));
    tap(step2, "nextButton");
    auto* step3 = topOf<UserRegister3ViewController>(login);
    ASSERT_NE(step3, nullptr);
    type(step3, "nameField", "yajinshifu");
    type(step3, "nickNameField", "押金师傅");
    type(step3, "pwd1Field", "abc123");
    type(step3, "pwd2Field", "abc123");
    tap(step3, "nextButton");
    auto* step4 = topOf<UserRegister4ViewController>(login);
    ASSERT_NE(step4, nullptr);
    chooseSkillAndArea(step4, 1, "南京市", "秦淮区");
    tap(step4, "saveBtn");
    ASSERT_EQ(topOf<UserLoginViewController>(login), login);
    const QString id = QXUser::sharedUser().uid;
    ASSERT_FALSE(id.isEmpty());

    // Not verified yet: the login leads to the real-name verification.
    logIn(login, "abc123");
    UserRealName1ViewController* realName = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (realName = presentedRealName()) != nullptr; },
                          testsupport::machineTime(8000)));
    // The two cells are built once the screen's table has loaded; both are used below.
    ASSERT_TRUE(waitUntil([&] { return realName->fieldsCell() && realName->photoCell(); },
                          testsupport::machineTime(5000)));
    // Fields are filled only after the screen has finished loading and no spinner remains.
    ASSERT_TRUE(
        waitUntil([&] { return !realName->isLoading() && noSpinner(); }, testsupport::machineTime(8000)));
    commit(realName->fieldsCell()->nameField(), "钱多多");
    commit(realName->fieldsCell()->cardField(), "32010219900101123X");
    // The photo library points at the sandbox's sample photos in the source tree; its first asset
    // becomes the ID-card photo.
    plat::PhotoLibrary::shared().setRootPath(QDir(TESSALY_SOURCE_DIR).filePath("sandbox/data/photos"));
    const QUrl photo = plat::PhotoLibrary::shared().assetURLs().value(0);
    ASSERT_TRUE(photo.isValid());
    // With a responder set, the picker answers this one URL without showing its own UI; it is
    // cleared at once below, so later pickers are not answered too.
    plat::ImagePicker::setResponderForTesting(
        [photo](const plat::ImagePicker&) { return std::optional<QList<QUrl>>(QList<QUrl>{photo}); });
    frameprobes::tap(realName->photoCell()->cardBtn());
    plat::ActionSheet* sheet = journey::openSheet();
    ASSERT_NE(sheet, nullptr);
    for (plat::Button* b : sheet->buttonWidgets())
        if (b->title() == "手机相册")
            frameprobes::tap(b);
    // isNew marks a photo picked in this session rather than one already on the server.
    ASSERT_TRUE(waitUntil([&] { return realName->photo().isNew; }, testsupport::machineTime(5000)));
    plat::ImagePicker::setResponderForTesting({});
    frameprobes::tap(realName->submitButton());

    // The service asks this new worker for its deposit; it is paid.
    plat::NavigationController* flow = realName->navigationController();
    UserRealDepositViewController* deposit = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (deposit = qobject_cast<UserRealDepositViewController*>(flow->topViewController())) !=
                   nullptr;
        },
        testsupport::machineTime(8000)))
        << sandbox.log().right(800).constData();
    // The service asks this worker for a 300.00 deposit.
    EXPECT_EQ(deposit->moneyLabel()->text(), "300.00元");
    // The payment is confirmed with the account password chosen at registration.
    commit(deposit->pwdTextField(), "abc123");
    frameprobes::tap(deposit->okBtn());
    UserRealNameSuccessViewController* waiting = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (waiting = qobject_cast<UserRealNameSuccessViewController*>(flow->topViewController())) !=
                   nullptr;
        },
        testsupport::machineTime(8000)));

    // Back from the waiting page ends the flow: the payment is not shown again.
    QPointer<UserRealDepositViewController> paid(deposit);
    // Back is tapped only once no spinner covers the screen.
    ASSERT_TRUE(waitUntil(noSpinner, testsupport::machineTime(5000)));
    plat::Button* back = nullptr;
    // If several visible back buttons exist, the last one found is tapped.
    for (plat::Button* b : flow->view()->findChildren<plat::Button*>("leftBarButton"))
        if (b->isVisible())
            back = b;
    ASSERT_NE(back, nullptr);
    frameprobes::tap(back);
    // The QPointer is null if the deposit screen was destroyed; either way it must not be back on
    // top.
    EXPECT_FALSE(paid && flow->topViewController() == paid.data());
    ASSERT_TRUE(waitUntil([&] { return presentedRealName() == nullptr; }, testsupport::machineTime(5000)));
    // Neither the real-name flow nor the deposit screen remains presented anywhere.
    EXPECT_FALSE(frameprobes::presentedOverKeyWindow<UserRealDepositViewController>());

    // The sandbox approves; it holds one payment of 300.00 for this worker.
    ASSERT_EQ(sandbox.admin("POST", "approve?workerId=" + id + "&state=1"), 200);
    // Reused for both admin GETs below.
    QByteArray body;
    ASSERT_EQ(sandbox.admin("GET", "payments?workerId=" + id, &body), 200);
    const QJsonArray payments = QJsonDocument::fromJson(body).object().value("payments").toArray();
    // Exactly one payment: the deposit was taken once, not again after leaving the flow.
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments.at(0)["MONEY"].toString(), "300.00");
    ASSERT_EQ(sandbox.admin("GET", "worker?workerId=" + id, &body), 200);
    const QJsonObject worker = QJsonDocument::fromJson(body).object();
    EXPECT_EQ(worker.value("IS_APPROVE").toInt(), 1);
    // The margin on the worker record matches the single payment.
    EXPECT_EQ(worker.value("MARGIN").toString(), "300.00");
}

} // namespace
