// Tessaly tests — the proof-photo screen: count rules and row heights, the camera and the library, deleting,
// and the completion upload as the server receives it with its outcomes.
#include "orders/UpLoadImageViewController.h"

#include "core/model/QXUser.h"
#include "orders/UploadImageCell.h"
#include "platform/foundation/Permissions.h"
#include "platform/media/Camera.h"
#include "platform/media/ImagePicker.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/TableView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QDir>
#include <QJsonArray>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// Library-style URLs. The fixture's image source answers each of them with a small picture, except
// paths containing "missing".
QUrl photoUrl(int n) {
    return QUrl(QString("file:///proof/photo%1.jpg").arg(n));
}

// Numbered from 1, so photoUrls(3) gives photo1 to photo3 and matches photoUrl(1) to photoUrl(3)
// used elsewhere.
QList<QUrl> photoUrls(int count) {
    QList<QUrl> urls;
    for (int i = 1; i <= count; ++i)
        urls << photoUrl(i);
    return urls;
}

// The toast is a text-mode overlay. Matching both mode and details text keeps a progress spinner
// from counting as the message.
bool toastShown(const QString& text) {
    for (auto* overlay : plat::ProgressOverlay::overlaysOn())
        if (overlay->mode() == plat::ProgressOverlay::Text && overlay->detailsText() == text)
            return true;
    return false;
}

class ProofPhotos : public ::testing::Test {
protected:
    void SetUp() override {
        // API requests go to the scripted server, so uploads can be inspected as it receives them.
        server.useAsApiBase();
        QXUser::resetSharedUser();
        // This uid becomes the workerId field of the upload.
        QXUser::sharedUser().uid = "7";
        // Camera shots are saved under this temporary album, as the camera test checks.
        plat::PhotoLibrary::shared().setRootPath(album.path());
        // Every library photo is a small picture; "missing" ones cannot be read.
        plat::PhotoLibrary::shared().setImageSourceForTesting([](const QUrl& url) {
            if (url.path().contains("missing"))
                return QImage();
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor(40, 120, 200));
            return image;
        });
        root = new plat::ViewController;
        nav = new plat::NavigationController(root);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        Order order;
        order.idStr = "3001";
        order.title = "三人沙发配送安装";
        order.createTime = "2026-01-01 08:00:00";
        order.validityPeriod = "48";
        // The order's idStr is what the upload sends as orderId.
        screen = new UpLoadImageViewController;
        screen->setOrder(order);
        nav->pushViewController(screen, false);
        // The photo cell exists only after the table lays out, which can happen after the push
        // returns.
        ASSERT_TRUE(waitUntil([&] { return screen->uploadImageCell() != nullptr; }));
    }
    void TearDown() override {
        // Responders, the image source, permissions and the key window are process-wide, so
        // clearing them stops one test from answering for the next.
        plat::ImagePicker::setResponderForTesting({});
        plat::Camera::setResponderForTesting({});
        plat::PhotoLibrary::shared().setImageSourceForTesting({});
        plat::Permissions::reset();
        plat::Application::resetKeyWindow();
        QXUser::resetSharedUser();
    }

    UploadImageCell* cell() { return screen->uploadImageCell(); }

    // The photos as the worker ends up with them after a library choice, loaded.
    void choosePhotos(const QList<QUrl>& urls) {
        // Goes through the cell's change block, as a library choice does, passing the URLs
        // together with the screen's current photos.
        cell()->uploadImageChangeBlock(UploadImageCell::photosForURLs(urls, screen->photos()));
        // Loading is asynchronous. The wait lasts until no photo is Loading, so states, tiles and
        // row heights are final.
        ASSERT_TRUE(waitUntil([&] {
            for (const auto& p : screen->photos())
                if (p->state == ProofPhoto::State::Loading)
                    return false;
            return true;
        }));
    }

    void tapSave() {
        // Found by object name, so the screen's own save handler runs with all its checks.
        QTest::mouseClick(screen->view()->findChild<plat::Button*>("saveButton"), Qt::LeftButton);
    }

    void tapAddTile() {
        plat::GridView* grid = cell()->collectionView();
        // The add tile is the last item of section 0, after the photo tiles.
        const int addItem = grid->numberOfItemsInSection(0) - 1;
        plat::GridViewCell* tile = grid->cellForItemAtIndexPath(plat::IndexPath::forItem(addItem, 0));
        ASSERT_NE(tile, nullptr);
        // Clicks the tile's centre in grid coordinates, because the grid handles item selection.
        QTest::mouseClick(grid, Qt::LeftButton, {}, tile->mapTo(grid, tile->rect().center()));
    }

    plat::ActionSheet* openSheet() {
        plat::ActionSheet* sheet = nullptr;
        // The sheet is an overlay on the key window and may appear only after the tap is handled.
        // The wait's result is not asserted here, so each caller checks for null.
        waitUntil(
            [&] {
                for (QWidget* w : plat::Application::keyWindow()->overlays())
                    if ((sheet = qobject_cast<plat::ActionSheet*>(w)))
                        return true;
                return false;
            },
            testsupport::machineTime(2000));
        return sheet;
    }

    // A temporary album, removed with the fixture, so camera shots never outlive the test.
    QTemporaryDir album;
    ScriptedServer server;
    plat::ViewController* root = nullptr;
    plat::NavigationController* nav = nullptr;
    UpLoadImageViewController* screen = nullptr;
};

TEST_F(ProofPhotos, CountRulesRowHeightsAndTheAddTile) {
    EXPECT_TRUE(cell()->textView()->text().contains("最多支持9张")) << "the hint names 9";
    struct Case {
        int photos;
        int height;
        int items;
    };
    // Tiles come in rows of four, and each extra row adds 75. For example, 4 photos plus the add
    // tile make 5 items, which is two rows: 230 + 75 = 305. At 9 photos the add tile is gone, so
    // there are 9 items in three rows: 380.
    const std::vector<Case> cases = {{0, 230, 1}, {1, 230, 2}, {3, 230, 4}, {4, 305, 5},
                                     {7, 305, 8}, {8, 380, 9}, {9, 380, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photos);
        choosePhotos(photoUrls(c.photos));
        EXPECT_EQ(UploadImageCell::cellHeight(c.photos), c.height);
        plat::TableView* table = screen->view()->findChild<plat::TableView*>("tbView");
        // Section 1 holds the photo cell; section 0 holds a fixed 130-high row.
        EXPECT_EQ(table->rectForRowAtIndexPath(plat::IndexPath::forRow(0, 1)).height(), c.height);
        EXPECT_EQ(table->rectForRowAtIndexPath(plat::IndexPath::forRow(0, 0)).height(), 130);
        EXPECT_EQ(cell()->collectionView()->numberOfItemsInSection(0), c.items);
        // The tile counts only when it is both present and visible.
        const bool hasAddTile = cell()->collectionView()->findChild<QWidget*>("AddImageCCell") &&
                                cell()->collectionView()->findChild<QWidget*>("AddImageCCell")->isVisible();
        EXPECT_EQ(hasAddTile, c.photos < 9);
    }
}

TEST_F(ProofPhotos, TheLibraryStartsWithTheChosenPhotosAndItsChoiceReplacesTheList) {
    // One photo is chosen first, so the picker can be seen receiving it as a preselection.
    choosePhotos({photoUrl(1)});
    QList<QUrl> answer = {photoUrl(2), photoUrl(3), photoUrl(4)};
    plat::ImagePicker::setResponderForTesting([&](const plat::ImagePicker&) { return answer; });
    // Recorded presentations are process-wide, and clearing them makes the count below exact.
    plat::ImagePicker::clearPresentations();
    tapAddTile();
    plat::ActionSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->buttonTitle(0), "拍照");
    EXPECT_EQ(sheet->buttonTitle(1), "从相册选择");
    EXPECT_EQ(sheet->buttonTitle(sheet->cancelButtonIndex()), "取消");
    // Index 1 is the library entry; index 0 is the camera.
    sheet->pressButton(1);
    // The picker's answer replaces the list instead of adding to it, so photo1 is gone.
    ASSERT_TRUE(waitUntil([&] { return screen->selectedAssetURLs() == answer; }));
    ASSERT_EQ(plat::ImagePicker::presentations().size(), 1);
    const auto& asked = plat::ImagePicker::presentations().first();
    EXPECT_EQ(asked.preselected, QList<QUrl>({photoUrl(1)}));
    // The picker opens with a minimum of 2 and a maximum of 9. These are the same bounds the Save
    // refusal and the hint name.
    EXPECT_EQ(asked.minimum, 2);
    EXPECT_EQ(asked.maximum, 9);
}

TEST_F(ProofPhotos, ACameraShotGoesToTheAlbumAndJoinsTheList) {
    plat::Camera::setResponderForTesting([] {
        QImage shot(320, 240, QImage::Format_RGB32);
        shot.fill(Qt::darkGreen);
        return std::optional<QImage>(shot);
    });
    // An empty source makes the library read the saved shot's real file instead of the fixture's
    // painted picture.
    plat::PhotoLibrary::shared().setImageSourceForTesting({}); // the album's real files
    tapAddTile();
    plat::ActionSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->pressButton(0);
    ASSERT_TRUE(waitUntil([&] { return screen->photos().size() == 1; }));
    const QUrl url = screen->selectedAssetURLs().first();
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(QFileInfo(url.toLocalFile()).dir(), QDir(album.path()));
    // Reaching Loaded shows that the file saved in the album can be read back.
    EXPECT_TRUE(waitUntil([&] { return screen->photos().first()->state == ProofPhoto::State::Loaded; }));
}

TEST_F(ProofPhotos, ADeviceWithoutACameraSaysSo) {
    // Without a responder, the real availability check runs. On a machine that has a camera, the
    // refusal cannot be shown.
    plat::Camera::setResponderForTesting({});
    if (plat::Camera::isAvailable())
        GTEST_SKIP() << "this machine has a camera";
    tapAddTile();
    plat::ActionSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->pressButton(0);
    ASSERT_TRUE(
        waitUntil([] { return !plat::AlertView::openAlerts().isEmpty(); }, testsupport::machineTime(2000)));
    EXPECT_EQ(plat::AlertView::openAlerts().last()->message(), "该设备不支持拍照");
    // The refusal adds no photo.
    EXPECT_TRUE(screen->photos().isEmpty());
}

TEST_F(ProofPhotos, ATilesDeleteButtonRemovesThatPhoto) {
    choosePhotos(photoUrls(3));
    plat::GridView* grid = cell()->collectionView();
    // The middle tile of three, so the removal also shows that the remaining order is kept.
    auto* second = dynamic_cast<ImageCCell*>(grid->cellForItemAtIndexPath(plat::IndexPath::forItem(1, 0)));
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(screen->selectedAssetURLs(), QList<QUrl>({photoUrl(1), photoUrl(3)}));
}

TEST_F(ProofPhotos, SaveRefusesWithFewerThanTwoLoadedPhotosOrWhileOneIsLoading) {
    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool waitForLoads;
        QString toast;
    };
    const std::vector<Case> cases = {
        {"no photo", {}, true, "请至少上传二张图片"},
        {"one photo", {photoUrl(1)}, true, "请至少上传二张图片"},
        {"two photos, one unreadable",
         {photoUrl(1), QUrl("file:///proof/missing.jpg")},
         true,
         "有照片加载失败，请删除或点击该照片重新加载后再保存"},
        {"two photos still loading", {photoUrl(1), photoUrl(2)}, false, "照片正在加载，请稍候再保存"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty current list, so each case starts from only its own URLs.
        cell()->uploadImageChangeBlock(UploadImageCell::photosForURLs(c.urls, {}));
        // A short spin lets the image source answer. Without it, both photos are still Loading
        // when Save is tapped, which is the last case's point.
        if (c.waitForLoads)
            testsupport::spin(50);
        tapSave();
        EXPECT_TRUE(waitUntil([&] { return toastShown(c.toast); }, testsupport::machineTime(2000)));
        // Lets this case's toast settle before the next case begins.
        testsupport::spin(50);
    }
    // Every refusal happens before any request is sent.
    EXPECT_EQ(server.requests("center/finshOrder").size(), 0);
}

TEST_F(ProofPhotos, AnUnreadablePhotoShowsOnItsTileAndHoldsTheSaveUntilRemovedOrLoaded) {
    const QUrl missing("file:///proof/missing.jpg");
    const QString refusal = "有照片加载失败，请删除或点击该照片重新加载后再保存";
    // The answer is scripted before any save, so the later accepted saves get a reply.
    server.answerJson("center/finshOrder", {{"RESULT", 1}});
    plat::GridView* grid = cell()->collectionView();
    auto tile = [&](int item) {
        return dynamic_cast<ImageCCell*>(grid->cellForItemAtIndexPath(plat::IndexPath::forItem(item, 0)));
    };
    // Chosen in the library, as the worker does.
    auto pick = [&](const QList<QUrl>& urls) {
        // The URLs are captured by value, because the responder is kept after this lambda returns.
        plat::ImagePicker::setResponderForTesting([urls](const plat::ImagePicker&) { return urls; });
        tapAddTile();
        plat::ActionSheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        sheet->pressButton(1);
        ASSERT_TRUE(waitUntil([&] {
            if (screen->selectedAssetURLs() != urls)
                return false;
            for (const auto& p : screen->photos())
                if (p->state == ProofPhoto::State::Loading)
                    return false;
            return true;
        }));
        // A little more time, so the tiles show the final states before they are inspected.
        testsupport::spin(20);
    };

    pick({photoUrl(1), missing, photoUrl(2)});
    // The unreadable photo is item 1, between two readable ones.
    ASSERT_NE(tile(1), nullptr);
    EXPECT_TRUE(tile(1)->failedLabel()->isVisible());
    EXPECT_FALSE(tile(0)->failedLabel()->isVisible());
    tapSave();
    EXPECT_TRUE(waitUntil([&] { return toastShown(refusal); }, testsupport::machineTime(2000)));
    testsupport::spin(50);
    EXPECT_EQ(server.requests("center/finshOrder").size(), 0) << "never uploaded without it";

    // Readable now: a tap on its tile loads it again, and all three go.
    plat::PhotoLibrary::shared().setImageSourceForTesting([](const QUrl&) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return image;
    });
    // A click inside the failed tile, 20 points from its left and bottom edges, asks for the
    // reload.
    QTest::mouseClick(grid, Qt::LeftButton, {}, tile(1)->mapTo(grid, QPoint(20, tile(1)->height() - 20)));
    ASSERT_TRUE(waitUntil([&] { return screen->photos().at(1)->state == ProofPhoto::State::Loaded; },
                          testsupport::machineTime(3000)));
    EXPECT_FALSE(tile(1)->failedLabel()->isVisible());
    // The URL list is unchanged; only the photo's state moved to Loaded.
    EXPECT_EQ(screen->selectedAssetURLs(), QList<QUrl>({photoUrl(1), missing, photoUrl(2)}));
    tapSave();
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/finshOrder"));
    EXPECT_EQ(server.lastRequest("center/finshOrder").partsNamed("finishImgUrls").size(), 3);
    // Waits for the upload to end, because a Save pressed while one runs is taken only once, as
    // the next test shows.
    ASSERT_TRUE(waitUntil([&] { return !screen->isUploading(); }, testsupport::machineTime(5000)));

    // Or removed: the others go without it.
    plat::PhotoLibrary::shared().setImageSourceForTesting([](const QUrl& url) {
        if (url.path().contains("missing"))
            return QImage();
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return image;
    });
    // This choice replaces all three earlier photos.
    pick({photoUrl(3), photoUrl(4), QUrl("file:///proof/missing-too.jpg")});
    ASSERT_NE(tile(2), nullptr);
    ASSERT_TRUE(tile(2)->failedLabel()->isVisible());
    QTest::mouseClick(tile(2)->deleteButton(), Qt::LeftButton);
    tapSave();
    // Two requests in all: the earlier save and this one.
    ASSERT_TRUE(server.waitForRequests(2, testsupport::machineTime(5000), "center/finshOrder"));
    // Only the two readable photos are sent once the failed one is deleted.
    EXPECT_EQ(server.lastRequest("center/finshOrder").partsNamed("finishImgUrls").size(), 2);
}

TEST_F(ProofPhotos, TheUploadSendsEveryPhotoAsAJpegPartWithTheOrder) {
    // RESULT 0 is success, so the screen pops after the upload. The test reads only the server
    // from here on.
    server.answerJson("center/finshOrder", {{"RESULT", 0}});
    choosePhotos(photoUrls(3));
    tapSave();
    // The second tap comes while the first upload runs and must not send another request.
    tapSave(); // taken once while the upload runs
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/finshOrder"));
    // Extra time in which a second request would have arrived.
    testsupport::spin(100);
    ASSERT_EQ(server.requests("center/finshOrder").size(), 1);
    const auto request = server.lastRequest("center/finshOrder");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.field("orderId"), "3001");
    EXPECT_EQ(request.field("workerId"), "7");
    // Only presence is checked; the encoded string's content is not.
    EXPECT_FALSE(request.field("reqEncStr").isEmpty());
    const auto photos = request.partsNamed("finishImgUrls");
    ASSERT_EQ(photos.size(), 3);
    for (const auto& part : photos) {
        EXPECT_TRUE(part.isFile());
        EXPECT_TRUE(part.filename.endsWith(".jpg"));
        // Every JPEG begins with these two start-of-image bytes.
        EXPECT_TRUE(part.bytes.startsWith("\xFF\xD8")) << "a JPEG";
        // 64×48 is the fixture's picture size, so the upload re-reads the full image instead of
        // sending the scaled tile.
        EXPECT_EQ(QImage::fromData(part.bytes).size(), QSize(64, 48)) << "the full image, not the thumbnail";
    }
}

TEST_F(ProofPhotos, UploadOutcomes) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        QString toast;
        bool popsToRoot;
    };
    // Only the success case, whose RESULT 0 arrives as the text "0", pops to root. RESULT 2 has
    // its own message, and the other cases, including a dropped connection, give the generic
    // failure.
    const std::vector<Case> cases = {
        {"account closed", ScriptedAnswer::json({{"RESULT", 2}}), "师傅账号已关闭不能进行订单操作", false},
        {"refused", ScriptedAnswer::json({{"RESULT", 1}}), "上传失败，请重试", false},
        {"no RESULT", ScriptedAnswer::json({{"code", 0}}), "上传失败，请重试", false},
        {"not JSON", ScriptedAnswer::text("<html>", "text/html"), "上传失败，请重试", false},
        {"no answer", ScriptedAnswer::dropped(), "上传失败，请重试", false},
        {"RESULT a text without digits", ScriptedAnswer::json({{"RESULT", "ok"}}), "上传失败，请重试", false},
        {"RESULT a list", ScriptedAnswer::json({{"RESULT", QJsonArray{0}}}), "上传失败，请重试", false},
        {"success", ScriptedAnswer::json({{"RESULT", "0"}}), "上传成功", true},
    };
    choosePhotos(photoUrls(3));
    // A successful upload pops the screen, which is then deleted, possibly while the test still waits for
    // the request: from the tap on, only a guard taken before it asks the screen anything.
    const QPointer<UpLoadImageViewController> guard(screen);
    // Nulled so that the loop reaches the screen only through the guard.
    screen = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Failure cases keep the screen for the next case, and success comes last, so the guard
        // must still hold here.
        ASSERT_TRUE(guard);
        // A toast of the case before (several share a text) must not stand in for this case's.
        for (auto* overlay : plat::ProgressOverlay::overlaysOn())
            if (overlay->mode() == plat::ProgressOverlay::Text)
                overlay->dismiss(false);
        // Replaces the previous case's scripted answer.
        server.answer("center/finshOrder", c.answer);
        const int before = int(server.requests("center/finshOrder").size());
        QTest::mouseClick(guard->view()->findChild<plat::Button*>("saveButton"), Qt::LeftButton);
        ASSERT_TRUE(server.waitForRequests(before + 1, testsupport::machineTime(5000), "center/finshOrder"));
        ASSERT_TRUE(
            waitUntil([&] { return !guard || !guard->isUploading(); }, testsupport::machineTime(8000)));
        EXPECT_TRUE(waitUntil([&] { return toastShown(c.toast); }, testsupport::machineTime(2000)));
        // Exactly one request per tap, so a failure is not retried on its own.
        EXPECT_EQ(server.requests("center/finshOrder").size(), before + 1);
        if (c.popsToRoot) {
            EXPECT_TRUE(waitUntil([&] { return nav->topViewController() == root; }));
        } else {
            ASSERT_TRUE(guard);
            EXPECT_EQ(nav->topViewController(), guard.data());
            // The failed upload keeps the chosen photos for another try.
            EXPECT_EQ(guard->selectedAssetURLs(), photoUrls(3)) << "the photos stay for another try";
        }
    }
}

} // namespace
