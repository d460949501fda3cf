// Tessaly tests — the grab result page: its two forms, the timed return and leaving it earlier.
#include "orders/TaskResultViewController.h"

#include "DetailTestHelpers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Short enough for the timed return to land within a test's wait. The delay is set on the class,
// not on a page, so SetUp installs it for every page and TearDown puts the default back for later
// tests.
constexpr double kShortDelay = 0.2;

struct ResultFixture : ::testing::Test {
    detailtest::Stack stack;
    // Sits between root and the result page, so a test can tell a pop to root (one controller
    // left) from a page popping only itself (two left).
    plat::ViewController* middle = nullptr;

    void SetUp() override {
        TaskResultViewController::setReturnDelay(kShortDelay);
        middle = new plat::ViewController;
        stack.push(middle);
    }
    void TearDown() override {
        TaskResultViewController::setReturnDelay(TaskResultViewController::kDefaultReturnDelay);
    }

    // Pushed on top of root and middle, so the stack holds three controllers before any return
    // happens.
    TaskResultViewController* pushResult(bool success) {
        auto* page = new TaskResultViewController;
        page->setSuccess(success);
        stack.push(page);
        return page;
    }
};

TEST_F(ResultFixture, Forms) {
    struct Case {
        bool success;
        QString title, content, button;
    };
    const QList<Case> cases = {
        {false, "很遗憾，抢单失败！",
         "手慢了吧，该单已被其他师傅抢走，请重新选择订单！\n\n如果5秒后不能自动返回，请点击我要接单。",
         "我要接单"},
        {true, "恭喜您，接单已成功~", "5秒后将自动跳转至提货页面。\n或者可以查看订单详情。", "我要提货"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.success);
        // Built without a stack; calling view() loads it so the labels and the button exist to be
        // checked.
        TaskResultViewController page;
        page.setSuccess(c.success);
        page.view();
        EXPECT_EQ(page.title(), "订单");
        EXPECT_EQ(page.titleLabel()->text(), c.title);
        EXPECT_EQ(page.contentLabel()->text(), c.content);
        EXPECT_EQ(page.button()->title(), c.button);
    }
}

TEST_F(ResultFixture, FailureReturnsToTheRootOnItsOwn) {
    pushResult(false);
    // Root, middle and the result page.
    EXPECT_EQ(stack.nav->viewControllers().size(), 3);
    EXPECT_TRUE(testsupport::waitUntil([&] { return stack.nav->viewControllers().size() == 1; },
                                       testsupport::machineTime(3000)));
    EXPECT_EQ(stack.nav->topViewController(), stack.root);
}

TEST_F(ResultFixture, TapReturnsAtOnceAndOnlyOnce) {
    TaskResultViewController* page = pushResult(false);
    ASSERT_TRUE(page->isReturnPending());
    detailtest::tap(page->button());
    // The tap pops straight to root without waiting out the delay.
    EXPECT_EQ(stack.nav->viewControllers().size(), 1);
    // The root's next screen must not be taken away by a late timer.
    auto* next = new plat::ViewController;
    stack.push(next);
    // Waits past the delay plus a margin, long enough for any timer still running to fire and pop
    // the new screen.
    testsupport::spin(int(kShortDelay * 1000) + 200);
    EXPECT_EQ(stack.nav->topViewController(), next);
}

TEST_F(ResultFixture, SuccessPopsOnlyItself) {
    pushResult(true);
    EXPECT_TRUE(testsupport::waitUntil([&] { return stack.nav->viewControllers().size() == 2; },
                                       testsupport::machineTime(3000)));
    EXPECT_EQ(stack.nav->topViewController(), middle);
    // A second wait past the delay shows that nothing pops the middle page after the result page
    // has removed itself.
    testsupport::spin(int(kShortDelay * 1000) + 100);
    EXPECT_EQ(stack.nav->topViewController(), middle);
}

TEST_F(ResultFixture, LeavingEarlierCancelsTheReturn) {
    // A QPointer, because backAction pops the page and the stack may delete it.
    QPointer<TaskResultViewController> page = pushResult(false);
    page->backAction();
    // Leaving pops only the result page, not to root. The checks after the wait show the pending
    // return never fires.
    EXPECT_EQ(stack.nav->topViewController(), middle);
    testsupport::spin(int(kShortDelay * 1000) + 200);
    EXPECT_EQ(stack.nav->topViewController(), middle);
    EXPECT_EQ(stack.nav->viewControllers().size(), 2);
}

} // namespace
