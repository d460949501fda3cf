// Tessaly tests — the QR pick-up against tessaly-sandbox, from the first screen by taps only: login, grab
// the offered order on the home page, the home page's scan button, the order's pick-up code (the picture
// the sandbox wrote) seen by the camera or chosen from the photo library, "确认收货" with the goods,
// the confirmation, the order detail awaiting completion, and back to the home page.
#include "account/UserLoginViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "app/QRCodeReaderView.h"
#include "frame/AppDelegate.h"
#include "frame/TabBarViewController.h"
#include "orders/GrabAtOnceCell.h"
#include "orders/HomeViewController.h"
#include "orders/SureGetGoodsViewController.h"
#include "orders/TaskDetailViewController.h"
#include "orders/zpScanQCodeViewController.h"
#include "platform/media/CodeScanner.h"
#include "platform/media/FrameSource.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/SoundEffect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "support/SandboxProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>

namespace {

using testsupport::waitUntil;

// The visible button of that name in the navigation bar of `nav` (the top screen's bar items).
plat::Button* barButton(plat::NavigationController* nav, const QString& name) {
    for (auto* b : nav->navigationBar()->findChildren<plat::Button*>(name))
        if (b->isVisible())
            return b;
    return nullptr;
}

template <class T> T* topScreen(plat::NavigationController* nav) {
    return qobject_cast<T*>(nav->topViewController());
}

class QrPickupJourney : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        plat::SoundEffect::setPlayer(std::make_unique<plat::SilentSoundEffect>());
        plat::SoundEffect::clearPlayed();
        ASSERT_TRUE(sandbox->isRunning()) << sandbox->log().constData();
        // The client's photo library is the folder the sandbox writes its pick-up codes into, as under
        // scripts/run.
        plat::PhotoLibrary::shared().setRootPath(photos.path());
    }
    void TearDown() override {
        plat::setFrameSourceFactory({});
        plat::SoundEffect::setPlayer(nullptr);
        delegate.reset();
        frameprobes::freshRun();
    }

    // From the first screen to the home page of the logged-in demo worker; then grabs the offered order by
    // its button and answers its id.
    QString loginAndGrab() {
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions();
        auto* first = qobject_cast<FirstLaunchViewController*>(delegate->window()->rootViewController());
        [&] { ASSERT_NE(first, nullptr); }();
        frameprobes::tap(frameprobes::find<plat::Button>(first->view(), "guideEndButton"));
        UserLoginViewController* login = nullptr;
        waitUntil(
            [&] {
                for (plat::ViewController* p : frameprobes::presentedChain(first))
                    if ((login = frameprobes::presentedRoot<UserLoginViewController>(p)))
                        return true;
                return false;
            },
            testsupport::machineTime(5000));
        if (!login)
            return QString();
        login->uidField()->setText("demo");
        login->pwdField()->setText("123456");
        frameprobes::tap(frameprobes::find<plat::Button>(login->view(), "loginButton"));
        waitUntil(
            [&] {
                for (plat::ViewController* p : frameprobes::presentedChain(first))
                    if (frameprobes::presentedRoot<UserLoginViewController>(p))
                        return false;
                return true;
            },
            testsupport::machineTime(5000));

        plat::TabBarController* tabs = first->tabbarVc();
        homeNav =
            tabs ? qobject_cast<plat::NavigationController*>(tabs->viewControllers().value(0)) : nullptr;
        home = homeNav ? qobject_cast<HomeViewController*>(homeNav->viewControllers().value(0)) : nullptr;
        if (!home)
            return QString();
        GrabAtOnceCell* offered = nullptr;
        waitUntil(
            [&] {
                offered = dynamic_cast<GrabAtOnceCell*>(home->tbView()->cellForRowAtIndexPath(
                    plat::IndexPath::forRow(HomeViewController::OrderRow, 0)));
                return home->hMessage() && home->hMessage()->order && offered;
            },
            testsupport::machineTime(8000));
        if (!offered)
            return QString();
        const QString id = home->hMessage()->order->idStr;
        orderTitle = home->hMessage()->order->title;
        frameprobes::tap(offered->grabButton());
        if (!waitUntil([] { return frameprobes::toastShown("抢单成功"); }, testsupport::machineTime(5000)))
            return QString();
        return id;
    }

    // The home page's scan button opens the scan screen.
    zpScanQCodeViewController* openScan() {
        plat::Button* scanButton = barButton(homeNav, "scanButton");
        if (!scanButton)
            return nullptr;
        frameprobes::tap(scanButton);
        zpScanQCodeViewController* scan = nullptr;
        waitUntil([&] { return (scan = topScreen<zpScanQCodeViewController>(homeNav)) != nullptr; },
                  testsupport::machineTime(3000));
        return scan;
    }

    // From the goods of `orderId` on "确认收货" through the confirmation to the detail and back home.
    void confirmAndReturn(const QString& orderId) {
        SureGetGoodsViewController* goods = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (goods = topScreen<SureGetGoodsViewController>(homeNav)) != nullptr; },
                      testsupport::machineTime(5000)));
        EXPECT_EQ(goods->orderId(), orderId.toLongLong());
        EXPECT_EQ(goods->title(), "确认收货");
        ASSERT_TRUE(waitUntil([&] { return !goods->orderNumberLabel()->text().isEmpty(); },
                              testsupport::machineTime(5000)));
        EXPECT_EQ(goods->goodsNameLabel()->text(), orderTitle);
        EXPECT_FALSE(goods->getGoodsAddressLabel()->text().isEmpty());
        EXPECT_FALSE(goods->goodsCountLabel()->text().isEmpty());

        frameprobes::tap(goods->getGoodsFinishBtn());
        TaskDetailViewController* detail = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (detail = topScreen<TaskDetailViewController>(homeNav)) != nullptr; },
                      testsupport::machineTime(5000)));
        EXPECT_EQ(detail->orderId(), orderId);
        ASSERT_TRUE(waitUntil(
            [&] { return detail->order() && detail->currentBarView() == detail->completeInstallView(); },
            testsupport::machineTime(5000)));
        EXPECT_EQ(detail->order()->state, 1u);
        EXPECT_EQ(homeNav->viewControllers().size(), 4); // home, scan, confirmation, detail

        // The server keeps it: the order now awaits completion.
        QByteArray body;
        ASSERT_EQ(sandbox->admin("GET", "order?orderId=" + orderId, &body), 200);
        EXPECT_EQ(QJsonDocument::fromJson(body).object().value("STATE").toInt(), 1);

        // Back returns to the first screen of the tab.
        frameprobes::tap(barButton(homeNav, "leftBarButton"));
        ASSERT_TRUE(
            waitUntil([&] { return homeNav->topViewController() == home; }, testsupport::machineTime(3000)));
        EXPECT_EQ(homeNav->viewControllers().size(), 1);
    }

    QTemporaryDir photos;
    std::unique_ptr<testsupport::SandboxProcess> sandbox =
        std::make_unique<testsupport::SandboxProcess>(QStringList{"--photos-dir", photos.path()});
    std::unique_ptr<AppDelegate> delegate;
    plat::NavigationController* homeNav = nullptr;
    HomeViewController* home = nullptr;
    QString orderTitle;
};

TEST_F(QrPickupJourney, TheCameraSeesTheOrdersCode) {
    const QString orderId = loginAndGrab();
    ASSERT_FALSE(orderId.isEmpty());
    // The warehouse's code of the grabbed order, as the sandbox wrote it, held up to the camera.
    const QString codeFile = QDir(photos.path()).filePath(QString("pickup-order-%1.png").arg(orderId));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(codeFile); }, testsupport::machineTime(3000)));
    QImage frame(1280, 720, QImage::Format_RGB32);
    frame.fill(QColor(90, 90, 90));
    QPainter(&frame).drawImage(QPoint(420, 120), QImage(codeFile));
    QPointer<plat::ImageFrameSource> camera;
    plat::setFrameSourceFactory([&](QObject* parent) {
        camera = new plat::ImageFrameSource({frame}, 40, true, parent);
        return camera;
    });

    zpScanQCodeViewController* scan = openScan();
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->title(), "扫描");
    ASSERT_TRUE(camera);
    confirmAndReturn(orderId);
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(plat::SoundEffect::played().isEmpty());
}

TEST_F(QrPickupJourney, ThePhotoLibraryHoldsTheOrdersCode) {
    const QString orderId = loginAndGrab();
    ASSERT_FALSE(orderId.isEmpty());
    // A device without a camera: the screen says so and the photo road is open.
    plat::setFrameSourceFactory([](QObject* parent) {
        auto* none = new plat::ImageFrameSource({}, 0, true, parent);
        none->setStatus(plat::FrameSource::Status::NoCamera);
        return none;
    });
    zpScanQCodeViewController* scan = openScan();
    ASSERT_NE(scan, nullptr);
    EXPECT_TRUE(scan->readview()->statusLabel()->isVisible());
    frameprobes::tap(scan->readview()->photoButton());

    // The picker's grid: the tile of the order's code, then "完成".
    QListWidget* grid = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            grid = plat::Application::keyWindow()->findChild<QListWidget*>("photoGrid");
            return grid && grid->isVisible() && grid->count() > 0;
        },
        testsupport::machineTime(5000)));
    const QUrl code =
        QUrl::fromLocalFile(QDir(photos.path()).filePath(QString("pickup-order-%1.png").arg(orderId)));
    QListWidgetItem* tile = nullptr;
    for (int i = 0; i < grid->count() && !tile; ++i)
        if (grid->item(i)->data(Qt::UserRole + 1).toUrl() == code)
            tile = grid->item(i);
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(tile).center());
    auto* done = plat::Application::keyWindow()->findChild<QPushButton*>("doneButton");
    ASSERT_NE(done, nullptr);
    ASSERT_TRUE(waitUntil([&] { return done->isEnabled(); }, testsupport::machineTime(2000)));
    frameprobes::tap(done);

    confirmAndReturn(orderId);
}

TEST(QrPickupSandbox, WritesTheDemoWorkersCodesAndTheRefusedOnes) {
    QTemporaryDir photos;
    testsupport::SandboxProcess sandbox({"--photos-dir", photos.path()});
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    const QDir dir(photos.path());
    // Orders 2077 and 2078 (state 0) and 2079 (state 7) await pick-up; 2080 has been picked up.
    for (const char* id : {"2077", "2078", "2079"}) {
        SCOPED_TRACE(id);
        const QStringList texts =
            plat::decodeCodes(QImage(dir.filePath(QString("pickup-order-%1.png").arg(id))));
        ASSERT_EQ(texts.size(), 1);
        const auto payload = zpScanQCodeViewController::payloadOf(texts[0]);
        EXPECT_EQ(payload.kind, zpScanQCodeViewController::Payload::Kind::Order);
        EXPECT_EQ(payload.orderId, QString(id).toLongLong());
    }
    EXPECT_FALSE(dir.exists("pickup-order-2080.png"));
    // Each order's number is written under its code: a band below the square that holds dark dots and
    // differs from order to order ("QX2016002077", "QX2016002078").
    auto caption = [&](const char* id) {
        const QImage picture = QImage(dir.filePath(QString("pickup-order-%1.png").arg(id)))
                                   .convertToFormat(QImage::Format_Grayscale8);
        return picture.height() > picture.width()
                   ? picture.copy(0, picture.width(), picture.width(), picture.height() - picture.width())
                   : QImage();
    };
    const QImage first = caption("2077"), second = caption("2078");
    ASSERT_FALSE(first.isNull());
    bool dark = false;
    for (int y = 0; y < first.height() && !dark; ++y)
        for (int x = 0; x < first.width() && !dark; ++x)
            dark = first.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(dark);
    EXPECT_NE(first, second);
    const QStringList refused = dir.entryList({"pickup-refused-*.png"});
    ASSERT_EQ(refused.size(), 2);
    for (const QString& file : refused) {
        SCOPED_TRACE(file.toStdString());
        const QStringList texts = plat::decodeCodes(QImage(dir.filePath(file)));
        ASSERT_EQ(texts.size(), 1);
        const auto payload = zpScanQCodeViewController::payloadOf(texts[0]);
        EXPECT_EQ(payload.kind, zpScanQCodeViewController::Payload::Kind::Refused);
        EXPECT_FALSE(payload.message.isEmpty());
    }
}

} // namespace
