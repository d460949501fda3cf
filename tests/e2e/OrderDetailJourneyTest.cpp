// Tessaly tests — a worker's road through one order against the sandbox: from the home page through the
// order hall into the detail, grab, the detail again, pick-up, the customer's code (wrong, then right)
// and the proof photos.
#include "orders/CancelOrderTipView.h"
#include "orders/HomeTaskViewController.h"
#include "orders/HomeViewController.h"
#include "orders/OrderInputCodeView.h"
#include "orders/TaskDetailViewController.h"
#include "orders/UpLoadImageViewController.h"

#include "../orders/DetailTestHelpers.h"
#include "account/UserLoginViewController.h"
#include "app/TabBarViewController.h"
#include "core/model/QXUser.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/TextField.h"
#include "support/SandboxProcess.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The code the sandbox sent to the customer of an order, as its log shows it.
QString customerCode(testsupport::SandboxProcess& sandbox, const QString& orderId) {
    const QRegularExpression line(QStringLiteral("order %1: completion code (\\d+)").arg(orderId));
    QString code;
    testsupport::waitUntil(
        [&] {
            const auto match = line.match(QString::fromUtf8(sandbox.log()));
            if (match.hasMatch())
                code = match.captured(1);
            return !code.isEmpty();
        },
        3000);
    return code;
}

TEST(OrderDetailJourney, GrabPickUpAndCompleteWithTheCustomersCode) {
    testsupport::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    QXUser::resetSharedUser();
    plat::Application::resetKeyWindow();
    // No stored login: the first start of the application on this device.
    plat::UserDefaults::standard().remove(kUserNameDefaultsKey);
    plat::UserDefaults::standard().remove(kUserPwdDefaultsKey);

    // The application's frame: the home page's first appearance asks for a login.
    auto* tabs = new TabBarViewController;
    plat::Window* window = plat::Application::keyWindow();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    UserLoginViewController* login = nullptr;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return (login = qobject_cast<UserLoginViewController*>(window->topViewController())) != nullptr;
        },
        5000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return login->uidField() && login->pwdField(); }));
    login->uidField()->setText("demo");
    login->pwdField()->setText("123456");
    login->loginAction();
    ASSERT_TRUE(testsupport::waitUntil([] { return !QXUser::sharedUser().uid.isEmpty(); }, 5000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return tabs->presentedViewController() == nullptr; }, 5000));

    // Home: the "可接单" tile leads to the order hall.
    auto* homeNav = qobject_cast<plat::NavigationController*>(tabs->viewControllers().value(0));
    ASSERT_TRUE(homeNav);
    auto* home = qobject_cast<HomeViewController*>(homeNav->viewControllers().value(0));
    ASSERT_TRUE(home);
    home->homeIconAction(0);
    ASSERT_EQ(tabs->selectedIndex(), 1);
    auto* hallNav = qobject_cast<plat::NavigationController*>(tabs->selectedViewController());
    ASSERT_TRUE(hallNav);
    auto* hall = qobject_cast<HomeTaskViewController*>(hallNav->viewControllers().value(0));
    ASSERT_TRUE(hall);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !hall->taskList().isEmpty(); }, 5000));
    testsupport::spin(50);
    // An order within the worker's skill (delivery, installation or both) among the rows in view.
    int rowIndex = -1;
    for (int i = 0; i < hall->taskList().size() && rowIndex < 0; ++i)
        if (hall->taskList().at(i).type <= 2 && hall->tableView()->cellForRowAtIndexPath({0, i}))
            rowIndex = i;
    ASSERT_GE(rowIndex, 0);
    const Order offered = hall->taskList().at(rowIndex);

    // Into the detail, as a tap on the row does.
    plat::TableViewCell* row = hall->tableView()->cellForRowAtIndexPath({0, rowIndex});
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->rect().center());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return qobject_cast<TaskDetailViewController*>(hallNav->topViewController()); }, 3000));
    auto* detail = qobject_cast<TaskDetailViewController*>(hallNav->topViewController());
    EXPECT_EQ(detail->orderId(), offered.idStr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return detail->order().has_value(); }, 5000));
    EXPECT_EQ(detail->currentBarView(), detail->orderView());
    EXPECT_TRUE(detail->hideProcess());

    // Grab: the detail closes and the hall shows again.
    detailtest::tap(detail->acceptOrderButton());
    EXPECT_TRUE(detailtest::waitForToast("抢单成功"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return hallNav->topViewController() == hall; }, 3000));
    const QString code = customerCode(sandbox, offered.idStr);
    ASSERT_EQ(code.size(), 4);

    // The detail again, as the worker's order lists open it: now awaiting pick-up, contacts shown.
    detail = new TaskDetailViewController;
    detail->setOrderId(offered.idStr);
    detail->setOState(0);
    hallNav->pushViewController(detail, false);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return detail->currentBarView() == detail->backOrderView(); }, 5000));
    EXPECT_FALSE(detail->hideProcess());

    // Pick-up confirmed: the detail shows the order awaiting completion.
    detailtest::tap(detail->deliveryButton());
    CancelOrderTipView* tip = detailtest::waitForPopup<CancelOrderTipView>();
    ASSERT_TRUE(tip);
    detailtest::tap(tip->backButton());
    EXPECT_TRUE(detailtest::waitForToast("更新成功"));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return detail->currentBarView() == detail->completeInstallView(); }, 5000));
    EXPECT_EQ(detail->oState(), 1u);

    // The customer's code: a wrong one first, then the right one.
    detailtest::tap(detail->completeInstallButton());
    OrderInputCodeView* popup = detailtest::waitForPopup<OrderInputCodeView>();
    ASSERT_TRUE(popup);
    const QString wrong = code == "1234" ? "4321" : "1234";
    popup->codeTextField()->setFocus();
    QTest::keyClicks(popup->codeTextField(), wrong);
    detailtest::tap(popup->nextButton());
    EXPECT_TRUE(detailtest::waitForToast("验证码错误"));
    EXPECT_TRUE(plat::PopupPresenter::isPresented(popup));
    popup->codeTextField()->clear();
    QTest::keyClicks(popup->codeTextField(), code);
    detailtest::tap(popup->nextButton());

    // The proof-photo step opens for this order.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return qobject_cast<UpLoadImageViewController*>(hallNav->topViewController()); }, 5000));
    auto* photos = qobject_cast<UpLoadImageViewController*>(hallNav->topViewController());
    EXPECT_EQ(photos->order().idStr, offered.idStr);
    EXPECT_FALSE(
        plat::Application::keyWindow()->findChild<OrderInputCodeView*>() &&
        plat::PopupPresenter::isPresented(plat::Application::keyWindow()->findChild<OrderInputCodeView*>()));
    QXUser::resetSharedUser();
    plat::Application::resetKeyWindow();
}

} // namespace
