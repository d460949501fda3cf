// Tessaly tests — every local refusal of registration, recovery, the password change and the skill and
// area step: its text, and that nothing is sent.
#include "account/MyAccountChangePasswordViewController.h"
#include "account/RegisterProbes.h"
#include "account/UserFindPwd3ViewController.h"
#include "account/UserRegister2ViewController.h"
#include "account/UserRegister3ViewController.h"
#include "account/UserRegister4ViewController.h"
#include "account/UserRegisterViewController.h"
#include "core/model/QXUser.h"

#include <functional>

namespace {

using namespace registerprobes;
using testsupport::waitUntil;

// Operations a refused step must not send (a screen's own loads, such as the captcha, may run).
const QStringList kActions = {"login/validatePhone", "common/checkNoteMsg", "login/validateUser",
                              "login/resetPwd",      "login/modifyPwd",     "login/registerWorker",
                              "login/completeWorker"};

// Fixture whose helpers each open one account step on the navigation stack, fill its fields and
// tap its submit control, so a case can check the refusal text and that no request went out.
class RegistrationRefusalsTest : public ScreenTest {
protected:
    // The loop in the test calls this again for every case, so the captcha answer and the shared
    // user's phone and uid are set afresh before each step opens.
    void SetUp() override {
        ScreenTest::SetUp();
        // The captcha load succeeds with the code "aB3d"; step1 waits until the screen holds
        // exactly this code before typing.
        server.answerJson("common/getVcode", {{"code", 0}, {"CODE", 0}, {"VCODE", "aB3d"}, {"UUID", "u-1"}});
        QXUser::sharedUser().phone = "13912345678";
        QXUser::sharedUser().uid = "1001";
    }

public:
    // With captchaArrives false, the captcha load is re-scripted to answer CODE 1, so no code
    // arrives and the helper instead waits, up to 8000, for the identifier view to show its retry
    // text "重新获取". One case types that very text and must still be refused.
    void step1(const QString& phone, const QString& typed, bool captchaArrives = true) {
        if (!captchaArrives)
            server.answerJson("common/getVcode", {{"code", 0}, {"CODE", 1}});
        auto* step = push(new UserRegisterViewController);
        if (captchaArrives) {
            // An ASSERT inside this void helper returns only from the helper; the failure is
            // recorded, and the case's own checks still run afterwards.
            ASSERT_TRUE(waitUntil([&] { return step->identifierString() == "aB3d"; },
                                  testsupport::machineTime(5000)));
        } else {
            ASSERT_TRUE(waitUntil([&] { return step->identifierView()->changeString() == "重新获取"; },
                                  testsupport::machineTime(8000)));
        }
        typeInto(step, "phoneField", phone);
        typeInto(step, "identifiField", typed);
        tapNamed(step, "getAgreeBtn");
    }
    void step2(const QString& code) {
        auto* step = push(new UserRegister2ViewController);
        typeInto(step, "identifierField", code);
        tapNamed(step, "nextButton");
    }
    void register3(const QString& name, const QString& pwd1, const QString& pwd2) {
        auto* step = push(new UserRegister3ViewController);
        typeInto(step, "nameField", name);
        typeInto(step, "pwd1Field", pwd1);
        typeInto(step, "pwd2Field", pwd2);
        tapNamed(step, "nextButton");
    }
    void recovery3(const QString& pwd1, const QString& pwd2) {
        auto* step = push(new UserFindPwd3ViewController);
        typeInto(step, "pwd1Field", pwd1);
        typeInto(step, "pwd2Field", pwd2);
        tapNamed(step, "submitButton");
    }
    // The old password is always "whatever", because the change cases only vary the new password
    // and its confirmation.
    void change(const QString& newPwd, const QString& confirm) {
        auto* step = push(new MyAccountChangePasswordViewController);
        typeInto(step, "cOldPasswordTextfield", "whatever");
        typeInto(step, "cNewPasswordTextfield", newPwd);
        typeInto(step, "cConfirmPasswordTextfield", confirm);
        tapNamed(step, "confirmButton");
    }
    // Skill row (-1: none), then the area picks (province, city, county rows of the place tree), then
    // the tap: save, or area row `tapRowInstead`.
    void skill(int skillRow, const QList<int>& picks, int tapRowInstead = -1) {
        // The use is set before push, so the screen opens already in its change use.
        auto* step = new UserRegister4ViewController;
        step->setSkillUsed(UserRegister4ViewController::kChange);
        push(step);
        if (skillRow >= 0)
            tapRow(step->layoutTableView(), skillRow);
        // Level 0, 1 and 2 are the province, city and county rows of section 1, and picks[level]
        // is the item chosen at that level; an empty list picks no area at all.
        for (int level = 0; level < picks.size(); ++level)
            pickPlace(step, step->layoutTableView(), 1, level, picks[level]);
        // Tapping an area row with no pick at the level above tests the order refusals, e.g.
        // tapRowInstead 2 with picks {0} taps the county row after only a province.
        if (tapRowInstead >= 0)
            tapRow(step->layoutTableView(), tapRowInstead, 1);
        else
            tapNamed(step, "saveBtn");
    }
};

// Each case must show its text, send none of kActions, and leave the step on top of the navigation
// stack.
TEST_F(RegistrationRefusalsTest, EachStepRefusesLocallyWithItsText) {
    struct Case {
        const char* name;
        std::function<void(RegistrationRefusalsTest*)> run;
        QString text;
        // The change-password cases report through a toast, checked by toastShown; every other
        // case reports through a message found by waitMessage.
        bool toast = false;
    };
    using T = RegistrationRefusalsTest;
    // The case order is significant only for the texts: name "a" with empty passwords must give
    // the name text, while cases with an empty name still expect password texts. Format refusals
    // are shown for "abcdef" in registration, "123456" in recovery and "abc" in the change.
    const QList<Case> cases = {
        {"step 1: phone format", [](T* t) { t->step1("1391234567", "ab3d"); }, "手机号码格式不正确"},
        {"step 1: wrong captcha", [](T* t) { t->step1("13912345678", "ab3e"); }, "请输入正确的验证码"},
        {"step 1: empty captcha", [](T* t) { t->step1("13912345678", ""); }, "请输入正确的验证码"},
        {"step 1: no captcha received, nothing typed", [](T* t) { t->step1("13912345678", "", false); },
         "请输入正确的验证码"},
        {"step 1: no captcha received, its placeholder typed",
         [](T* t) { t->step1("13912345678", "重新获取", false); }, "请输入正确的验证码"},
        {"step 2: empty code", [](T* t) { t->step2(""); }, "请输入短信验证码"},
        {"registration: user name format before any password check", [](T* t) { t->register3("a", "", ""); },
         "用户名的格式不正确"},
        {"registration: empty password", [](T* t) { t->register3("", "", "abc123"); }, "密码不能为空"},
        {"registration: empty repetition", [](T* t) { t->register3("wang_01", "abc123", ""); },
         "密码不能为空"},
        {"registration: passwords differ", [](T* t) { t->register3("", "abc123", "abc124"); },
         "两次输入的密码不一致"},
        {"registration: password format", [](T* t) { t->register3("", "abcdef", "abcdef"); }, "密码格式错误"},
        {"recovery: empty password", [](T* t) { t->recovery3("", ""); }, "密码不能为空"},
        {"recovery: empty repetition", [](T* t) { t->recovery3("abc123", ""); }, "密码不能为空"},
        {"recovery: passwords differ", [](T* t) { t->recovery3("abc123", "abc124"); },
         "两次输入的密码不一致"},
        {"recovery: password format", [](T* t) { t->recovery3("123456", "123456"); }, "密码格式错误"},
        {"change: passwords differ", [](T* t) { t->change("abc123", "abc124"); }, "两次输入密码不一致", true},
        {"change: password format", [](T* t) { t->change("abc", "abc"); }, "密码格式错误", true},
        {"skill: none chosen",
         [](T* t) {
             // Every area level is picked and only the skill is missing, so the skill text is the
             // only refusal left.
             t->skill(-1, {0, 0, 0});
         },
         "请选择服务技能"},
        {"skill: no area", [](T* t) { t->skill(1, {}); }, "请选择服务区域省份"},
        {"skill: province only", [](T* t) { t->skill(1, {0}); }, "请选择服务区域城市"},
        {"skill: province and city",
         [](T* t) {
             // The province and city are picked and the county is missing, which must give the
             // county text "请选择服务区域城区".
             t->skill(1, {0, 0});
         },
         "请选择服务区域城区"},
        {"skill: city before province", [](T* t) { t->skill(1, {}, 1); }, "请先选择省份"},
        {"skill: county before province", [](T* t) { t->skill(1, {}, 2); }, "请先选择省份"},
        {"skill: county before city", [](T* t) { t->skill(1, {0}, 2); }, "请先选择城市"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The probes are restarted and SetUp is run again before the depth is read, so the later
        // depth + 1 check counts only this case's pushed step.
        frameprobes::restart();
        SetUp();
        const int depth = int(nav->viewControllers().size());
        c.run(this);
        if (c.toast) {
            EXPECT_TRUE(frameprobes::toastShown(c.text));
        } else {
            EXPECT_TRUE(waitMessage(c.text));
        }
        // A short spin gives any request the step might wrongly send time to reach the server
        // before the absence checks.
        testsupport::spin(50);
        for (const QString& action : kActions)
            EXPECT_TRUE(server.requests(action).isEmpty()) << qPrintable(action);
        // A refused step neither pushes nor pops, so exactly the one pushed step sits above the
        // recorded depth.
        EXPECT_EQ(nav->viewControllers().size(), depth + 1) << "the worker stays on the step";
    }
}

} // namespace
