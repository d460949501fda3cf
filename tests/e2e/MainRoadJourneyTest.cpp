// Tessaly tests — the main road against tessaly-sandbox, only through the window: login, the hall filtered to
// delivery orders, "地图", a pin's bubble, the card, the detail, grab, the "我的" tab's shortcut for orders
// awaiting pick-up, the order's row, pick-up, the customer's code, three proof photos, "上传成功", and the
// order listed under awaiting review; with the completion upload failing first ("上传失败，请重试").
#include "Journey.h"

#include "account/HomeMyCells.h"
#include "account/HomeMyViewController.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/QXHelper.h"
#include "orders/CancelOrderTipView.h"
#include "orders/HomeTaskViewController.h"
#include "orders/MyTaskFilterViewController.h"
#include "orders/OrderInputCodeView.h"
#include "orders/QXAnnotationView.h"
#include "orders/TaskDetailViewController.h"
#include "orders/TaskMapViewController.h"
#include "orders/UpLoadImageViewController.h"
#include "orders/UploadImageCell.h"
#include "platform/foundation/Tags.h"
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

// The sandbox is a member, so it starts when the fixture is built and SetUp only has to check it.
// The admin client sends the sandbox's admin header on every request.
class MainRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
        admin = std::make_unique<httplib::Client>("127.0.0.1", sandbox.port());
        admin->set_default_headers({{testsupport::SandboxProcess::adminHeader().toStdString(), "1"}});
        // The worker's photo library: the sandbox's demo photos.
        frameprobes::freshRun();
        // The image picker's library is pointed at the sandbox's demo photos; this is set after
        // the fresh run.
        plat::PhotoLibrary::shared().setRootPath(QDir(TESSALY_SOURCE_DIR).filePath("sandbox/data/photos"));
    }
    void TearDown() override {
        // Clears the canned picker answer, so no later test receives this test's photos.
        plat::ImagePicker::setResponderForTesting({});
        delegate.reset();
        frameprobes::freshRun();
    }

    // Asks the sandbox to fail `route` in the way `kind` names, until clearFault removes it. Its
    // ASSERT only returns from this helper.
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
    std::unique_ptr<AppDelegate> delegate;
};

// The full path runs as the demo worker through the window, on the same sandbox from grab to
// review.
TEST_F(MainRoad, FromAPinOnTheMapToAnOrderAwaitingReview) {
    FirstLaunchViewController* first = journey::startAndLogIn(delegate, "demo", "123456");
    ASSERT_NE(first, nullptr);

    // The "订单" tab: the hall, filtered to delivery orders (within the demo worker's skill).
    plat::NavigationController* hallNav = journey::tapTab(first, 1);
    auto* hall = journey::waitForTop<HomeTaskViewController>(hallNav);
    ASSERT_NE(hall, nullptr);
    ASSERT_TRUE(waitUntil([&] { return hall->menu() && !hall->taskList().isEmpty(); },
                          testsupport::machineTime(10000)));
    // Opens the first column of the hall's drop-down menu. Item 1 of its list is the delivery
    // filter, which the wait then confirms by requiring every listed order to have type 0.
    QTest::mouseClick(hall->menu()->findChild<QPushButton*>("columnButton0"), Qt::LeftButton);
    auto* list = hall->view()->findChild<QListWidget*>("dropDownList");
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_TRUE(waitUntil(
        [&] {
            if (hall->taskList().isEmpty())
                return false;
            for (const Order& o : hall->taskList())
                if (o.type != 0)
                    return false;
            return true;
        },
        testsupport::machineTime(10000)));

    // "地图": a pin in view, its bubble, the card, the detail.
    QWidget* mapButton = nullptr;
    // Several widgets may be named "mapButton"; the last visible one is tapped.
    for (QWidget* w : plat::Application::keyWindow()->findChildren<QWidget*>("mapButton"))
        if (w->isVisible())
            mapButton = w;
    frameprobes::tap(mapButton);
    auto* map = journey::waitForTop<TaskMapViewController>(hallNav);
    ASSERT_NE(map, nullptr);
    QXAnnotationView* pin = nullptr;
    // Keeps the last visible pin whose centre lies inside the map's own rectangle, so the tap
    // lands on the map.
    ASSERT_TRUE(waitUntil([&] {
        // A pin on the map itself, where a tap reaches it (widgets of pins just out of view stand by
        // outside the map).
        for (auto* p : map->mapView()->findChildren<QXAnnotationView*>("QXAnnotationView"))
            if (p->isVisible() && map->mapView()->rect().contains(p->geometry().center()))
                pin = p;
        return pin != nullptr;
    }));
    // The pin's "index" property is its position in the map's order list; it gives the order id
    // that every later step follows.
    const Order order = map->orderList().at(pin->property("index").toInt());
    const QString orderId = order.idStr;
    frameprobes::tap(pin);
    QWidget* bubble = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        bubble = map->view()->findChild<QWidget*>("bubble");
        return bubble && bubble->isVisible();
    }));
    frameprobes::tap(bubble);
    QWidget* card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        card = map->view()->findChild<QWidget*>("OrderView");
        return card && card->isVisible();
    }));
    frameprobes::tap(card);
    auto* detail = journey::waitForTop<TaskDetailViewController>(hallNav);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->orderId(), orderId);

    // Grab.
    ASSERT_TRUE(waitUntil([&] { return detail->order() && detail->acceptOrderButton()->isVisible(); },
                          testsupport::machineTime(10000)));
    frameprobes::tap(detail->acceptOrderButton());
    // The grab succeeded once the toast shows; the detail then leaves the top of the stack.
    ASSERT_TRUE(journey::toastShown("抢单成功", testsupport::machineTime(10000)));
    ASSERT_TRUE(
        waitUntil([&] { return hallNav->topViewController() != detail; }, testsupport::machineTime(5000)));
    // The completion code the sandbox logged for the customer of this order must be four
    // characters long.
    const QString code = journey::customerCode(sandbox, orderId);
    ASSERT_EQ(code.size(), 4);

    // "我的": the shortcut for orders awaiting pick-up lists it; its row opens the detail.
    plat::NavigationController* myNav = journey::tapTab(first, 2);
    ASSERT_NE(myNav, nullptr);
    // Taps the view with the given tag in the shortcut cell at row 0, section 0 of "我的". Tag 100
    // opens the orders awaiting pick-up and tag 300 the orders awaiting review. Returns null when
    // any screen or cell fails to appear.
    auto openShortcut = [&](int tag) -> MyTaskFilterViewController* {
        auto* my = journey::waitForTop<HomeMyViewController>(myNav);
        HomeMyTaskTableViewCell* shortcuts = nullptr;
        if (!my || !waitUntil([&] {
                return (shortcuts = dynamic_cast<HomeMyTaskTableViewCell*>(
                            my->layoutTableView()->cellForRowAtIndexPath({0, 0}))) != nullptr;
            }))
            return nullptr;
        frameprobes::tap(plat::viewWithTag(shortcuts, tag));
        return journey::waitForTop<MyTaskFilterViewController>(myNav);
    };
    // Each listed order has its own section, and its row is row 0 of that section. Returns the
    // section of the grabbed order, or -1 when it is not listed within ten seconds.
    auto sectionOf = [&](MyTaskFilterViewController* orders) {
        int section = -1;
        waitUntil(
            [&] {
                for (int i = 0; i < orders->taskList().size(); ++i)
                    if (orders->taskList().at(i).idStr == orderId)
                        section = i;
                return section >= 0;
            },
            testsupport::machineTime(10000));
        return section;
    };
    MyTaskFilterViewController* pickUp = openShortcut(100);
    ASSERT_NE(pickUp, nullptr);
    const int section = sectionOf(pickUp);
    ASSERT_GE(section, 0) << "the grabbed order is listed awaiting pick-up";
    journey::tapRow(pickUp->layoutTableView(), plat::IndexPath::forRow(0, section));
    detail = journey::waitForTop<TaskDetailViewController>(myNav);
    ASSERT_NE(detail, nullptr);

    // Pick-up.
    ASSERT_TRUE(waitUntil([&] { return detail->order() && detail->deliveryButton()->isVisible(); },
                          testsupport::machineTime(10000)));
    frameprobes::tap(detail->deliveryButton());
    auto* tip = journey::waitForPopup<CancelOrderTipView>();
    ASSERT_NE(tip, nullptr);
    // Tapping the tip's back button goes on with the pick-up; the completion button must then
    // appear.
    frameprobes::tap(tip->backButton());
    ASSERT_TRUE(waitUntil([&] { return detail->completeInstallButton()->isVisible(); },
                          testsupport::machineTime(10000)));

    // The customer's code.
    frameprobes::tap(detail->completeInstallButton());
    auto* codeView = journey::waitForPopup<OrderInputCodeView>();
    ASSERT_NE(codeView, nullptr);
    // The code is typed key by key into the code view, then "next" leads to the upload page.
    journey::type(codeView->codeTextField(), code);
    frameprobes::tap(codeView->nextButton());
    auto* upload = journey::waitForTop<UpLoadImageViewController>(myNav, testsupport::machineTime(10000));
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->order().idStr, orderId);

    // Three photos from the library.
    const QList<QUrl> library = plat::PhotoLibrary::shared().assetURLs();
    ASSERT_GE(library.size(), 3);
    // From here on the picker answers with the library's first three photos, without showing any
    // picker.
    plat::ImagePicker::setResponderForTesting([&](const plat::ImagePicker&) { return library.mid(0, 3); });
    ASSERT_TRUE(waitUntil([&] { return upload->uploadImageCell() != nullptr; }));
    plat::GridView* grid = upload->uploadImageCell()->collectionView();
    plat::GridViewCell* addTile = grid->cellForItemAtIndexPath(plat::IndexPath::forItem(0, 0));
    ASSERT_NE(addTile, nullptr);
    // Item 0 of the grid is the add tile; clicking its centre, in grid coordinates, brings up an
    // action sheet.
    QTest::mouseClick(grid, Qt::LeftButton, {}, addTile->mapTo(grid, addTile->rect().center()));
    plat::ActionSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* w : plat::Application::keyWindow()->overlays())
            if ((sheet = qobject_cast<plat::ActionSheet*>(w)))
                return true;
        return false;
    }));
    // Presses the sheet's button 1; the three photos then come from the responder set above.
    sheet->pressButton(1);
    // All three photos must reach the Loaded state before saving.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (upload->photos().size() != 3)
                return false;
            for (const auto& p : upload->photos())
                if (p->state != ProofPhoto::State::Loaded)
                    return false;
            return true;
        },
        testsupport::machineTime(10000)));

    // The completion upload fails first: the worker is told and keeps the photos.
    setFault("center/finshOrder", "close");
    auto* save = upload->view()->findChild<plat::Button*>("saveButton");
    frameprobes::tap(save);
    ASSERT_TRUE(journey::toastShown("上传失败，请重试", testsupport::machineTime(8000)));
    EXPECT_EQ(myNav->topViewController(), upload);
    // After the failure, the worker is still on the upload page and the same three photos are
    // selected.
    EXPECT_EQ(upload->selectedAssetURLs(), library.mid(0, 3));

    // Then it goes through.
    clearFault("center/finshOrder");
    // A second tap is only meaningful once the failed upload has ended and the save button is
    // enabled again.
    ASSERT_TRUE(waitUntil([&] { return !upload->isUploading() && save->isEnabled(); },
                          testsupport::machineTime(5000)));
    frameprobes::tap(save);
    ASSERT_TRUE(journey::toastShown("上传成功", testsupport::machineTime(8000)));
    // Timeout 0 makes waitForTop check once, so the outer wait polls for the return to "我的".
    ASSERT_TRUE(waitUntil([&] { return journey::waitForTop<HomeMyViewController>(myNav, 0) != nullptr; },
                          testsupport::machineTime(5000)));

    // The order is listed among the worker's orders awaiting review.
    MyTaskFilterViewController* review = openShortcut(300);
    ASSERT_NE(review, nullptr);
    ASSERT_GE(sectionOf(review), 0);
    // In the review list, the order's state must be 2.
    EXPECT_EQ(review->taskList().at(sectionOf(review)).state, 2u);
}

} // namespace
