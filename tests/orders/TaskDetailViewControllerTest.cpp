// Tessaly tests — the order detail screen: the bar of every state, masking, sections, grab, pick-up,
// cancel, the customer-code step, failed loads and leaving.
#include "orders/TaskDetailViewController.h"

#include "DetailTestHelpers.h"
#include "account/UserLoginViewController.h"
#include "core/model/QXUser.h"
#include "orders/CancelOrderTipView.h"
#include "orders/GoodsTableCell.h"
#include "orders/OrderInputCodeView.h"
#include "orders/TaskDetailCell.h"
#include "orders/TaskHeaderCell.h"
#include "orders/TaskImageDetailViewController.h"
#include "orders/TaskResultViewController.h"
#include "orders/UpLoadImageViewController.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/ImageView.h"
#include "support/ScriptedServer.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;

const QString kGrabUnknown = QStringLiteral("抢单结果未知，订单可能已抢到，请到“我的”待提货订单中查看");

ScriptedAnswer resultAnswer(int result) {
    return ScriptedAnswer::json({{"code", 0}, {"RESULT", result}});
}

struct DetailFixture : ::testing::Test {
    ScriptedServer server;
    detailtest::Stack stack;

    void SetUp() override {
        server.useAsApiBase();
        QXUser::resetSharedUser();
        QXUser::sharedUser().uid = "1001";
    }
    void TearDown() override { QXUser::resetSharedUser(); }

    // Pushes a detail for order 2001 opened as the hall opens it, and waits for its load.
    TaskDetailViewController* openDetail(int loadedState, int type = 0, bool waitLoaded = true) {
        // The load answer is scripted before the push because pushing starts the load; the state
        // set here is the provisional one, and the loaded answer's state then decides the bar, as
        // LoadedStateDecidesBarAndMasking checks.
        server.answerJson("center/orderDetails", detailtest::detailAnswer("2001", loadedState, type));
        auto* detail = new TaskDetailViewController;
        detail->setOrderId("2001");
        detail->setOState(Order::kStateProvisional);
        stack.push(detail);
        if (waitLoaded) {
            // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
            // returning void; a failed load is reported, and the detail is still returned to the
            // caller.
            EXPECT_TRUE(testsupport::waitUntil([detail] { return detail->order().has_value(); }));
        }
        // Runs the event loop briefly before returning, so callers that look up cells or bars
        // right after the load find them in place.
        testsupport::spin(20);
        return detail;
    }
};

// Each loaded state maps to the bar that is placed and to whether customer data is masked. States
// -2 and 6 get orderView and masking, 0 and 7 get backOrderView, and 1 gets completeInstallView.
// Every other state, known or not, places no bar and leaves the bottom container at height 0.
TEST_F(DetailFixture, LoadedStateDecidesBarAndMasking) {
    struct Case {
        const char* name;
        int state;
        const char* bar; // object name of the placed bar, or nullptr
        bool masked;
    };
    const QList<Case> cases = {
        {"provisional", -2, "orderView", true},
        {"open", 6, "orderView", true},
        {"awaiting pick-up", 0, "backOrderView", false},
        {"awaiting pick-up (7)", 7, "backOrderView", false},
        {"awaiting completion", 1, "completeInstallView", false},
        {"in review", 2, nullptr, false},
        {"to be rated", 3, nullptr, false},
        {"done", 4, nullptr, false},
        {"cancelled", 5, nullptr, false},
        {"all-states", -1, nullptr, false},
        {"unknown", 99, nullptr, false},
    };
    // Each case pushes a fresh detail onto the same stack and pops back to the root at the end, so
    // every case starts from the root alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskDetailViewController* detail = openDetail(c.state);
        ASSERT_TRUE(detail->order());
        QWidget* bar = detail->currentBarView();
        if (c.bar) {
            ASSERT_TRUE(bar);
            EXPECT_EQ(bar->objectName(), c.bar);
            // A placed bar sizes the bottom container to exactly kBarHeight; with no bar the
            // container collapses to 0.
            EXPECT_EQ(detail->bottomContainerHeight(), TaskDetailViewController::kBarHeight);
        } else {
            EXPECT_FALSE(bar);
            EXPECT_EQ(detail->bottomContainerHeight(), 0);
        }
        EXPECT_EQ(detail->hideProcess(), c.masked);
        // The customer cell sits at section 2, row 0, with the name as value 0 and the phone as
        // value 1. Masking keeps the name's first character, and the phone's first three and last
        // three digits: "13912345678" becomes "139***678".
        auto* customer = qobject_cast<TaskDetailCell*>(detail->tbView()->cellForRowAtIndexPath({2, 0}));
        ASSERT_TRUE(customer);
        EXPECT_EQ(customer->value(0)->text(), c.masked ? "张**" : "张三丰");
        EXPECT_EQ(customer->value(1)->text(), c.masked ? "139***678" : "13912345678");
        // The price is outside the masking and reads the same in every state.
        EXPECT_EQ(detail->priceLabel()->text(), "128.50元");
        stack.nav->popToRootViewController(false);
        testsupport::spin(10);
    }
}

// Order types 1, 3 and 4 give three sections; types 0 and 2, and the unlisted type 9, give four.
// The controller's sectionCount and the table's own section count must agree.
TEST_F(DetailFixture, SectionsByOrderType) {
    const QList<QPair<int, int>> cases = {{0, 4}, {1, 3}, {2, 4}, {3, 3}, {4, 3}, {9, 4}};
    for (const auto& [type, sections] : cases) {
        SCOPED_TRACE(type);
        TaskDetailViewController* detail = openDetail(6, type);
        EXPECT_EQ(detail->sectionCount(), sections);
        EXPECT_EQ(detail->tbView()->numberOfSections(), sections);
        stack.nav->popToRootViewController(false);
        testsupport::spin(10);
    }
}

// Each grab answer ends one of three ways: the detail stays with its grab bar, pops back to the
// root, or pushes a TaskResultViewController. The envelope code, the RESULT value and the answer's
// shape each lead to a different toast.
TEST_F(DetailFixture, GrabOutcomes) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        QString toast;
        // Stays keeps the detail on top, Pops returns to the root, and Result expects a failed
        // result screen.
        enum { Stays, Pops, Result } then;
    };
    const QList<Case> cases = {
        {"no answer", ScriptedAnswer::dropped(), "抢单失败", Case::Stays},
        {"envelope refusal", ScriptedAnswer::json({{"code", 1}}), "抢单失败", Case::Stays},
        {"grabbed", resultAnswer(0), "抢单成功", Case::Pops},
        {"too late", resultAnswer(1), QString(), Case::Result},
        {"taken", resultAnswer(2), "订单已被抢", Case::Pops},
        {"not verified", resultAnswer(3), "个人信息认证还未通过不能进行抢单", Case::Stays},
        {"expired", resultAnswer(4), "订单已失效", Case::Stays},
        {"closed", resultAnswer(5), "师傅账号已关闭不能进行订单操作", Case::Stays},
        {"skill", resultAnswer(6), "师傅技能和订单类型不匹配", Case::Stays},
        {"default team", resultAnswer(7), "默认团队不能抢单", Case::Stays},
        // A readable outcome outside the known ones shows nothing.
        {"8", resultAnswer(8), QString(), Case::Stays},
        {"9", resultAnswer(9), QString(), Case::Stays},
        {"-3", resultAnswer(-3), QString(), Case::Stays},
        // An outcome the client cannot read leaves the worker unsure whether the order is taken.
        {"no RESULT", ScriptedAnswer::json({{"code", 0}}), kGrabUnknown, Case::Stays},
        {"RESULT a list", ScriptedAnswer::json({{"code", 0}, {"RESULT", QJsonArray{0}}}), kGrabUnknown,
         Case::Stays},
        {"RESULT an object", ScriptedAnswer::json({{"code", 0}, {"RESULT", QJsonObject{{"value", 0}}}}),
         kGrabUnknown, Case::Stays},
        {"RESULT a text without digits", ScriptedAnswer::json({{"code", 0}, {"RESULT", "ok"}}), kGrabUnknown,
         Case::Stays},
        {"RESULT null", ScriptedAnswer::json({{"code", 0}, {"RESULT", QJsonValue::Null}}), kGrabUnknown,
         Case::Stays},
        {"empty answer", ScriptedAnswer::text("", "application/json"), "抢单失败", Case::Stays},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskDetailViewController* detail = openDetail(6);
        // Cleared after the load, so the Stays branch can require that no orderDetails request
        // follows the grab.
        server.clearRequests();
        detailtest::clearToasts();
        // Scripted after openDetail, so only the grab gets this answer, never the load.
        server.answer("center/grabOrder", c.answer);
        detailtest::tap(detail->acceptOrderButton());
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(3000), "center/grabOrder"));
        const testsupport::RecordedRequest sent = server.lastRequest("center/grabOrder");
        EXPECT_EQ(sent.queryValue("orderId"), "2001");
        EXPECT_EQ(sent.queryValue("workerId"), "1001");
        // Every grab sends the order, the fixture's worker 1001 and state "0".
        EXPECT_EQ(sent.queryValue("state"), "0");
        if (!c.toast.isEmpty()) {
            EXPECT_TRUE(detailtest::waitForToast(c.toast));
        }
        // A dropped or empty answer still leaves exactly one grab request, so the client never
        // retries on its own.
        EXPECT_EQ(server.requests("center/grabOrder").size(), 1)
            << "one grab per tap, whatever the network does";
        switch (c.then) {
        case Case::Pops:
            EXPECT_TRUE(testsupport::waitUntil([&] { return stack.nav->topViewController() == stack.root; }));
            break;
        case Case::Result: {
            ASSERT_TRUE(testsupport::waitUntil(
                [&] { return qobject_cast<TaskResultViewController*>(stack.nav->topViewController()); }));
            auto* result = qobject_cast<TaskResultViewController*>(stack.nav->topViewController());
            // "too late" (RESULT 1) shows its outcome on the result screen as a failure, and no
            // toast at all.
            EXPECT_FALSE(result->success());
            EXPECT_TRUE(detailtest::toastTexts().isEmpty());
            break;
        }
        case Case::Stays:
            // Waits 150 ms so any late pop or toast has time to appear before the screen and its
            // bar are checked.
            testsupport::spin(150);
            EXPECT_EQ(stack.nav->topViewController(), detail);
            EXPECT_EQ(detail->currentBarView(), detail->orderView());
            if (c.toast.isEmpty()) {
                EXPECT_TRUE(detailtest::toastTexts().isEmpty());
            }
            // The screen never loads again after a grab.
            EXPECT_TRUE(server.requests("center/orderDetails").isEmpty());
            break;
        }
        stack.nav->popToRootViewController(false);
        testsupport::spin(10);
    }
}

// An empty uid means no user is logged in. Grabbing then presents a navigation controller rooted
// at the login screen, and no grab request goes out, even after a further 100 ms.
TEST_F(DetailFixture, GrabWithoutLoginPresentsTheLoginInstead) {
    QXUser::sharedUser().uid = QString();
    TaskDetailViewController* detail = openDetail(6);
    detailtest::tap(detail->acceptOrderButton());
    ASSERT_TRUE(testsupport::waitUntil([&] { return stack.nav->presentedViewController() != nullptr; }));
    auto* nav = qobject_cast<plat::NavigationController*>(stack.nav->presentedViewController());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(qobject_cast<UserLoginViewController*>(nav->viewControllers().value(0)));
    testsupport::spin(100);
    EXPECT_TRUE(server.requests("center/grabOrder").isEmpty());
}

// A shared_ptr lets both handlers see one value: loads answer with state 0 until a pick-up stores
// 1. The reload after the pick-up then returns state 1, which moves the bar to
// completeInstallView.
TEST_F(DetailFixture, PickUpConfirmedShowsTheOrderAwaitingCompletion) {
    auto state = std::make_shared<std::atomic<int>>(0);
    server.handle("center/orderDetails", [state](const testsupport::RecordedRequest&) {
        return ScriptedAnswer::json(detailtest::detailAnswer("2001", state->load(), 0));
    });
    server.handle("center/updateCargoTime", [state](const testsupport::RecordedRequest&) {
        state->store(1);
        return ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}});
    });
    auto* detail = new TaskDetailViewController;
    detail->setOrderId("2001");
    // Opened with state 0 instead of the provisional state openDetail uses.
    detail->setOState(0);
    stack.push(detail);
    ASSERT_TRUE(testsupport::waitUntil([&] { return detail->currentBarView() == detail->backOrderView(); }));

    // Dismissing sends nothing.
    detailtest::tap(detail->deliveryButton());
    CancelOrderTipView* tip = detailtest::waitForPopup<CancelOrderTipView>();
    ASSERT_TRUE(tip);
    // The pick-up prompt's confirm button carries this title; CancelOutcomes requires the cancel
    // prompt's confirm button not to carry it.
    EXPECT_EQ(tip->backButton()->title(), "提货");
    // The QPointer turns null only when the popup is deleted, so dismissing must destroy the view,
    // not just hide it.
    QPointer<CancelOrderTipView> dismissed(tip);
    detailtest::tap(tip->cancelButton());
    // Hidden and gone.
    EXPECT_TRUE(testsupport::waitUntil([&] { return dismissed.isNull(); }));
    EXPECT_TRUE(server.requests("center/updateCargoTime").isEmpty());

    detailtest::tap(detail->deliveryButton());
    tip = detailtest::waitForPopup<CancelOrderTipView>();
    ASSERT_TRUE(tip);
    detailtest::tap(tip->backButton());
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(3000), "center/updateCargoTime"));
    EXPECT_EQ(server.lastRequest("center/updateCargoTime").queryValue("workerId"), "1001");
    EXPECT_EQ(server.lastRequest("center/updateCargoTime").queryValue("orderId"), "2001");
    EXPECT_TRUE(detailtest::waitForToast("更新成功"));
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return detail->currentBarView() == detail->completeInstallView(); }));
    // After the reload the controller's own state reads 1, awaiting completion.
    EXPECT_EQ(detail->oState(), 1u);
}

// Each failed or refused pick-up sends exactly one request, starts no reload, and keeps the
// pick-up bar. The "refused" case checks no toast at all.
TEST_F(DetailFixture, PickUpOtherOutcomes) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        QString toast;
    };
    const QList<Case> cases = {
        {"no answer", ScriptedAnswer::dropped(), "更新失败"},
        {"closed", resultAnswer(5), "师傅账号已关闭不能进行订单操作"},
        {"refused", resultAnswer(1), QString()},
        {"RESULT a list", ScriptedAnswer::json({{"code", 0}, {"RESULT", QJsonArray{0}}}), "更新失败"},
        {"RESULT a text without digits", ScriptedAnswer::json({{"code", 0}, {"RESULT", "ok"}}), "更新失败"},
        {"RESULT null", ScriptedAnswer::json({{"code", 0}, {"RESULT", QJsonValue::Null}}), "更新失败"},
        {"empty answer", ScriptedAnswer::text("", "application/json"), "更新失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskDetailViewController* detail = openDetail(0);
        server.answer("center/updateCargoTime", c.answer);
        server.clearRequests();
        detailtest::clearToasts();
        detailtest::tap(detail->deliveryButton());
        CancelOrderTipView* tip = detailtest::waitForPopup<CancelOrderTipView>();
        ASSERT_TRUE(tip);
        detailtest::tap(tip->backButton());
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(3000), "center/updateCargoTime"));
        if (!c.toast.isEmpty()) {
            EXPECT_TRUE(detailtest::waitForToast(c.toast));
        }
        testsupport::spin(150);
        // The wait of 150 ms above covers any retry, and still only one pick-up request is
        // allowed.
        EXPECT_EQ(server.requests("center/updateCargoTime").size(), 1);
        // No reload: the same order and bar.
        EXPECT_TRUE(server.requests("center/orderDetails").isEmpty());
        EXPECT_EQ(detail->currentBarView(), detail->backOrderView());
        stack.nav->popToRootViewController(false);
        testsupport::spin(10);
    }
}

// Cancelling opens from state 7 through backOrderButton. Only RESULT 0 pops back to the root.
// RESULT 3 and any RESULT that cannot be read share one toast, and every case sends exactly one
// request.
TEST_F(DetailFixture, CancelOutcomes) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        QString toast;
        bool pops;
    };
    const QList<Case> cases = {
        {"no answer", ScriptedAnswer::dropped(), "取消失败", false},
        {"cancelled", resultAnswer(0), "取消成功", true},
        {"refused", resultAnswer(1), "取消失败", false},
        {"picked up", resultAnswer(2), "订单已提货，不能取消", false},
        {"other", resultAnswer(3), "未知原因", false},
        {"no RESULT", ScriptedAnswer::json({{"code", 0}}), "未知原因", false},
        {"RESULT a text without digits", ScriptedAnswer::json({{"code", 0}, {"RESULT", "ok"}}), "未知原因",
         false},
        {"RESULT a list", ScriptedAnswer::json({{"code", 0}, {"RESULT", QJsonArray{0}}}), "未知原因", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskDetailViewController* detail = openDetail(7);
        server.answer("center/cancelOrder", c.answer);
        server.clearRequests();
        detailtest::clearToasts();
        detailtest::tap(detail->backOrderButton());
        CancelOrderTipView* tip = detailtest::waitForPopup<CancelOrderTipView>();
        ASSERT_TRUE(tip);
        // One CancelOrderTipView class serves both pick-up and cancel; here its confirm title must
        // differ from the pick-up title.
        EXPECT_NE(tip->backButton()->title(), "提货");
        detailtest::tap(tip->backButton());
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(3000), "center/cancelOrder"));
        EXPECT_EQ(server.lastRequest("center/cancelOrder").queryValue("workerId"), "1001");
        EXPECT_TRUE(detailtest::waitForToast(c.toast));
        EXPECT_EQ(server.requests("center/cancelOrder").size(), 1);
        if (c.pops) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return stack.nav->topViewController() == stack.root; }));
        } else {
            EXPECT_EQ(stack.nav->topViewController(), detail);
        }
        stack.nav->popToRootViewController(false);
        testsupport::spin(10);
    }
}

// Each answer counts as a failed load: no answer, RESULT without ORDER, a nonzero code, ORDER that
// is not an object, a code that is not a number, an empty body, or a top-level array. Every one
// toasts the load failure, leaves no order, no bar and no sections, and offers a reload button.
TEST_F(DetailFixture, FailedLoadShowsNoDataWithReloadAndNoBar) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
    };
    const QList<Case> cases = {
        {"no answer", ScriptedAnswer::dropped()},
        {"no ORDER", resultAnswer(1)},
        {"envelope refusal", ScriptedAnswer::json({{"code", 2}})},
        {"ORDER a list",
         ScriptedAnswer::json({{"code", 0}, {"ORDER", QJsonArray{QJsonObject{{"ID", "2001"}}}}})},
        {"ORDER a text", ScriptedAnswer::json({{"code", 0}, {"ORDER", "2001"}})},
        {"code a list",
         ScriptedAnswer::json({{"code", QJsonArray{0}}, {"ORDER", QJsonObject{{"ID", "2001"}}}})},
        {"empty answer", ScriptedAnswer::text("", "application/json")},
        {"a list", ScriptedAnswer::text(R"([{"ORDER":{"ID":"2001"}}])", "application/json")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted before the push, since pushing starts the load.
        server.answer("center/orderDetails", c.answer);
        server.clearRequests();
        auto* detail = new TaskDetailViewController;
        detail->setOrderId("2001");
        detail->setOState(Order::kStateProvisional);
        stack.push(detail);
        ASSERT_TRUE(detailtest::waitForToast("加载失败"));
        EXPECT_FALSE(detail->order());
        EXPECT_FALSE(detail->currentBarView());
        EXPECT_EQ(detail->bottomContainerHeight(), 0);
        EXPECT_EQ(detail->tbView()->numberOfSections(), 0);
        plat::Button* reload = nullptr;
        // The reload button is found by its title among all the view's descendant buttons; the
        // last match is kept.
        for (plat::Button* b : detail->view()->findChildren<plat::Button*>())
            if (b->title() == "没有数据，点击重新加载")
                reload = b;
        ASSERT_TRUE(reload);

        // The reload brings the order and its bar.
        server.answerJson("center/orderDetails", detailtest::detailAnswer("2001", 6, 0));
        detailtest::tap(reload);
        ASSERT_TRUE(testsupport::waitUntil([&] { return detail->order().has_value(); }));
        EXPECT_EQ(detail->currentBarView(), detail->orderView());
        EXPECT_EQ(detail->sectionCount(), 4);
        // Only a visible button with the reload title counts; a hidden one left in the tree is
        // allowed.
        bool noDataGone = true;
        for (plat::Button* b : detail->view()->findChildren<plat::Button*>())
            if (b->title() == "没有数据，点击重新加载" && b->isVisible())
                noDataGone = false;
        EXPECT_TRUE(noDataGone);
        stack.nav->popToRootViewController(false);
        // Toasts are cleared so the next case's load-failed toast is its own.
        detailtest::clearToasts();
    }
}

// The handler accepts only the code 4821 (RESULT 0) and answers RESULT 1 to anything else. A wrong
// code toasts an error and keeps both the popup and the detail. The right code pushes the upload
// screen for order 2001 and deletes the popup.
TEST_F(DetailFixture, CustomerCodeLeadsToTheProofPhotos) {
    TaskDetailViewController* detail = openDetail(1);
    ASSERT_EQ(detail->currentBarView(), detail->completeInstallView());
    server.handle("center/checkNoteMsg", [](const testsupport::RecordedRequest& r) {
        return ScriptedAnswer::json({{"code", 0}, {"RESULT", r.queryValue("noteMsg") == "4821" ? 0 : 1}});
    });
    detailtest::tap(detail->completeInstallButton());
    OrderInputCodeView* popup = detailtest::waitForPopup<OrderInputCodeView>();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->oId(), "2001");
    // The cursor waits in the field: typing straight away fills it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return popup->codeTextField()->hasFocus(); }));
    // Keys go to whichever widget holds focus, so the field filling up proves the cursor is there.
    QTest::keyClicks(QApplication::focusWidget(), "1111");
    EXPECT_EQ(popup->codeTextField()->text(), "1111");
    detailtest::tap(popup->nextButton());
    EXPECT_TRUE(detailtest::waitForToast("验证码错误"));
    EXPECT_TRUE(plat::PopupPresenter::isPresented(popup));
    EXPECT_EQ(stack.nav->topViewController(), detail);

    QPointer<OrderInputCodeView> watched(popup);
    // The second try replaces the field's text rather than typing after "1111".
    popup->codeTextField()->setText("4821");
    detailtest::tap(popup->nextButton());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return qobject_cast<UpLoadImageViewController*>(stack.nav->topViewController()); }));
    EXPECT_EQ(qobject_cast<UpLoadImageViewController*>(stack.nav->topViewController())->order().idStr,
              "2001");
    EXPECT_TRUE(testsupport::waitUntil([&] { return watched.isNull(); }));
}

TEST_F(DetailFixture, TappingTheGoodsPictureOpensItFullScreen) {
    TaskDetailViewController* detail = openDetail(6);
    // The goods cell sits at section 1, row 0; its inner detail cell exists only after the short
    // spin below.
    auto* goods = qobject_cast<GoodsTableCell*>(detail->tbView()->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(goods);
    testsupport::spin(10);
    ASSERT_TRUE(goods->detailCell());
    QTest::mouseClick(goods->detailCell()->imgView(), Qt::LeftButton);
    // Checked without waiting: the image page must be on top as soon as the click returns.
    auto* page = qobject_cast<TaskImageDetailViewController*>(stack.nav->topViewController());
    ASSERT_TRUE(page);
    // The page shows the order's picture URL at a scale of exactly 1.0.
    EXPECT_EQ(page->imageUrl(), "http://127.0.0.1:1/sofa.jpg");
    EXPECT_EQ(page->totalScale(), 1.0);
}

// The header cell at section 0, row 0 counts down with a plat::Timer child. Leaving through
// backAction must delete that timer within two seconds of machine time.
TEST_F(DetailFixture, ClosingTheScreenStopsItsCountdown) {
    TaskDetailViewController* detail = openDetail(6);
    auto* header = qobject_cast<TaskHeaderCell*>(detail->tbView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(header);
    ASSERT_TRUE(header->isCounting());
    const QPointer<plat::Timer> timer = header->findChild<plat::Timer*>();
    ASSERT_TRUE(timer);
    detail->backAction();
    EXPECT_TRUE(testsupport::waitUntil([&] { return timer.isNull(); }, testsupport::machineTime(2000)));
}

// From a QR pick-up the stack is root, scan screen, then detail, and backAction skips the scan
// screen back to the root. A detail opened the usual way pops only itself, leaving the root alone.
TEST_F(DetailFixture, BackFromTheQrPickUpGoesToTheRoot) {
    auto* scan = new plat::ViewController;
    stack.push(scan);
    server.answerJson("center/orderDetails", detailtest::detailAnswer("2001", 1, 0));
    auto* detail = new TaskDetailViewController;
    detail->setOrderId("2001");
    detail->setOState(1);
    detail->setIsComeFromQRcode(true);
    stack.push(detail);
    // Left at once, without waiting for the load to finish.
    detail->backAction();
    EXPECT_EQ(stack.nav->topViewController(), stack.root);

    auto* plain = openDetail(1);
    plain->backAction();
    EXPECT_EQ(stack.nav->viewControllers().size(), 1);
    Q_UNUSED(plain);
}

// A grab success that arrives after the detail has left must not pop whatever now lies on top.
TEST_F(DetailFixture, LateAnswersTouchNoOtherScreen) {
    // Grabbed while the worker has already left: nothing happens to the screens now shown.
    TaskDetailViewController* detail = openDetail(6);
    ScriptedAnswer slow = resultAnswer(0);
    // A 300 ms delay lets the answer arrive after the pop; the spin of 600 ms below outlasts it.
    slow.delayMs = 300;
    server.answer("center/grabOrder", slow);
    detailtest::tap(detail->acceptOrderButton());
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(3000), "center/grabOrder"));
    stack.nav->popViewController(false);
    auto* other = new plat::ViewController;
    stack.push(other);
    testsupport::spin(600);
    EXPECT_EQ(stack.nav->topViewController(), other);
    // Root plus the other screen: the late success removed nothing.
    EXPECT_EQ(stack.nav->viewControllers().size(), 2);
    stack.nav->popToRootViewController(false);

    // Answered while another screen lies on top: only the detail leaves the stack.
    detail = openDetail(6);
    // Cleared so the wait below sees the new grab, not the one from the first scenario.
    server.clearRequests();
    detailtest::tap(detail->acceptOrderButton());
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(3000), "center/grabOrder"));
    auto* above = new plat::ViewController;
    stack.push(above);
    // The stack is root, detail, then above. The success removes only the detail, which leaves two
    // screens with root first and above on top.
    ASSERT_TRUE(testsupport::waitUntil([&] { return stack.nav->viewControllers().size() == 2; },
                                       testsupport::machineTime(2000)));
    EXPECT_EQ(stack.nav->topViewController(), above);
    EXPECT_EQ(stack.nav->viewControllers().first(), stack.root);
}

// A tap as a finger makes it: through the window, where a progress overlay may take it.
void fingerTap(QWidget* widget) {
    // Clicks the widget's centre in window coordinates through the window handle, so an overlay
    // covering the widget receives the click instead of the widget; spin(0) lets the click's
    // events run.
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
    testsupport::spin(0);
}

// True when any indeterminate progress overlay anywhere is currently up.
bool spinnerUp() {
    for (plat::ProgressOverlay* overlay : plat::ProgressOverlay::overlaysOn(nullptr))
        if (overlay->mode() == plat::ProgressOverlay::Indeterminate && overlay->isUp())
            return true;
    return false;
}

// The back button closes the screen during a stalled load, and the load's late answer then has no
// effect. During a grab the back button is held until the answer arrives, and works again once the
// spinner has gone.
TEST_F(DetailFixture, TheBackButtonLeavesALoadButNotAChangeOnItsWay) {
    struct Case {
        const char* name;
        bool load;        // the order's load is on its way, else a grab
        bool leaves;      // the back button closes the screen before the answer
        const char* late; // the toast the late answer would show if it were still handled
    };
    const QList<Case> cases = {
        {"stalled load", true, true, "加载失败"},
        {"grab on its way", false, false, "订单已失效"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detailtest::clearToasts();
        server.clearRequests();
        QPointer<TaskDetailViewController> detail;
        if (c.load) {
            // A status-500 body, delayed 1.5 s, whose handling would toast the load failure.
            ScriptedAnswer slow = ScriptedAnswer::text("{}", "application/json", 500);
            slow.delayMs = 1500;
            server.answer("center/orderDetails", slow);
            detail = new TaskDetailViewController;
            detail->setOrderId("2001");
            detail->setOState(Order::kStateProvisional);
            stack.push(detail);
        } else {
            detail = openDetail(6);
            ScriptedAnswer slow = resultAnswer(4);
            slow.delayMs = 1500;
            server.answer("center/grabOrder", slow);
            fingerTap(detail->acceptOrderButton());
        }
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(3000),
                                           c.load ? "center/orderDetails" : "center/grabOrder"));
        ASSERT_TRUE(spinnerUp());
        // The bar items are captured before any tap; the custom view of the last left item serves
        // as the back button.
        const auto items = detail->navigationItem()->leftBarButtonItems();
        ASSERT_FALSE(items.isEmpty());
        fingerTap(items.last()->customView());
        if (c.leaves) {
            EXPECT_EQ(stack.nav->topViewController(), stack.root) << "left before the answer";
            // The screen must be deleted and its overlay gone within 1000 ms, a limit not scaled
            // by machineTime.
            EXPECT_TRUE(testsupport::waitUntil([&] { return detail.isNull() && !spinnerUp(); }, 1000))
                << "the screen and its overlay are gone at once";
            // Waiting 2 s outlasts the 1.5 s delay, so the late answer has arrived by the time the
            // toasts are checked.
            testsupport::spin(2000);
            EXPECT_FALSE(detailtest::toastTexts().contains(c.late))
                << "the abandoned load's completion never ran";
        } else {
            EXPECT_EQ(stack.nav->topViewController(), detail.data()) << "a change keeps its screen";
            EXPECT_TRUE(detailtest::waitForToast(c.late, testsupport::machineTime(4000)));
            EXPECT_EQ(stack.nav->topViewController(), detail.data());
            // The tap waits until the spinner is down, since while up the overlay would take the
            // tap.
            ASSERT_TRUE(testsupport::waitUntil([] { return !spinnerUp(); }));
            fingerTap(items.last()->customView());
            EXPECT_EQ(stack.nav->topViewController(), stack.root) << "and lets it go once answered";
        }
        stack.nav->popToRootViewController(false);
        testsupport::spin(10);
    }
}

// A successful pick-up whose follow-up reload gets no answer keeps the order already loaded. The
// pick-up bar stays, the table keeps all its sections, and no no-data view or load-failed toast
// appears.
TEST_F(DetailFixture, APickUpWhoseRefreshFailsKeepsTheOrderAndItsBar) {
    TaskDetailViewController* detail = openDetail(0);
    ASSERT_EQ(detail->currentBarView(), detail->backOrderView());
    server.answer("center/updateCargoTime", resultAnswer(0));
    // Scripted so the reload after the pick-up gets no answer.
    server.answer("center/orderDetails", ScriptedAnswer::dropped());
    server.clearRequests();
    detailtest::clearToasts();
    detailtest::tap(detail->deliveryButton());
    CancelOrderTipView* tip = detailtest::waitForPopup<CancelOrderTipView>();
    ASSERT_TRUE(tip);
    detailtest::tap(tip->backButton());
    EXPECT_TRUE(detailtest::waitForToast("更新成功"));
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(3000), "center/orderDetails"));
    testsupport::spin(300);
    EXPECT_FALSE(detailtest::toastTexts().contains("加载失败"));
    ASSERT_TRUE(detail->order().has_value());
    EXPECT_EQ(detail->currentBarView(), detail->backOrderView());
    EXPECT_EQ(detail->tbView()->numberOfSections(), detail->sectionCount());
    EXPECT_GT(detail->sectionCount(), 0);
    EXPECT_EQ(detail->view()->findChild<QWidget*>("noDataView"), nullptr);
}

} // namespace
