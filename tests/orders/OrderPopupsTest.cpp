// Tessaly tests — the cancel / pick-up confirmation and the customer-code popup of the order detail.
#include "orders/CancelOrderTipView.h"
#include "orders/OrderInputCodeView.h"

#include "DetailTestHelpers.h"
#include "core/util/QXHelper.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/TextField.h"
#include "support/ScriptedServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;

// Two getCustomerView calls give two views, each screen width minus 20 by 150.
// setTakeDeliveryTip(false) leaves the back button's title as created. setTakeDeliveryTip(true)
// retitles it "提货" and sets the pick-up title and warning, while the cancel button keeps its
// title.
TEST(CancelOrderTipView, CancelAndPickUpTextsAndAnswers) {
    detailtest::Stack stack;
    auto* cancel = qobject_cast<CancelOrderTipView*>(QXHelper::getCustomerView("CancelOrderTipView"));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->width(), plat::Application::screenSize().width() - 20);
    EXPECT_EQ(cancel->height(), 150);
    const QString cancelTitle = cancel->backButton()->title();
    cancel->setTakeDeliveryTip(false);
    EXPECT_EQ(cancel->backButton()->title(), cancelTitle);
    EXPECT_NE(cancelTitle, "提货");

    auto* pickUp = qobject_cast<CancelOrderTipView*>(QXHelper::getCustomerView("CancelOrderTipView"));
    const QString dismissTitle = pickUp->cancelButton()->title();
    pickUp->setTakeDeliveryTip(true);
    EXPECT_EQ(pickUp->backButton()->title(), "提货");
    EXPECT_EQ(pickUp->titleLabel()->text(), "提示");
    EXPECT_EQ(pickUp->contentLabel()->text(), "请确认货物是否和订单描述一致，确认提货后将无法退单");
    EXPECT_EQ(pickUp->cancelButton()->title(), dismissTitle);

    QList<bool> answers;
    // The block receives true from the back button and false from the cancel button, in tap order.
    pickUp->setBlock([&answers](bool confirmed) { answers << confirmed; });
    plat::PopupPresenter::present(pickUp);
    testsupport::spin(10);
    detailtest::tap(pickUp->backButton());
    detailtest::tap(pickUp->cancelButton());
    EXPECT_EQ(answers, (QList<bool>{true, false}));
    // The popup never closes itself; the caller does.
    EXPECT_TRUE(plat::PopupPresenter::isPresented(pickUp));
    plat::PopupPresenter::dismiss(pickUp);
    // The first view was never presented, so the test deletes it itself.
    delete cancel;
}

// The popup is held in a QPointer so TearDown dismisses it only while it still exists. SetUp
// points the API at the scripted server, sets order 2001, collects every code the block accepts,
// and presents the popup.
struct CodeFixture : ::testing::Test {
    ScriptedServer server;
    detailtest::Stack stack;
    QPointer<OrderInputCodeView> popup;
    QStringList accepted;

    void SetUp() override {
        server.useAsApiBase();
        popup = qobject_cast<OrderInputCodeView*>(QXHelper::getCustomerView("OrderInputCodeView"));
        ASSERT_TRUE(popup);
        popup->setOId("2001");
        popup->setBlock([this](const QString& code) { accepted << code; });
        plat::PopupPresenter::present(popup);
        testsupport::spin(10);
    }
    void TearDown() override {
        if (popup)
            plat::PopupPresenter::dismiss(popup);
    }
};

// The next button follows the field's length: off at three characters, on at four, off again after
// a backspace.
TEST_F(CodeFixture, NextIsEnabledFromFourCharacters) {
    EXPECT_EQ(popup->width(), plat::Application::screenSize().width() - 20);
    EXPECT_EQ(popup->height(), 100);
    plat::TextField* field = popup->codeTextField();
    EXPECT_FALSE(popup->nextButton()->isEnabled());
    field->setFocus();
    QTest::keyClicks(field, "123");
    EXPECT_FALSE(popup->nextButton()->isEnabled());
    QTest::keyClicks(field, "4");
    EXPECT_TRUE(popup->nextButton()->isEnabled());
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(popup->nextButton()->isEnabled());
    // A disabled button sends nothing.
    detailtest::tap(popup->nextButton());
    // Gives a request time to leave before the count is checked.
    testsupport::spin(50);
    EXPECT_EQ(server.requestCount(), 0);
}

// Every tap sends checkNoteMsg once, with orderId and noteMsg in the query. These outcomes toast
// "验证失败": an envelope code other than 0, a dropped or empty reply, or a RESULT that is missing or
// not a number. RESULT 1 toasts "验证码错误". Only RESULT 0 passes the code to the block. For RESULT 3
// no toast is checked.
TEST_F(CodeFixture, OutcomesOfTheCheck) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        QString toast;
        bool accepted;
    };
    const QList<Case> cases = {
        {"no answer", ScriptedAnswer::dropped(), "验证失败", false},
        {"envelope refusal", ScriptedAnswer::json({{"code", 3}}), "验证失败", false},
        {"wrong code", ScriptedAnswer::json({{"code", 0}, {"RESULT", 1}}), "验证码错误", false},
        {"other outcome", ScriptedAnswer::json({{"code", 0}, {"RESULT", 3}}), QString(), false},
        {"no RESULT", ScriptedAnswer::json({{"code", 0}}), "验证失败", false},
        {"RESULT a list", ScriptedAnswer::json({{"code", 0}, {"RESULT", QJsonArray{0}}}), "验证失败", false},
        {"RESULT an object", ScriptedAnswer::json({{"code", 0}, {"RESULT", QJsonObject{{"v", 0}}}}),
         "验证失败", false},
        {"RESULT a text without digits", ScriptedAnswer::json({{"code", 0}, {"RESULT", "ok"}}), "验证失败",
         false},
        {"empty answer", ScriptedAnswer::text("", "application/json"), "验证失败", false},
        {"accepted", ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}}), QString(), true},
    };
    popup->codeTextField()->setText("4821");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Collected codes and recorded requests are cleared so each case counts only its own tap.
        accepted.clear();
        server.clearRequests();
        server.answer("center/checkNoteMsg", c.answer);
        detailtest::tap(popup->nextButton());
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(3000), "center/checkNoteMsg"));
        const testsupport::RecordedRequest sent = server.lastRequest("center/checkNoteMsg");
        EXPECT_EQ(sent.queryValue("orderId"), "2001");
        EXPECT_EQ(sent.queryValue("noteMsg"), "4821");
        if (!c.toast.isEmpty()) {
            EXPECT_TRUE(detailtest::waitForToast(c.toast));
        }
        EXPECT_EQ(server.requests("center/checkNoteMsg").size(), 1);
        if (c.accepted) {
            EXPECT_TRUE(
                testsupport::waitUntil([&] { return !accepted.isEmpty(); }, testsupport::machineTime(3000)));
            EXPECT_EQ(accepted, QStringList{"4821"});
        } else {
            // Gives a wrong acceptance time to show up before the list is checked empty.
            testsupport::spin(150);
            EXPECT_TRUE(accepted.isEmpty());
            // The popup stays open with the typed code for another try.
            EXPECT_TRUE(plat::PopupPresenter::isPresented(popup));
            EXPECT_EQ(popup->codeTextField()->text(), "4821");
        }
    }
}

// The reply comes 300 ms after the request, and the popup is dismissed in between. Then 600 ms of
// spinning outlasts the reply. By then the QPointer is null, so the dismissed popup was deleted,
// and the block was never called.
TEST_F(CodeFixture, AnswerAfterThePopupClosedDoesNothing) {
    ScriptedAnswer slow = ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}});
    slow.delayMs = 300;
    server.answer("center/checkNoteMsg", slow);
    popup->codeTextField()->setText("4821");
    detailtest::tap(popup->nextButton());
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(3000)));
    // A tap outside closes it before the answer.
    plat::PopupPresenter::dismiss(popup);
    testsupport::spin(600);
    EXPECT_TRUE(popup.isNull());
    EXPECT_TRUE(accepted.isEmpty());
}

} // namespace
