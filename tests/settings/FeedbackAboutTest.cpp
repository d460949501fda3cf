// Tessaly tests — "意见反馈": the 300-character cut, the type choice, the submission's outcomes and its
// refusals; the about page's address and its one loading overlay.
#include "settings/MyAboutKZViewController.h"
#include "settings/MyFeedBackViewController.h"

#include "app/FrameProbes.h"
#include "app/UIPlaceHolderTextView.h"
#include "platform/foundation/Config.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/widgets/WebView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

namespace {

// Fixture for the feedback screen. Each test starts from a fresh run, with the scripted server as
// the API base, feedback posts answered with CODE 0 and worker 1001 as the current user. Tests may
// script other answers afterwards, and the later script is the one used.
class Feedback : public ::testing::Test {
protected:
    void SetUp() override {
        // The fresh run comes first so that screens and users from an earlier test are gone before
        // the server is installed as the base.
        frameprobes::freshRun();
        server.useAsApiBase();
        server.answerJson("center/feedback", {{"code", 0}, {"CODE", 0}});
        // This uid is what the submission tests expect to find as the workerId query value.
        QXUser::sharedUser().uid = "1001";
    }
    // Resets again so the pushed screens and the key window's root do not carry into the next
    // test.
    void TearDown() override { frameprobes::freshRun(); }

    // Puts a plain view controller under the feedback screen, so a successful submission has
    // somewhere to pop back to. OutcomesOfTheSubmission checks for that pop by comparing the top
    // controller with the screen.
    void open() {
        feedback = new MyFeedBackViewController;
        nav = new plat::NavigationController(new plat::ViewController);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Pushed without animation, so the feedback screen is the top controller as soon as open()
        // returns.
        nav->pushViewController(feedback, false);
    }
    // Types as an input method would (the text arrives at the cursor).
    void type(const QString& text) {
        // Focus comes first so the insert lands at the text view's cursor, like typed input,
        // rather than replacing the whole text as setText does.
        feedback->textView()->setFocus();
        feedback->textView()->insertPlainText(text);
    }
    // Chooses row `index` of the type sheet.
    void chooseType(int index) {
        frameprobes::tap(feedback->typeButton());
        plat::ActionSheet* sheet = nullptr;
        // The sheet shows up among the window's overlays asynchronously. The lambda stores the
        // sheet it finds, so `sheet` is non-null once the wait succeeds.
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget* w : plat::Application::keyWindow()->overlays())
                if ((sheet = qobject_cast<plat::ActionSheet*>(w)))
                    return true;
            return false;
        }));
        // Five rows are expected. TheChosenTypeIsSentAndCancelKeepsIt uses row 4 as the cancel
        // row, which leaves the earlier choice in place.
        ASSERT_EQ(sheet->numberOfButtons(), 5);
        sheet->pressButton(index);
    }

    testsupport::ScriptedServer server;
    plat::NavigationController* nav = nullptr;
    MyFeedBackViewController* feedback = nullptr;
};

TEST_F(Feedback, TheTextIsCutAt300WithoutSplittingACharacterAndEnablesSubmit) {
    open();
    EXPECT_EQ(feedback->navigationItem()->title(), "意见反馈");
    EXPECT_EQ(feedback->textView()->placeholder(),
              "请留下您宝贵的建议及意见，您的意见，是我们进步的源泉（300字内）");
    EXPECT_FALSE(feedback->submitButton()->isEnabled());
    // Each "好" is one UTF-16 unit, so 350 of them are cut to exactly 300.
    feedback->textView()->setText(QString("好").repeated(350));
    EXPECT_EQ(feedback->textView()->text(), QString("好").repeated(300));
    EXPECT_TRUE(feedback->submitButton()->isEnabled());
    // An emoji (two UTF-16 units) across the limit is left out whole.
    feedback->textView()->setText(QString("a").repeated(299) + QString::fromUtf8("😀") + "b");
    EXPECT_EQ(feedback->textView()->text(), QString("a").repeated(299));
    feedback->textView()->setText(QString());
    EXPECT_FALSE(feedback->submitButton()->isEnabled());
    // The action is called directly because the button is disabled. The empty check inside the
    // action still refuses: a message is shown and no request goes out.
    feedback->submitButtonAction();
    EXPECT_TRUE(frameprobes::messageShown("建议内容不能为空"));
    EXPECT_EQ(server.requests("center/feedback").size(), 0);
}

TEST_F(Feedback, TheChosenTypeIsSentAndCancelKeepsIt) {
    open();
    struct Case {
        int sheetIndex; // -1: no choice
        QString sent, title;
    };
    // Cases run in order on one screen. With no choice the type is "建议", sent as "1". Row 2 gives
    // "2", row 0 gives "0". Row 4 is cancel, so it only passes because row 2 was chosen just
    // before it.
    const std::vector<Case> cases = {{-1, "1", "建议"}, {2, "2", "投诉"}, {4, "2", "投诉"}, {0, "0", "咨询"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheetIndex);
        if (c.sheetIndex >= 0)
            chooseType(c.sheetIndex);
        EXPECT_EQ(feedback->typeButton()->title(), c.title);
        // A refusal keeps the screen open, so the next case can reuse it.
        server.answerJson("center/feedback", {{"code", 0}, {"CODE", 1}}); // refused: the screen stays
        // Requests pile up across cases, so the wait below counts from this case's starting
        // number.
        const int before = int(server.requests("center/feedback").size());
        // Three spaces pass the submit check, which refuses only empty text.
        feedback->textView()->setText("   ");
        frameprobes::tap(feedback->submitButton());
        ASSERT_TRUE(server.waitForRequests(before + 1, testsupport::machineTime(5000), "center/feedback"));
        const auto r = server.lastRequest("center/feedback");
        EXPECT_EQ(r.queryValue("type"), c.sent);
        EXPECT_EQ(r.queryValue("content"), "   ") << "blanks are sent unchanged";
        EXPECT_EQ(r.queryValue("workerId"), "1001");
        // A tap during a running submission sends nothing, so the next case must wait for this one
        // to end.
        ASSERT_TRUE(waitUntil([&] { return !feedback->isSubmitting(); }));
    }
}

TEST_F(Feedback, OutcomesOfTheSubmission) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        QString toast;
        bool popped;
    };
    // CODE 0 or no CODE at all count as success. CODE 1, HTTP 500 or a dropped connection count as
    // failure.
    const std::vector<Case> cases = {
        {"CODE 0", ScriptedAnswer::json({{"code", 0}, {"CODE", 0}}), "提交成功", true},
        {"no CODE", ScriptedAnswer::json({{"code", 0}}), "提交成功", true},
        {"CODE 1", ScriptedAnswer::json({{"code", 0}, {"CODE", 1}}), "提交失败", false},
        {"server error", ScriptedAnswer::json({{"code", 0}}, 500), "提交失败", false},
        {"no answer", ScriptedAnswer::dropped(), "提交失败", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh run per case clears the previous screen and user, so the uid has to be set
        // again.
        frameprobes::freshRun();
        QXUser::sharedUser().uid = "1001";
        ScriptedAnswer slow = c.answer;
        // The 300 ms delay keeps the first request in flight, so the second tap lands while the
        // submission is running.
        slow.delayMs = 300; // still running at the second tap
        server.answer("center/feedback", slow);
        open();
        // Held in a QPointer because a popped screen may be deleted before the comparison below.
        QPointer<MyFeedBackViewController> screen(feedback);
        type("改进建议");
        frameprobes::tap(feedback->submitButton());
        frameprobes::tap(feedback->submitButton()); // a second tap while it runs sends nothing more
        EXPECT_TRUE(
            waitUntil([&] { return frameprobes::toastShown(c.toast); }, testsupport::machineTime(8000)));
        // Gives a stray second request time to arrive before the count is checked.
        testsupport::spin(50);
        // Once, also when the connection closes unanswered.
        EXPECT_EQ(server.requests("center/feedback").size(), 1);
        server.clearRequests();
        // Success pops back to the plain root. Failure leaves the screen on top.
        EXPECT_TRUE(waitUntil([&] { return (nav->topViewController() != screen) == c.popped; }));
        if (!c.popped) {
            EXPECT_EQ(feedback->textView()->text(), "改进建议") << "the text stays for another try";
            EXPECT_TRUE(feedback->submitButton()->isEnabled());
        }
    }
}

TEST(About, LoadsTheServersPageUnderOneLoadingOverlay) {
    frameprobes::freshRun();
    // The about address is the configured API base plus "common/getAbout". No server is installed,
    // so the page never finishes loading.
    EXPECT_EQ(MyAboutKZViewController::aboutUrl(), QUrl(config::value("api/base_url") + "common/getAbout"));
    auto* about = new MyAboutKZViewController;
    auto* nav = new plat::NavigationController(new plat::ViewController);
    plat::Window* window = plat::Application::keyWindow();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // A page that never loads: the address is not served.
    nav->pushViewController(about, false);
    EXPECT_EQ(about->navigationItem()->title(), "Tessaly");
    // Two calls in a row must still leave only one visible overlay.
    about->showLoadingView();
    about->showLoadingView();
    int overlays = 0;
    for (QWidget* w : about->view()->findChildren<QWidget*>("loadingView"))
        overlays += w->isVisible();
    EXPECT_EQ(overlays, 1);
    about->hiddenLoadingView();
    // The overlay may be removed after a delay, so the test waits until no child named
    // "loadingView" remains.
    EXPECT_TRUE(waitUntil([&] { return about->view()->findChildren<QWidget*>("loadingView").isEmpty(); }));
    // This is a plain TEST with no fixture TearDown, so it resets itself.
    frameprobes::freshRun();
}

} // namespace
