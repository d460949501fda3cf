// Tessaly tests — registration and recovery steps 1 and 2: set-up per flow, the captcha, the phone check,
// the SMS send with its countdown, the code check, and the agreement page.
#include "account/RegisterProbes.h"
#include "account/TessalyViewController.h"
#include "account/UserFindPwd3ViewController.h"
#include "account/UserRegister2ViewController.h"
#include "account/UserRegister3ViewController.h"
#include "account/UserRegisterViewController.h"
#include "app/CaptchaView.h"
#include "core/model/QXUser.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Label.h"

#include <QPointer>

namespace {

using namespace registerprobes;
using testsupport::waitUntil;

// An answer with "code" 0 and CODE 0 carries a good captcha (VCODE) and its UUID.
ScriptedAnswer captcha(const QString& code, const QString& uuid) {
    return ScriptedAnswer::json({{"code", 0}, {"CODE", 0}, {"VCODE", code}, {"UUID", uuid}});
}

class RegisterStepsTest : public ScreenTest {
protected:
    // Every test starts with captcha aB3d and UUID u-1 scripted, so the first fetch of each step-1
    // screen gets them.
    void SetUp() override {
        ScreenTest::SetUp();
        server.answer("common/getVcode", captcha("aB3d", "u-1"));
    }
    // useType 0 is registration and 1 is recovery. The wait uses EXPECT, so a captcha that never
    // arrives fails the test but still returns the step.
    UserRegisterViewController* openStep1(quint64 useType) {
        QXUser::sharedUser().useType = useType;
        auto* step = push(new UserRegisterViewController);
        EXPECT_TRUE(
            waitUntil([&] { return step->identifierString() == "aB3d"; }, testsupport::machineTime(5000)));
        return step;
    }
    // The phone is set on the shared user and the captcha, UUID and type are set before the push,
    // because step 2 sends the SMS as soon as it is shown.
    UserRegister2ViewController* openStep2(quint64 useType, const QString& type) {
        QXUser::sharedUser().useType = useType;
        QXUser::sharedUser().phone = "13912345678";
        auto* step = new UserRegister2ViewController;
        step->setCaptchaString("aB3d");
        step->setUuid("u-1");
        step->setType(type);
        return push(step);
    }
};

TEST_F(RegisterStepsTest, Step1SetsUpEachFlowAndDrawsTheServersCaptcha) {
    struct Case {
        const char* name;
        quint64 useType;
        QString title, placeholder, next;
        bool agreementShown;
    };
    const QList<Case> cases = {
        {"registration", 0, "注册", "请输入手机号码", "同意协议并继续", true},
        {"recovery", 1, "找回密码", "填写找回手机号码", "下一步", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserRegisterViewController* step = openStep1(c.useType);
        // A phone-sized view, so the visibility check runs on a laid-out screen.
        step->view()->resize(375, 603);
        EXPECT_EQ(step->title(), c.title);
        EXPECT_EQ(step->phoneField()->placeholderText(), c.placeholder);
        EXPECT_EQ(step->phoneField()->keyboardType(), plat::TextField::NumberPad);
        EXPECT_EQ(step->getAgreeBtn()->title(), c.next);
        EXPECT_EQ(step->agreeView()->isVisibleTo(step->view()), c.agreementShown);
        EXPECT_TRUE(step->agreeBtn()->isSelected());
        EXPECT_TRUE(step->getAgreeBtn()->isEnabled());
        EXPECT_EQ(step->uuid(), "u-1");
        EXPECT_EQ(step->identifierView()->changeString(), "aB3d");
        // Popping back to the root lets the next case push a fresh step 1, which fetches the
        // captcha again.
        nav->popToRootViewController(false);
    }
}

TEST_F(RegisterStepsTest, FailedCaptchaShowsRegetAndKeepsThePreviousOne) {
    UserRegisterViewController* step = openStep1(0);
    // Three kinds of failure: CODE 1, a dropped connection, and a top-level "code" of 500.
    for (const ScriptedAnswer& failure : {ScriptedAnswer::json({{"code", 0}, {"CODE", 1}}),
                                          ScriptedAnswer::dropped(), ScriptedAnswer::json({{"code", 500}})}) {
        server.answer("common/getVcode", failure);
        const int before = server.requests("common/getVcode").size();
        tapNamed(step, "regetIdentifierButton");
        ASSERT_TRUE(server.waitForRequests(before + 1, testsupport::machineTime(5000), "common/getVcode"));
        ASSERT_TRUE(waitUntil([&] { return step->identifierView()->changeString() == "重新获取"; },
                              testsupport::machineTime(8000)));
        // After a failure the captcha view shows the reget text while the stored captcha string
        // stays aB3d; a good answer afterwards restores the view.
        EXPECT_EQ(step->identifierString(), "aB3d") << "the stored captcha stays";
        server.answer("common/getVcode", captcha("aB3d", "u-1"));
        tapNamed(step, "regetIdentifierButton");
        ASSERT_TRUE(waitUntil([&] { return step->identifierView()->changeString() == "aB3d"; },
                              testsupport::machineTime(5000)));
    }
}

TEST_F(RegisterStepsTest, CaptchaMatchesWhateverTheLetterCase) {
    // RESULT 7 is an "other outcome", so step 1 stays on top and the loop can type again.
    server.answer("login/validatePhone", result(7));
    UserRegisterViewController* step = openStep1(0);
    int sent = 0;
    // The server's captcha is aB3d; all three letter cases must pass and reach the phone check,
    // with the expected count rising 1, 2, 3.
    for (const QString& typed : {QString("AB3D"), QString("ab3d"), QString("aB3d")}) {
        SCOPED_TRACE(typed.toStdString());
        step->phoneField()->setText("13912345678");
        step->identifiField()->setText(typed);
        tapNamed(step, "getAgreeBtn");
        ASSERT_TRUE(server.waitForRequests(++sent, testsupport::machineTime(5000), "login/validatePhone"));
        EXPECT_EQ(server.lastRequest("login/validatePhone").queryValue("phone"), "13912345678");
        testsupport::spin(50);
    }
}

TEST_F(RegisterStepsTest, PhoneCheckOutcomesPerFlow) {
    struct Case {
        const char* name;
        quint64 useType;
        ScriptedAnswer answer;
        QString message; // empty: step 2 opens
        QString type;    // step 2's type when it opens
    };
    // Outcomes flip between flows. For registration, 0 is a free number and opens step 2 with type
    // "0". For recovery, 1 is a registered number and opens step 2 with an empty type. Any other
    // outcome, or no answer, shows the generic failure.
    const QList<Case> cases = {
        {"registration, free number", 0, result(0), "", "0"},
        {"registration, taken number", 0, result(1), "手机号码已被使用，请重新填写手机号码。", ""},
        {"registration, other outcome", 0, result(3), "操作失败，请重试。", ""},
        {"registration, no answer", 0, ScriptedAnswer::dropped(), "操作失败，请重试。", ""},
        {"recovery, registered number", 1, result(1), "", ""},
        {"recovery, unknown number", 1, result(0), "手机号码尚未注册，请重新填写手机号码。", ""},
        {"recovery, other outcome", 1, result(2), "操作失败，请重试。", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        server.answer("login/validatePhone", c.answer);
        UserRegisterViewController* step = openStep1(c.useType);
        step->phoneField()->setText("13912345678");
        step->identifiField()->setText("AB3D");
        tapNamed(step, "getAgreeBtn");
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(waitMessage(c.message));
            EXPECT_EQ(top<UserRegisterViewController>(), step);
            // The shared user's phone is set only when step 2 opens.
            EXPECT_TRUE(QXUser::sharedUser().phone.isEmpty());
            continue;
        }
        auto* step2 = waitTop<UserRegister2ViewController>();
        ASSERT_NE(step2, nullptr);
        EXPECT_EQ(step2->captchaString(), "aB3d") << "the server's captcha, not the typed one";
        EXPECT_EQ(step2->uuid(), "u-1");
        EXPECT_EQ(step2->type(), c.type);
        EXPECT_EQ(QXUser::sharedUser().phone, "13912345678");
    }
}

TEST_F(RegisterStepsTest, NextIsNotTakenTwiceWhileThePhoneCheckRuns) {
    ScriptedAnswer slow = result(0);
    // The 400 ms delay keeps the first check running while the second call is made.
    slow.delayMs = 400;
    server.answer("login/validatePhone", slow);
    UserRegisterViewController* step = openStep1(0);
    step->phoneField()->setText("13912345678");
    step->identifiField()->setText("ab3d");
    // Two direct calls, with no tap in between.
    step->getIdentifierAction();
    step->getIdentifierAction();
    ASSERT_NE(waitTop<UserRegister2ViewController>(), nullptr);
    testsupport::spin(100);
    EXPECT_EQ(server.requests("login/validatePhone").size(), 1);
    // Root, step 1 and one step 2: a second step 2 was never pushed.
    EXPECT_EQ(nav->viewControllers().size(), 3);
}

TEST_F(RegisterStepsTest, AgreementBoxEnablesNextAndTheLinkOpensTheAgreement) {
    UserRegisterViewController* step = openStep1(0);
    plat::Button* next = step->getAgreeBtn();
    next->resize(300, 44);
    // The enabled button is painted in the theme red, and in the disabled grey once the box is
    // unchecked.
    EXPECT_EQ(paintedColor(next).rgb(), account::themeRed().rgb());
    tapNamed(step, "agreeBtn");
    EXPECT_FALSE(step->agreeBtn()->isSelected());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(paintedColor(next).rgb(), account::disabledGrey().rgb());
    tapNamed(step, "agreeBtn");
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(paintedColor(next).rgb(), account::themeRed().rgb());

    server.answer("common/getRegisterProtocol",
                  ScriptedAnswer::text("<html><body>协议</body></html>", "text/html; charset=utf-8"));
    tapNamed(step, "showAgreeButton");
    auto* page = waitTop<TessalyViewController>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), "用户注册协议");
    // The agreement address is the server base followed by the route.
    EXPECT_EQ(TessalyViewController::agreementUrl().toString(),
              server.baseUrl() + "common/getRegisterProtocol");
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "common/getRegisterProtocol"));
    const RecordedRequest r = server.lastRequest("common/getRegisterProtocol");
    // The page loads the plain address, without the signing query fields.
    EXPECT_FALSE(r.hasQuery("reqEncStr")) << "a plain address, without signing fields";
    EXPECT_TRUE(waitUntil([&] { return !page->isShowingLoading(); }, testsupport::machineTime(5000)));
}

TEST_F(RegisterStepsTest, Step2SendsAtOnceWithTheFlowsParameters) {
    struct Case {
        const char* name;
        quint64 useType;
        QString type;
        QString title;
        bool sendsType;
    };
    const QList<Case> cases = {
        {"registration", 0, "0", "注册", true},
        {"recovery", 1, "", "找回密码", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        UserRegister2ViewController* step = openStep2(c.useType, c.type);
        // The countdown starts at 39 seconds the moment the screen is shown, with resend disabled.
        EXPECT_EQ(step->timeLabel()->text(), "39秒");
        EXPECT_FALSE(step->identifierBtn()->isEnabled());
        EXPECT_EQ(step->title(), c.title);
        EXPECT_EQ(step->phoneLabel()->text(), "已向 13912345678 发送短信验证码");
        EXPECT_EQ(step->identifierField()->keyboardType(), plat::TextField::NumberPad);
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "common/getNoteMsg"));
        const RecordedRequest r = server.lastRequest("common/getNoteMsg");
        EXPECT_EQ(r.queryValue("uuid"), "u-1");
        EXPECT_EQ(r.queryValue("phone"), "13912345678");
        EXPECT_EQ(r.queryValue("vcode"), "aB3d");
        // Recovery sends no type parameter at all, not an empty one.
        EXPECT_EQ(r.hasQuery("type"), c.sendsType);
        if (c.sendsType) {
            EXPECT_EQ(r.queryValue("type"), "0");
        }
        nav->popToRootViewController(false);
    }
}

TEST_F(RegisterStepsTest, CountdownRunsOnTheScreensTimerAndResendSendsAgain) {
    UserRegister2ViewController* step = openStep2(0, "0");
    plat::Timer* timer = step->countdownTimer();
    ASSERT_NE(timer, nullptr);
    // Paused, so the test's fire() calls are the only ticks.
    timer->pause(); // the test's fire() calls are the only ticks
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "common/getNoteMsg"));
    EXPECT_TRUE(timer->repeats());
    EXPECT_DOUBLE_EQ(timer->interval(), 1.0);
    // Each fire() counts down by one from 39, so 38 fires take the label from 38 down to 1 with
    // resend still disabled.
    for (int shown = 38; shown >= 1; --shown) {
        timer->fire();
        ASSERT_EQ(step->timeLabel()->text(), QString("%1秒").arg(shown));
        ASSERT_FALSE(step->identifierBtn()->isEnabled());
    }
    // The button is disabled, so this tap must not send.
    tapNamed(step, "identifierBtn");
    EXPECT_EQ(server.requests("common/getNoteMsg").size(), 1) << "no resend while the countdown runs";
    // The 39th tick clears the label, enables resend and drops the timer.
    timer->fire();
    EXPECT_EQ(step->timeLabel()->text(), "");
    EXPECT_TRUE(step->identifierBtn()->isEnabled());
    EXPECT_EQ(step->countdownTimer(), nullptr);

    // Resending restarts the count at 39 on a new timer and sends a second SMS request.
    tapNamed(step, "identifierBtn");
    EXPECT_EQ(step->timeLabel()->text(), "39秒");
    EXPECT_FALSE(step->identifierBtn()->isEnabled());
    ASSERT_NE(step->countdownTimer(), nullptr);
    step->countdownTimer()->pause();
    ASSERT_TRUE(server.waitForRequests(2, testsupport::machineTime(5000), "common/getNoteMsg"));
}

TEST_F(RegisterStepsTest, FailedSendSaysSoAndTheCountdownRunsOn) {
    // A refused send (RESULT 1) and a dropped connection must both show the failure message
    // without stopping the countdown.
    for (const ScriptedAnswer& failure : {result(1), ScriptedAnswer::dropped()}) {
        frameprobes::restart();
        SetUp();
        server.answer("common/getNoteMsg", failure);
        UserRegister2ViewController* step = openStep2(1, "");
        ASSERT_NE(step->countdownTimer(), nullptr);
        step->countdownTimer()->pause();
        EXPECT_TRUE(waitMessage("短信验证码发送失败，请重试。"));
        ASSERT_NE(step->countdownTimer(), nullptr);
        // One tick after the failure still moves the count from 39 to 38.
        step->countdownTimer()->fire();
        EXPECT_EQ(step->timeLabel()->text(), "38秒");
    }
}

TEST_F(RegisterStepsTest, TheCountdownStopsWithItsScreen) {
    UserRegister2ViewController* step = openStep2(0, "0");
    QPointer<plat::Timer> timer = step->countdownTimer();
    QPointer<UserRegister2ViewController> screen = step;
    ASSERT_FALSE(timer.isNull());
    nav->popViewController(false);
    // Popping the screen destroys both it and its timer, so both QPointers become null.
    EXPECT_TRUE(waitUntil([&] { return screen.isNull() && timer.isNull(); }, testsupport::machineTime(5000)));
}

TEST_F(RegisterStepsTest, CodeCheckOutcomesOpenTheFlowsStep3) {
    struct Case {
        const char* name;
        quint64 useType;
        ScriptedAnswer answer;
        bool opens;
    };
    const QList<Case> cases = {
        {"registration, right code", 0, result(0), true},
        {"recovery, right code", 1, result(0), true},
        {"wrong code", 0, result(1), false},
        {"no answer", 1, ScriptedAnswer::dropped(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        server.answer("common/checkNoteMsg", c.answer);
        UserRegister2ViewController* step = openStep2(c.useType, c.useType ? "" : "0");
        step->identifierField()->setText("5678");
        tapNamed(step, "nextButton");
        // The code goes as noteMsg with the phone from the shared user.
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "common/checkNoteMsg"));
        const RecordedRequest r = server.lastRequest("common/checkNoteMsg");
        EXPECT_EQ(r.queryValue("noteMsg"), "5678");
        EXPECT_EQ(r.queryValue("phone"), "13912345678");
        if (!c.opens) {
            EXPECT_TRUE(waitMessage("验证失败，请重试"));
            EXPECT_EQ(top<UserRegister2ViewController>(), step);
            continue;
        }
        // Registration opens UserRegister3 and recovery opens UserFindPwd3, each given the typed
        // code as phoneIdentifier.
        if (c.useType == 0) {
            auto* next = waitTop<UserRegister3ViewController>();
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->phoneIdentifier(), "5678");
        } else {
            auto* next = waitTop<UserFindPwd3ViewController>();
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->phoneIdentifier(), "5678");
        }
    }
}

TEST_F(RegisterStepsTest, AnAnswerAfterTheScreenClosedDoesNothing) {
    ScriptedAnswer slow = result(0);
    slow.delayMs = 300;
    server.answer("common/checkNoteMsg", slow);
    UserRegister2ViewController* step = openStep2(0, "0");
    step->identifierField()->setText("5678");
    tapNamed(step, "nextButton");
    // The screen is popped while the 300 ms answer is still pending.
    nav->popViewController(false);
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "common/checkNoteMsg"));
    // Spinning past the delay lets the late answer arrive. No page is pushed and no message is
    // shown, leaving only the root.
    testsupport::spin(600);
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_EQ(frameprobes::messageCount(), 0);
}

} // namespace
