// Tessaly tests — the pick-up code pictures the sandbox writes into the demo photo library, as the photo
// picker's tiles show them: each order's number whole inside its tile, told apart from order to order.
#include "platform/media/ImagePicker.h"
#include "platform/media/PhotoLibrary.h"
#include "support/SandboxProcess.h"
#include "support/Wait.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using testsupport::SandboxProcess;
using testsupport::waitUntil;

namespace {

constexpr int kTileSide = 100;

bool isDark(QRgb pixel) {
    return qGray(pixel) < 128;
}

// How many pixels of row `y` of `tile` are dark.
int darkPixelsInRow(const QImage& tile, int y) {
    int n = 0;
    for (int x = 0; x < tile.width(); ++x)
        n += isDark(tile.pixel(x, y)) ? 1 : 0;
    return n;
}

class SandboxPickupPictures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(photos.isValid());
        sandbox = std::make_unique<SandboxProcess>(QStringList{"--photos-dir", photos.path()});
        ASSERT_TRUE(sandbox->isRunning()) << sandbox->log().constData();
        previousRoot = plat::PhotoLibrary::shared().rootPath();
        plat::PhotoLibrary::shared().setRootPath(photos.path());
    }
    void TearDown() override {
        delete picker.data();
        plat::PhotoLibrary::shared().setRootPath(previousRoot);
    }

    QString file(const QString& name) const { return QDir(photos.path()).filePath(name); }

    // Opens the photo picker over a phone-sized window and waits until every tile shows its photo.
    void openPicker() {
        window.resize(375, 667);
        window.show();
        picker = new plat::ImagePicker;
        picker->allowsMultipleSelection = false;
        picker->maximumNumberOfSelection = 1;
        picker->present(&window);
        grid = window.findChild<QListWidget*>("photoGrid");
        ASSERT_NE(grid, nullptr);
        ASSERT_GT(grid->count(), 0);
        ASSERT_TRUE(waitUntil(
            [&] {
                for (int i = 0; i < grid->count(); ++i)
                    if (grid->item(i)->data(Qt::UserRole + 2).value<QImage>().isNull())
                        return false;
                return true;
            },
            10000));
    }

    // The tile of the photo `name` as the grid draws it.
    QImage tile(const QString& name) const {
        const QUrl url = QUrl::fromLocalFile(file(name));
        for (int i = 0; i < grid->count(); ++i)
            if (grid->item(i)->data(Qt::UserRole + 1).toUrl() == url)
                return grid->item(i)
                    ->icon()
                    .pixmap(QSize(kTileSide, kTileSide))
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
        ADD_FAILURE() << "no tile of " << qPrintable(name);
        return {};
    }

    QTemporaryDir photos;
    std::unique_ptr<SandboxProcess> sandbox;
    QString previousRoot;
    QWidget window;
    QPointer<plat::ImagePicker> picker;
    QListWidget* grid = nullptr;
};

TEST_F(SandboxPickupPictures, EachTileShowsItsOrdersNumberWhole) {
    // The same picture with everything below the code (the number's band) left white: where its tile
    // differs from the real one, the tile shows the number.
    QImage blank = QImage(file("pickup-order-2077.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(blank.height(), blank.width()) << "the number lies below the square code";
    for (int y = blank.width(); y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            blank.setPixel(x, y, qRgb(255, 255, 255));
    ASSERT_TRUE(blank.save(file("blank-2077.png")));
    openPicker();
    if (HasFatalFailure())
        return;

    const QImage withNumber = tile("pickup-order-2077.png"), without = tile("blank-2077.png");
    ASSERT_FALSE(withNumber.isNull());
    ASSERT_FALSE(without.isNull());
    int firstRow = -1, lastRow = -1;
    for (int y = 0; y < kTileSide; ++y)
        if (withNumber.copy(0, y, kTileSide, 1) != without.copy(0, y, kTileSide, 1)) {
            firstRow = firstRow < 0 ? y : firstRow;
            lastRow = y;
        }
    ASSERT_GE(firstRow, 0) << "the tile shows no number";
    int dark = 0;
    for (int y = firstRow; y <= lastRow; ++y)
        dark += darkPixelsInRow(withNumber, y);
    EXPECT_GT(dark, 0);
    // Whole: the tile's last rows are blank, so no glyph is cut at the tile's bottom edge.
    EXPECT_LT(lastRow, kTileSide - 1);
    for (const char* id : {"2077", "2078", "2079"}) {
        SCOPED_TRACE(id);
        const QImage picture = tile(QString("pickup-order-%1.png").arg(id));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(darkPixelsInRow(picture, kTileSide - 1), 0);
        EXPECT_EQ(darkPixelsInRow(picture, kTileSide - 2), 0);
    }
    // Told apart: the numbers' rows of two orders' tiles differ.
    const QImage other = tile("pickup-order-2078.png");
    EXPECT_NE(withNumber.copy(0, firstRow, kTileSide, lastRow - firstRow + 1),
              other.copy(0, firstRow, kTileSide, lastRow - firstRow + 1));
}

} // namespace
