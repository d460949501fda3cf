// Tessaly tests — the main road against tessaly-sandbox: login, the hall filtered to one county, the
// detail, grab, pick-up, the customer's code, three proof photos, "上传成功", and the order awaiting review;
// with the completion upload failing first ("上传失败，请重试", the photos stay).
#include "account/UserLoginViewController.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/QXHelper.h"
#include "orders/CancelOrderTipView.h"
#include "orders/HomeTaskViewController.h"
#include "orders/OrderInputCodeView.h"
#include "orders/TaskDetailViewController.h"
#include "orders/UpLoadImageViewController.h"
#include "orders/UploadImageCell.h"
#include "platform/media/ImagePicker.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/widgets/DropDownMenu.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/TableView.h"
#include "support/SandboxProcess.h"
#include "support/Wait.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <httplib.h>

using testsupport::waitUntil;

namespace {

bool toastShown(const QString& text) {
    for (auto* overlay : plat::ProgressOverlay::overlaysOn())
        if (overlay->mode() == plat::ProgressOverlay::Text && overlay->detailsText() == text)
            return true;
    return false;
}

// The code the sandbox's customer receives for an order (what its SMS would say).
QString customerCode(const QString& orderId) {
    const qint64 id = orderId.toLongLong();
    return QString::number(((id * 7919 + 2016) % 9000 + 9000) % 9000 + 1000);
}

template <class T> T* topScreen(plat::NavigationController* nav) {
    return qobject_cast<T*>(nav->topViewController());
}

template <class T> T* openPopup() {
    T* popup = nullptr;
    waitUntil(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* found = top->findChild<T*>(); found && found->isVisible())
                    popup = found;
            return popup != nullptr;
        },
        5000);
    return popup;
}

void tapRow(plat::TableView* table, int row) {
    const QRect rect = table->rectForRowAtIndexPath(plat::IndexPath::forRow(row, 0));
    table->scrollToRowAtIndexPath(plat::IndexPath::forRow(row, 0), plat::TableView::ScrollPosition::Top);
    const QPoint at = rect.center() - table->contentOffset().toPoint();
    QTest::mouseClick(table, Qt::LeftButton, {}, at);
}

class MainRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
        admin = std::make_unique<httplib::Client>("127.0.0.1", sandbox.port());
        admin->set_default_headers({{testsupport::SandboxProcess::adminHeader().toStdString(), "1"}});
        // The worker's photo library: the sandbox's demo photos.
        plat::PhotoLibrary::shared().setRootPath(QDir(TESSALY_SOURCE_DIR).filePath("sandbox/data/photos"));
        QXUser::resetSharedUser();
    }
    void TearDown() override {
        plat::ImagePicker::setResponderForTesting({});
        plat::Application::resetKeyWindow();
        QXUser::resetSharedUser();
    }

    void setFault(const QString& route, const QString& kind) {
        auto res = admin->Post(QString("/__admin/fault?path=%1&kind=%2").arg(route, kind).toStdString());
        ASSERT_TRUE(res && res->status == 200);
    }
    void clearFault(const QString& route) {
        auto res = admin->Delete(QString("/__admin/fault?path=%1").arg(route).toStdString());
        ASSERT_TRUE(res && res->status == 200);
    }

    testsupport::SandboxProcess sandbox;
    std::unique_ptr<httplib::Client> admin;
};

TEST_F(MainRoad, FromLoginToAnOrderAwaitingReview) {
    // The "订单" tab.
    auto* hall = new HomeTaskViewController;
    auto* nav = new plat::NavigationController(hall);
    plat::Window* window = plat::Application::keyWindow();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();

    // Login through the login screen.
    UserLoginViewController* login = UserLoginViewController::showLoginView(hall);
    ASSERT_TRUE(waitUntil([&] { return login->isViewLoaded() && login->uidField(); }));
    login->uidField()->setText("demo");
    login->pwdField()->setText("123456");
    login->loginAction();
    ASSERT_TRUE(waitUntil([] { return !QXUser::sharedUser().uid.isEmpty(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return hall->presentedViewController() == nullptr; }, 10000));

    // The hall, filtered to one county of the worker's city.
    ASSERT_TRUE(waitUntil([&] { return hall->menu() && hall->data2().contains("玄武区"); }, 10000))
        << "counties";
    ASSERT_TRUE(waitUntil([&] { return !hall->taskList().isEmpty(); }, 10000));
    QTest::mouseClick(hall->menu()->findChild<QPushButton*>("columnButton1"), Qt::LeftButton);
    auto* list = hall->view()->findChild<QListWidget*>("dropDownList");
    ASSERT_NE(list, nullptr);
    const int county = int(hall->data2().indexOf("玄武区"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(county)).center());
    ASSERT_TRUE(waitUntil(
        [&] {
            if (hall->taskList().isEmpty())
                return false;
            for (const Order& o : hall->taskList())
                if (o.countyName != "玄武区")
                    return false;
            return true;
        },
        10000));

    // An order the worker's skill (delivery and installation) may take.
    int row = -1;
    for (int i = 0; i < hall->taskList().size() && row < 0; ++i)
        if (hall->taskList().at(i).type <= 2)
            row = i;
    ASSERT_GE(row, 0);
    const QString orderId = hall->taskList().at(row).idStr;
    tapRow(hall->tableView(), row);
    TaskDetailViewController* detail = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (detail = topScreen<TaskDetailViewController>(nav)) != nullptr; }));
    EXPECT_EQ(detail->orderId(), orderId);

    // Grab.
    ASSERT_TRUE(
        waitUntil([&] { return detail->order() && detail->acceptOrderButton()->isVisible(); }, 10000));
    QTest::mouseClick(detail->acceptOrderButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toastShown("抢单成功"); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == hall; }, 5000));

    // Pick-up, from the detail as the worker's order list opens it.
    detail = new TaskDetailViewController;
    detail->setOrderId(orderId);
    detail->setOState(0);
    nav->pushViewController(detail, false);
    ASSERT_TRUE(waitUntil([&] { return detail->order() && detail->deliveryButton()->isVisible(); }, 10000));
    QTest::mouseClick(detail->deliveryButton(), Qt::LeftButton);
    auto* tip = openPopup<CancelOrderTipView>();
    ASSERT_NE(tip, nullptr);
    QTest::mouseClick(tip->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return detail->completeInstallButton()->isVisible(); }, 10000));

    // The customer's code.
    QTest::mouseClick(detail->completeInstallButton(), Qt::LeftButton);
    auto* codeView = openPopup<OrderInputCodeView>();
    ASSERT_NE(codeView, nullptr);
    codeView->codeTextField()->setText(customerCode(orderId));
    QTest::mouseClick(codeView->nextButton(), Qt::LeftButton);
    UpLoadImageViewController* upload = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (upload = topScreen<UpLoadImageViewController>(nav)) != nullptr; }, 10000));
    EXPECT_EQ(upload->order().idStr, orderId);

    // Three photos from the library.
    const QList<QUrl> library = plat::PhotoLibrary::shared().assetURLs();
    ASSERT_GE(library.size(), 3);
    plat::ImagePicker::setResponderForTesting([&](const plat::ImagePicker&) { return library.mid(0, 3); });
    ASSERT_TRUE(waitUntil([&] { return upload->uploadImageCell() != nullptr; }));
    plat::GridView* grid = upload->uploadImageCell()->collectionView();
    plat::GridViewCell* addTile = grid->cellForItemAtIndexPath(plat::IndexPath::forItem(0, 0));
    ASSERT_NE(addTile, nullptr);
    QTest::mouseClick(grid, Qt::LeftButton, {}, addTile->mapTo(grid, addTile->rect().center()));
    plat::ActionSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* w : window->overlays())
            if ((sheet = qobject_cast<plat::ActionSheet*>(w)))
                return true;
        return false;
    }));
    sheet->pressButton(1);
    ASSERT_TRUE(waitUntil(
        [&] {
            if (upload->photos().size() != 3)
                return false;
            for (const auto& p : upload->photos())
                if (p->state != ProofPhoto::State::Loaded)
                    return false;
            return true;
        },
        10000));

    // The completion upload fails first: the worker is told and keeps the photos.
    setFault("center/finshOrder", "close");
    auto* save = upload->view()->findChild<plat::Button*>("saveButton");
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toastShown("上传失败，请重试"); }, 35000));
    EXPECT_EQ(nav->topViewController(), upload);
    EXPECT_EQ(upload->selectedAssetURLs(), library.mid(0, 3));

    // Then it goes through.
    clearFault("center/finshOrder");
    ASSERT_TRUE(waitUntil([&] { return !upload->isUploading() && save->isEnabled(); }, 5000));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toastShown("上传成功"); }, 35000));
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == hall; }, 5000));

    // The order now lists among the worker's orders awaiting review.
    std::optional<QList<Order>> review;
    QXNetAPIManager::sharedManager().request_MyOrderList(
        QXUser::sharedUser().uid, 1, 20, 2, QXNetAPIManager::kAnyType, QString(), QXNetAPIManager::kNoLimit,
        QXNetAPIManager::kNoLimit, QXNetAPIManager::kAnyCounty,
        [&](const QList<Order>& orders, const QXNetAPIManager::Error& error) {
            if (!error)
                review = orders;
        });
    ASSERT_TRUE(waitUntil([&] { return review.has_value(); }, 10000));
    const auto it =
        std::find_if(review->begin(), review->end(), [&](const Order& o) { return o.idStr == orderId; });
    ASSERT_NE(it, review->end());
    EXPECT_EQ(QXHelper::textByOrderState(it->state), "待审核");
}

} // namespace
