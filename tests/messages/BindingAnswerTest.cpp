// Tessaly tests — the answer to a binding request: every answer the server may give ends in the label,
// the server's message or the failure text, never in nothing.
#include "messages/MyMessageRemindViewController.h"

#include "app/FrameProbes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/ScriptedServer.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

// The fixed failure text: Failure cases wait for it, and Toast cases check that it is absent,
// which keeps the server's own message and the fallback apart.
const QString kFailed = QStringLiteral("网络访问失败，请重试。");

// The detail answer for a pending binding (TYPE "2", STATUS "0"), for which the detail shows its
// agree and refuse buttons; each case waits for them before it taps.
const QJsonObject kPendingBinding{{"code", 0},
                                  {"CODE", 0},
                                  {"MSG_DETAIL", QJsonObject{{"ID", "9003"},
                                                             {"TITLE", "团队绑定申请"},
                                                             {"CONTENT", "加入团队"},
                                                             {"TYPE", "2"},
                                                             {"CREATE_TIME", "2026-12-01 08:30:00"},
                                                             {"STATUS", "0"}}}};

// Each case scripts one bindConfirm answer, opens a new detail for message 9003, taps agree once
// and checks which of the three outcomes appears.
TEST(BindingAnswer, EveryAnswerShowsTheLabelTheServersMessageOrTheFailure) {
    enum class Shows { Label, Toast, Failure };
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        Shows shows;
        // Stays null for Failure cases, which compare against kFailed instead.
        QString text; // the label or the toast
    };
    const auto json = [](const QJsonObject& object) { return ScriptedAnswer::json(object); };
    // Only flag 1 and the text "2" give a label; any other flag (0, missing, an object, text
    // without a digit, 1.5) falls back to a non-blank text message; with no usable message
    // (missing, " ", an array) or a dropped connection, the outcome is the failure text.
    const std::vector<Case> cases = {
        {"agreed", json({{"code", 0}, {"flag", 1}, {"message", "ok"}}), Shows::Label, "已同意"},
        {"refused, flag as text", json({{"code", 0}, {"flag", "2"}}), Shows::Label, "已拒绝"},
        {"not taken, with a message", json({{"code", 0}, {"flag", 0}, {"message", "稍后再试"}}), Shows::Toast,
         "稍后再试"},
        {"no flag, with a message", json({{"code", 0}, {"message", "已绑定其他团队"}}), Shows::Toast,
         "已绑定其他团队"},
        {"unreadable flag, with a message",
         json({{"code", 0}, {"flag", QJsonObject{{"v", 1}}}, {"message", "团队已满"}}), Shows::Toast,
         "团队已满"},
        {"flag without a digit, with a message", json({{"code", 0}, {"flag", "ok"}, {"message", "请稍后"}}),
         Shows::Toast, "请稍后"},
        {"fractional flag, with a message", json({{"code", 0}, {"flag", 1.5}, {"message", "请稍后"}}),
         Shows::Toast, "请稍后"},
        {"neither flag nor message", json({{"code", 0}}), Shows::Failure, {}},
        {"flag 0 without a message", json({{"code", 0}, {"flag", 0}}), Shows::Failure, {}},
        {"flag 0 with an empty message",
         json({{"code", 0}, {"flag", 0}, {"message", " "}}),
         Shows::Failure,
         {}},
        {"unreadable flag, no message", json({{"code", 0}, {"flag", QJsonArray{1}}}), Shows::Failure, {}},
        {"a message that is no text",
         json({{"code", 0}, {"flag", 3}, {"message", QJsonArray{"x"}}}),
         Shows::Failure,
         {}},
        {"no answer", ScriptedAnswer::dropped(), Shows::Failure, {}},
    };
    // One server serves every case; its routes are answered again per case rather than rebuilt.
    testsupport::ScriptedServer server;
    server.useAsApiBase();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::freshRun();
        // uid is set after freshRun so the confirmation carries worker 1001.
        QXUser::sharedUser().uid = "1001";
        // Clearing here makes the request count at the end belong to this case alone.
        server.clearRequests();
        server.answerJson("center/userMsgDetail", kPendingBinding);
        server.answer("center/bindConfirm", c.answer);
        auto* detail = new MyMessageRemindViewController;
        detail->setMsgID("9003");
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(new plat::NavigationController(detail));
        window->makeKeyAndVisible();
        // The buttons appear only once userMsgDetail has answered, so tapping earlier would hit a
        // hidden button.
        ASSERT_TRUE(waitUntil([&] { return detail->agreeBtn()->isVisibleTo(detail->view()); }));

        frameprobes::tap(detail->agreeBtn());
        // Waiting for the request first shows the tap reached the server before the outcome is
        // judged.
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/bindConfirm"));
        switch (c.shows) {
        case Shows::Label:
            // A taken answer replaces both buttons with the label.
            ASSERT_TRUE(waitUntil([&] { return detail->agreeLabel()->isVisibleTo(detail->view()); }));
            EXPECT_EQ(detail->agreeLabel()->text(), c.text);
            EXPECT_FALSE(detail->agreeBtn()->isVisibleTo(detail->view()));
            EXPECT_FALSE(detail->refuseBtn()->isVisibleTo(detail->view()));
            break;
        case Shows::Toast:
            EXPECT_TRUE(waitUntil([&] { return frameprobes::toastShown(c.text); }));
            // The server's message must appear alone, without the failure text after it.
            EXPECT_FALSE(frameprobes::messageShown(kFailed));
            break;
        case Shows::Failure:
            EXPECT_TRUE(waitUntil([] { return frameprobes::messageShown(kFailed); }));
            break;
        }
        // Every outcome other than a label leaves the choice open: both buttons visible, label
        // hidden.
        if (c.shows != Shows::Label) {
            // Nothing was taken: the worker can answer again.
            EXPECT_TRUE(detail->agreeBtn()->isVisibleTo(detail->view()));
            EXPECT_TRUE(detail->refuseBtn()->isVisibleTo(detail->view()));
            EXPECT_FALSE(detail->agreeLabel()->isVisibleTo(detail->view()));
        }
        // Also covers the dropped connection: the tap is not sent a second time.
        EXPECT_EQ(server.requests("center/bindConfirm").size(), 1) << "one request per tap";
    }
    frameprobes::freshRun();
}

} // namespace
