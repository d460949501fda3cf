// Tessaly tests — proof photos loaded from the file-backed photo library.
#include "core/model/OrderImage.h"
#include "platform/media/PhotoLibrary.h"

#include "support/Wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder as the shared photo library's root, with any injected
// image source and the log of requested URLs cleared. TearDown clears the source again so the
// shared library keeps no function whose captured locals have gone.
class OrderImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        plat::PhotoLibrary::shared().setRootPath(dir.path());
        plat::PhotoLibrary::shared().setImageSourceForTesting({});
        plat::PhotoLibrary::shared().clearRequestedURLs();
    }
    void TearDown() override { plat::PhotoLibrary::shared().setImageSourceForTesting({}); }

    // Writes a solid image of the given size into the test folder and returns its file URL. It
    // uses EXPECT, not ASSERT, because gtest's ASSERT macros only work in functions that return
    // void.
    QUrl writePhoto(const QString& name, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return QUrl::fromLocalFile(path);
    }

    QTemporaryDir dir;
};

// Right after creation neither image is set and the block has not run, so loading finishes later
// from the event loop. That is also why the block can be assigned after the record is created.
TEST_F(OrderImageTest, LoadsBothImagesThenCallsTheBlockFromTheEventLoop) {
    const QUrl url = writePhoto("a.png", QSize(1600, 1200));
    EXPECT_EQ(plat::PhotoLibrary::shared().assetURLs(), QList<QUrl>{url});

    int calls = 0;
    bool loaded = false;
    auto photo = OrderImage::orderImageWithAssetURL(url);
    photo->block = [&](bool ok) {
        ++calls;
        loaded = ok;
        EXPECT_FALSE(photo->image.isNull()); // both images are set before the block runs
        EXPECT_FALSE(photo->thumbnailImage.isNull());
    };
    EXPECT_EQ(photo->assetURL, url);
    EXPECT_TRUE(photo->image.isNull());
    EXPECT_TRUE(photo->thumbnailImage.isNull());
    EXPECT_EQ(calls, 0);

    ASSERT_TRUE(testsupport::waitUntil([&] { return calls > 0; }));
    EXPECT_TRUE(loaded);
    // 1600x1200 is scaled to a width of 750: 1200 × 750 / 1600 = 562.5, kept as 562, so the 4:3
    // shape holds.
    EXPECT_EQ(photo->image.size(), QSize(750, 562)); // fits the screen, aspect kept
    EXPECT_EQ(photo->thumbnailImage.size(), QSize(150, 150));
    // Runs the event loop a bit longer so a second call to the block would show.
    testsupport::spin(20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(plat::PhotoLibrary::shared().requestedURLs(), QList<QUrl>{url});
}

TEST_F(OrderImageTest, APhotoThatCannotBeLoadedIsReportedAsFailed) {
    // Three kinds of URL that cannot load: a file that does not exist, a non-file scheme, and an
    // empty URL.
    const QUrl missing[] = {QUrl::fromLocalFile(dir.filePath("gone.png")), QUrl("assets-library://asset/1"),
                            QUrl()};
    for (const QUrl& url : missing) {
        SCOPED_TRACE(url.toString().toStdString());
        // The optional tells "block not called yet" apart from "called with false".
        std::optional<bool> result;
        auto photo = OrderImage::orderImageWithAssetURL(url);
        photo->block = [&](bool ok) { result = ok; };
        ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
        EXPECT_FALSE(*result);
        EXPECT_TRUE(photo->image.isNull());
        EXPECT_TRUE(photo->thumbnailImage.isNull());
    }
}

// The injected source stands in for reading files. The first record is dropped before the event
// loop runs, and the check `asked == 2` shows its image was still asked for.
TEST_F(OrderImageTest, InjectedSourceAndDroppedRecords) {
    int asked = 0;
    plat::PhotoLibrary::shared().setImageSourceForTesting([&](const QUrl&) {
        ++asked;
        QImage image(300, 100, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    });
    bool called = false;
    {
        // It goes out of scope at the closing brace, before any waiting starts.
        auto dropped = OrderImage::orderImageWithAssetURL(QUrl("test:dropped"));
        dropped->block = [&](bool) { called = true; };
    }
    bool loaded = false;
    auto kept = OrderImage::orderImageWithAssetURL(QUrl("test:kept"));
    kept->block = [&](bool ok) { loaded = ok; };
    ASSERT_TRUE(testsupport::waitUntil([&] { return loaded; }));
    EXPECT_FALSE(called); // a record nobody holds any more is left alone
    // A 300x100 source keeps its size, while the thumbnail is 150x150 all the same.
    EXPECT_EQ(kept->image.size(), QSize(300, 100));
    EXPECT_EQ(kept->thumbnailImage.size(), QSize(150, 150));
    EXPECT_EQ(asked, 2);
}

} // namespace
