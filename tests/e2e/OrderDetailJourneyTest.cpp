// Tessaly tests — a worker's road through one order against the sandbox, only through the window: the home
// page's "可接单" tile, the order hall, the detail, grab, then the "我的" tab's shortcut for orders awaiting
// pick-up, the order's row, pick-up, the customer's code (wrong, then right) and the proof-photo step.
#include "Journey.h"

#include "account/HomeMyCells.h"
#include "account/HomeMyViewController.h"
#include "orders/CancelOrderTipView.h"
#include "orders/HomeCell.h"
#include "orders/HomeTaskViewController.h"
#include "orders/HomeViewController.h"
#include "orders/MyTaskFilterViewController.h"
#include "orders/OrderInputCodeView.h"
#include "orders/TaskDetailViewController.h"
#include "orders/UpLoadImageViewController.h"
#include "platform/foundation/Tags.h"
#include "platform/widgets/GridView.h"

#include <gtest/gtest.h>

namespace {

using testsupport::waitUntil;

class OrderDetailJourney : public ::testing::Test {
protected:
    void SetUp() override { frameprobes::freshRun(); }
    void TearDown() override {
        delegate.reset();
        frameprobes::freshRun();
    }
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(OrderDetailJourney, GrabFindTheOrderUnderMyOrdersPickUpAndCompleteWithTheCustomersCode) {
    testsupport::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    FirstLaunchViewController* first = journey::startAndLogIn(delegate, "demo", "123456");
    ASSERT_NE(first, nullptr);
    plat::TabBarController* tabs = first->tabbarVc();

    // Home: the "可接单" tile leads to the order hall.
    auto* home = frameprobes::presentedRoot<HomeViewController>(tabs->viewControllers().value(0));
    ASSERT_NE(home, nullptr);
    HomeCell* tiles = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            return home->hMessage() &&
                   (tiles = dynamic_cast<HomeCell*>(home->tbView()->cellForRowAtIndexPath({0, 3}))) !=
                       nullptr;
        },
        testsupport::machineTime(8000)));
    home->tbView()->scrollToRowAtIndexPath({0, 3}, plat::TableView::ScrollPosition::Top);
    testsupport::spin(0);
    plat::GridView* grid = tiles->findChild<plat::GridView*>();
    ASSERT_NE(grid, nullptr);
    plat::GridViewCell* tile = grid->cellForItemAtIndexPath(plat::IndexPath::forItem(0, 0));
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(grid, Qt::LeftButton, {}, tile->mapTo(grid, tile->rect().center()));
    ASSERT_EQ(tabs->selectedIndex(), 1);
    auto* hallNav = qobject_cast<plat::NavigationController*>(tabs->selectedViewController());
    auto* hall = journey::waitForTop<HomeTaskViewController>(hallNav);
    ASSERT_NE(hall, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !hall->taskList().isEmpty(); }, testsupport::machineTime(8000)));

    // An order within the worker's skill (delivery, installation or both).
    int rowIndex = -1;
    for (int i = 0; i < hall->taskList().size() && rowIndex < 0; ++i)
        if (hall->taskList().at(i).type <= 2)
            rowIndex = i;
    ASSERT_GE(rowIndex, 0);
    const Order offered = hall->taskList().at(rowIndex);
    journey::tapRow(hall->tableView(), plat::IndexPath::forRow(rowIndex, 0));
    auto* detail = journey::waitForTop<TaskDetailViewController>(hallNav);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->orderId(), offered.idStr);
    ASSERT_TRUE(waitUntil([&] { return detail->order().has_value(); }, testsupport::machineTime(8000)));
    EXPECT_EQ(detail->currentBarView(), detail->orderView());
    EXPECT_TRUE(detail->hideProcess());

    // Grab: the detail closes and the hall shows again.
    frameprobes::tap(detail->acceptOrderButton());
    EXPECT_TRUE(journey::toastShown("抢单成功"));
    ASSERT_TRUE(
        waitUntil([&] { return hallNav->topViewController() == hall; }, testsupport::machineTime(5000)));
    const QString code = journey::customerCode(sandbox, offered.idStr);
    ASSERT_EQ(code.size(), 4);

    // "我的": the shortcut for orders awaiting pick-up lists the grabbed order.
    plat::NavigationController* myNav = journey::tapTab(first, 2);
    ASSERT_NE(myNav, nullptr);
    auto* my = journey::waitForTop<HomeMyViewController>(myNav);
    ASSERT_NE(my, nullptr);
    HomeMyTaskTableViewCell* shortcuts = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (shortcuts = dynamic_cast<HomeMyTaskTableViewCell*>(
                        my->layoutTableView()->cellForRowAtIndexPath({0, 0}))) != nullptr;
        },
        testsupport::machineTime(5000)));
    frameprobes::tap(plat::viewWithTag(shortcuts, 100));
    auto* list = journey::waitForTop<MyTaskFilterViewController>(myNav);
    ASSERT_NE(list, nullptr);
    int section = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (int i = 0; i < list->taskList().size(); ++i)
                if (list->taskList().at(i).idStr == offered.idStr)
                    section = i;
            return section >= 0;
        },
        testsupport::machineTime(8000)));
    journey::tapRow(list->layoutTableView(), plat::IndexPath::forRow(0, section));
    detail = journey::waitForTop<TaskDetailViewController>(myNav);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->orderId(), offered.idStr);
    ASSERT_TRUE(waitUntil([&] { return detail->currentBarView() == detail->backOrderView(); },
                          testsupport::machineTime(8000)));
    EXPECT_FALSE(detail->hideProcess()) << "the worker's own order shows the contacts";

    // Pick-up confirmed: the detail shows the order awaiting completion.
    frameprobes::tap(detail->deliveryButton());
    auto* tip = journey::waitForPopup<CancelOrderTipView>();
    ASSERT_NE(tip, nullptr);
    frameprobes::tap(tip->backButton());
    EXPECT_TRUE(journey::toastShown("更新成功"));
    ASSERT_TRUE(waitUntil([&] { return detail->currentBarView() == detail->completeInstallView(); },
                          testsupport::machineTime(8000)));
    EXPECT_EQ(detail->oState(), 1u);

    // The customer's code: a wrong one first, then the right one.
    frameprobes::tap(detail->completeInstallButton());
    auto* popup = journey::waitForPopup<OrderInputCodeView>();
    ASSERT_NE(popup, nullptr);
    journey::type(popup->codeTextField(), code == "1234" ? "4321" : "1234");
    frameprobes::tap(popup->nextButton());
    EXPECT_TRUE(journey::toastShown("验证码错误"));
    EXPECT_TRUE(plat::PopupPresenter::isPresented(popup));
    journey::type(popup->codeTextField(), code);
    frameprobes::tap(popup->nextButton());

    // The proof-photo step opens for this order.
    auto* photos = journey::waitForTop<UpLoadImageViewController>(myNav, testsupport::machineTime(8000));
    ASSERT_NE(photos, nullptr);
    EXPECT_EQ(photos->order().idStr, offered.idStr);

    // Back to the list: the order has left the orders awaiting pick-up.
    myNav->popToViewController(list, false);
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Order& o : list->taskList())
                if (o.idStr == offered.idStr)
                    return false;
            return true;
        },
        testsupport::machineTime(8000)));
}

} // namespace
