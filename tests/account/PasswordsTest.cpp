// Tessaly tests — the password screens: registration step 3, recovery step 3 and its success page, and the
// password change, with what each sends, keeps and shows.
#include "account/MyAccountChangePasswordViewController.h"
#include "account/RegisterProbes.h"
#include "account/UserFindPwd3ViewController.h"
#include "account/UserFindPwdSuccessViewController.h"
#include "account/UserRegister3ViewController.h"
#include "account/UserRegister4ViewController.h"
#include "core/model/QXUser.h"
#include "core/net/ThreeDES.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"

#include <QTest>

namespace {

using namespace registerprobes;
using testsupport::waitUntil;

// Drives the registration, recovery and password-change screens through a scripted server, mostly
// as tables of cases. Each case restarts, reruns SetUp, scripts one endpoint, pushes a fresh
// screen, types and taps. It then checks the request sent, the shared QXUser, UserDefaults, and
// the message or next screen. Passwords are compared as encrypt3DES outputs of the typed text, so
// the tests hold whatever the cipher yields. SetUp adds a fixed phone to ScreenTest's setup; the
// screens show it in their labels and send it.
class PasswordsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        QXUser::sharedUser().phone = "13912345678";
    }
};

// A name check goes to login/validateUser only when a user name was typed. With result 0 the skill
// step opens and 1 means taken. Any other code or a dropped answer shows the generic failure, and
// step 3 stays on top.
TEST_F(PasswordsTest, RegistrationStep3KeepsWhatWasTypedAndChecksTheName) {
    struct Case {
        const char* name;
        QString userName;
        std::optional<ScriptedAnswer> answer; // nullopt: no name check is sent
        QString message;                      // empty: the skill step opens
    };
    const QList<Case> cases = {
        {"no user name skips the check", "", std::nullopt, ""},
        {"free name", "wang_01", result(0), ""},
        {"taken name", "demo", result(1), "用户名已经存在。"},
        {"other outcome", "wang_01", result(4), "操作失败请重试"},
        {"no answer", "wang_01", ScriptedAnswer::dropped(), "操作失败请重试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        // SetUp runs again after restart so each case gets the phone back before the screen reads
        // it.
        SetUp();
        if (c.answer)
            server.answer("login/validateUser", *c.answer);
        auto* step = push(new UserRegister3ViewController);
        EXPECT_EQ(step->title(), "注册");
        EXPECT_EQ(step->phoneLabel()->text(), "手机号码：13912345678");
        EXPECT_TRUE(step->pwd1Field()->isSecureTextEntry());
        typeInto(step, "nameField", c.userName);
        typeInto(step, "nickNameField", "王师傅");
        typeInto(step, "pwd1Field", "abc123");
        typeInto(step, "pwd2Field", "abc123");
        tapNamed(step, "nextButton");
        // Tapping next stores the typed name, nickname and encrypted password in the shared user
        // in every case, the failing ones included.
        const QXUser& user = QXUser::sharedUser();
        EXPECT_EQ(user.uName, c.userName);
        EXPECT_EQ(user.uNickName, "王师傅");
        EXPECT_EQ(user.uPwd, ThreeDES::encrypt3DES("abc123"));
        if (c.answer) {
            ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/validateUser"));
            EXPECT_EQ(server.lastRequest("login/validateUser").queryValue("name"), c.userName);
        }
        if (c.message.isEmpty()) {
            auto* next = waitTop<UserRegister4ViewController>();
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->skillUsed(), UserRegister4ViewController::kRegistration);
        } else {
            EXPECT_TRUE(waitMessage(c.message));
            EXPECT_EQ(top<UserRegister3ViewController>(), step);
        }
        // Without a user name nothing may be sent; the short spin gives a stray request time to
        // show up.
        if (!c.answer) {
            testsupport::spin(50);
            EXPECT_TRUE(server.requests("login/validateUser").isEmpty());
        }
        // Step 3 never registers, whatever the check answers.
        EXPECT_TRUE(server.requests("login/registerWorker").isEmpty()) << "the skill step registers";
    }
}

// Each tap on pwdBtn flips together its selected state, both fields' secure entry and the label
// text; a second tap returns to the hidden state.
TEST_F(PasswordsTest, RecoveryToggleShowsAndHidesBothPasswords) {
    auto* step = push(new UserFindPwd3ViewController);
    EXPECT_EQ(step->title(), "找回密码");
    EXPECT_EQ(step->phoneLabel()->text(), "用户 13912345678 请设置您的新密码");
    EXPECT_EQ(step->showPwdLabel()->text(), "显示密码");
    EXPECT_TRUE(step->pwd1Field()->isSecureTextEntry());
    tapNamed(step, "pwdBtn");
    EXPECT_TRUE(step->pwdBtn()->isSelected());
    EXPECT_FALSE(step->pwd1Field()->isSecureTextEntry());
    EXPECT_FALSE(step->pwd2Field()->isSecureTextEntry());
    EXPECT_EQ(step->showPwdLabel()->text(), "隐藏密码");
    tapNamed(step, "pwdBtn");
    EXPECT_TRUE(step->pwd1Field()->isSecureTextEntry());
    EXPECT_TRUE(step->pwd2Field()->isSecureTextEntry());
    EXPECT_EQ(step->showPwdLabel()->text(), "显示密码");
}

// Result 0 opens the success page and rewrites the stored login. Result 1 means a wrong SMS code.
// Other codes and a dropped answer give the generic failure and leave the stored login as seeded.
TEST_F(PasswordsTest, ResetOutcomesAndWhatTheyStore) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        QString message; // empty: the success page opens
    };
    const QList<Case> cases = {
        {"reset", result(0), ""},
        {"wrong SMS code", result(1), "验证码错误"},
        {"other outcome", result(3), "操作失败请重试"},
        {"no answer", ScriptedAnswer::dropped(), "操作失败请重试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        // Stored credentials are seeded so the failing cases can show they stay, and the success
        // case that both are replaced.
        plat::UserDefaults::standard().setValue("username", "demo");
        plat::UserDefaults::standard().setValue("userpwd", ThreeDES::encrypt3DES("old111"));
        server.answer("login/resetPwd", c.answer);
        auto* step = new UserFindPwd3ViewController;
        // The identifier set here is sent as noteMsg; for example, 5678 arrives as noteMsg=5678
        // next to phone 13912345678 from SetUp.
        step->setPhoneIdentifier("5678");
        push(step);
        typeInto(step, "pwd1Field", "new222");
        typeInto(step, "pwd2Field", "new222");
        tapNamed(step, "submitButton");
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/resetPwd"));
        const RecordedRequest r = server.lastRequest("login/resetPwd");
        EXPECT_EQ(r.queryValue("phone"), "13912345678");
        EXPECT_EQ(r.queryValue("newPwd"), ThreeDES::encrypt3DES("new222"));
        EXPECT_EQ(r.queryValue("noteMsg"), "5678");
        const plat::UserDefaults& defaults = plat::UserDefaults::standard();
        if (c.message.isEmpty()) {
            auto* success = waitTop<UserFindPwdSuccessViewController>();
            ASSERT_NE(success, nullptr);
            EXPECT_EQ(success->title(), "找回密码");
            EXPECT_EQ(defaults.stringValue("username"), "13912345678")
                << "the phone number, not the old name";
            EXPECT_EQ(defaults.stringValue("userpwd"), ThreeDES::encrypt3DES("new222"))
                << "the next silent login uses the new password";
        } else {
            EXPECT_TRUE(waitMessage(c.message));
            EXPECT_EQ(top<UserFindPwd3ViewController>(), step);
            EXPECT_EQ(defaults.stringValue("username"), "demo");
            EXPECT_EQ(defaults.stringValue("userpwd"), ThreeDES::encrypt3DES("old111"));
        }
        // Exactly one request even for the dropped answer: no retry follows a failed connection.
        EXPECT_EQ(server.requests("login/resetPwd").size(), 1) << "once, whatever the connection does";
    }
}

// The answer is held back 300 ms, so the second gotoAction arrives while the first request is
// still open and must be ignored. Waiting for the wrong-code message makes sure the request
// finished before counting.
TEST_F(PasswordsTest, SubmitIsNotTakenTwiceWhileTheResetRuns) {
    ScriptedAnswer slow = result(1);
    slow.delayMs = 300;
    server.answer("login/resetPwd", slow);
    auto* step = push(new UserFindPwd3ViewController);
    typeInto(step, "pwd1Field", "new222");
    typeInto(step, "pwd2Field", "new222");
    step->gotoAction();
    step->gotoAction();
    EXPECT_TRUE(waitMessage("验证码错误"));
    EXPECT_EQ(server.requests("login/resetPwd").size(), 1);
}

// Three runs on one stack. Each button returns to the root. The empty entry stands for the back
// action, which pops only the success page; that run then pops to the root itself so the next run
// starts from the same depth.
TEST_F(PasswordsTest, SuccessPageButtonsReturnToTheLoginAndBackGoesOneStep) {
    for (const char* button : {"loginButton", "backToLoginButton", ""}) {
        SCOPED_TRACE(button);
        auto* step3 = push(new UserFindPwd3ViewController);
        auto* success = push(new UserFindPwdSuccessViewController);
        if (QString(button).isEmpty()) {
            success->backAction();
            EXPECT_TRUE(waitUntil([&] { return top<UserFindPwd3ViewController>() == step3; },
                                  testsupport::machineTime(5000)));
            nav->popToRootViewController(false);
        } else {
            tapNamed(success, button);
            EXPECT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 1; },
                                  testsupport::machineTime(5000)));
        }
    }
}

// Confirm is enabled only while all three fields hold text, and emptying any one disables it
// again. Each field keeps at most 20 characters: of the 21 typed keys, the final X is dropped.
TEST_F(PasswordsTest, ChangeConfirmFollowsTheThreeFieldsAndEachTakesTwentyCharacters) {
    auto* change = push(new MyAccountChangePasswordViewController);
    EXPECT_EQ(change->title(), "修改密码");
    plat::Button* confirm = change->confirmButton();
    EXPECT_FALSE(confirm->isEnabled());
    change->cOldPasswordTextfield()->setText("old111");
    change->cNewPasswordTextfield()->setText("new222");
    EXPECT_FALSE(confirm->isEnabled());
    change->cConfirmPasswordTextfield()->setText("new222");
    EXPECT_TRUE(confirm->isEnabled());
    change->cNewPasswordTextfield()->setText("");
    EXPECT_FALSE(confirm->isEnabled());

    for (plat::TextField* field : {change->cOldPasswordTextfield(), change->cNewPasswordTextfield(),
                                   change->cConfirmPasswordTextfield()}) {
        field->setText("");
        field->setFocus();
        QTest::keyClicks(field, "abcdefghij0123456789X");
        EXPECT_EQ(field->text(), "abcdefghij0123456789") << "the 21st character is cut off";
    }
}

// Result 0 stores the new encrypted password in both the shared user and userpwd. Results 2 and 1
// show their own messages, and a dropped answer shows the same as 1; all three keep the old
// password. The screen stays on top in every case with its fields unchanged.
TEST_F(PasswordsTest, ChangeOutcomesAndWhatTheyStore) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        QString message;
        bool stored;
    };
    const QList<Case> cases = {
        {"changed", result(0), "密码重置成功", true},
        {"wrong current password", result(2), "原始密码不正确", false},
        {"refused", result(1), "密码修改失败，请重试。", false},
        {"no answer", ScriptedAnswer::dropped(), "密码修改失败，请重试。", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        QXUser& user = QXUser::sharedUser();
        user.uid = "1001";
        // The old password is seeded in both places so a failed change can be seen to leave both
        // untouched.
        user.uPwd = ThreeDES::encrypt3DES("old111");
        plat::UserDefaults::standard().setValue("userpwd", user.uPwd);
        server.answer("login/modifyPwd", c.answer);
        auto* change = push(new MyAccountChangePasswordViewController);
        change->cOldPasswordTextfield()->setText("old111");
        change->cNewPasswordTextfield()->setText("new222");
        change->cConfirmPasswordTextfield()->setText("new222");
        tapNamed(change, "confirmButton");
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/modifyPwd"));
        const RecordedRequest r = server.lastRequest("login/modifyPwd");
        EXPECT_EQ(r.queryValue("workerId"), "1001");
        EXPECT_EQ(r.queryValue("oldPwd"), ThreeDES::encrypt3DES("old111"));
        EXPECT_EQ(r.queryValue("newPwd"), ThreeDES::encrypt3DES("new222"));
        EXPECT_TRUE(waitMessage(c.message));
        EXPECT_EQ(server.requests("login/modifyPwd").size(), 1) << "once, whatever the connection does";
        const QString expected = ThreeDES::encrypt3DES(c.stored ? "new222" : "old111");
        EXPECT_EQ(QXUser::sharedUser().uPwd, expected);
        EXPECT_EQ(plat::UserDefaults::standard().stringValue("userpwd"), expected);
        EXPECT_EQ(top<MyAccountChangePasswordViewController>(), change);
        EXPECT_EQ(change->cNewPasswordTextfield()->text(), "new222") << "the fields keep their content";
    }
}

} // namespace
