// Tessaly tests — the multi-photo picker over a folder library: preselection, the limits, the outcome; and
// camera shots written to the album.
#include "platform/media/ImagePicker.h"
#include "platform/media/Camera.h"
#include "platform/media/PhotoLibrary.h"

#include "support/Wait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Records which way the picker ended and dismisses it from both callbacks.
struct Recorder : plat::ImagePickerDelegate {
    // Stays empty until finishing, so "never finished" differs from "finished with no photos".
    std::optional<QList<QUrl>> chosen;
    bool cancelled = false;
    void imagePickerDidFinishPicking(plat::ImagePicker* picker, const QList<QUrl>& urls) override {
        chosen = urls;
        picker->dismiss();
    }
    void imagePickerDidCancel(plat::ImagePicker* picker) override {
        cancelled = true;
        picker->dismiss();
    }
};

class Picker : public ::testing::Test {
protected:
    // Writes eleven 40 x 30 JPEGs, p01 to p11, each a different shade, into a fresh folder and
    // points the shared library at it.
    void SetUp() override {
        for (int i = 1; i <= 11; ++i) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(QColor(i * 20, 80, 120));
            // Zero-padding to two digits (3 gives "p03.jpg") makes name order match number order.
            image.save(QDir(folder.path()).filePath(QString("p%1.jpg").arg(i, 2, 10, QChar('0'))));
        }
        // The library is shared across the process, so each test repoints it at its own temporary
        // folder.
        plat::PhotoLibrary::shared().setRootPath(folder.path());
        window.resize(375, 667);
        window.show();
    }
    QUrl url(int i) const {
        return QUrl::fromLocalFile(
            QDir(folder.path()).filePath(QString("p%1.jpg").arg(i, 2, 10, QChar('0'))));
    }

    QTemporaryDir folder;
    QWidget window;
    Recorder recorder;
};

TEST_F(Picker, PreselectedPhotosStartChosenAndTheTenthIsRefused) {
    auto* picker = new plat::ImagePicker;
    picker->selectedAssetURLs = {url(3)};
    picker->minimumNumberOfSelection = 2;
    picker->maximumNumberOfSelection = 9;
    picker->delegate = &recorder;
    picker->present(&window);
    auto* done = picker->findChild<QPushButton*>("doneButton");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(picker->findChild<QListWidget*>("photoGrid")->count(), 11);
    EXPECT_FALSE(done->isEnabled()) << "one photo is below the minimum";
    // Photos 1, 2 and 4 to 9 are added to the preselected one, reaching the maximum of 9; the
    // toggles of 10 and 11 are refused.
    for (int i = 1; i <= 11; ++i)
        if (i != 3)
            picker->toggleAsset(url(i));
    EXPECT_EQ(picker->selectedCount(), 9);
    EXPECT_FALSE(picker->toggleAsset(url(11)));
    // The done button's title carries the running count.
    EXPECT_EQ(done->text(), "完成(9)");
    QTest::mouseClick(done, Qt::LeftButton);
    ASSERT_TRUE(recorder.chosen.has_value());
    EXPECT_EQ(recorder.chosen->size(), 9);
    // The preselected photo comes first in the result, ahead of those picked afterwards.
    EXPECT_EQ(recorder.chosen->first(), url(3)) << "preselected photos lead";
}

TEST_F(Picker, CancelKeepsNothing) {
    auto* picker = new plat::ImagePicker;
    picker->delegate = &recorder;
    picker->present(&window);
    QTest::mouseClick(picker->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    EXPECT_TRUE(recorder.cancelled);
    EXPECT_FALSE(recorder.chosen.has_value());
}

TEST_F(Picker, ACameraShotIsWrittenToTheAlbumAndReportedLater) {
    QImage shot(200, 100, QImage::Format_RGB32);
    shot.fill(Qt::red);
    QObject context;
    QUrl written;
    bool reported = false;
    // The URL of the written file is delivered later through the event loop.
    plat::writeImageToSavedPhotosAlbum(shot, &context, [&](QUrl url) {
        written = url;
        reported = true;
    });
    EXPECT_FALSE(reported) << "reported from the event loop, not inside the call";
    ASSERT_TRUE(testsupport::waitUntil([&] { return reported; }, testsupport::machineTime(2000)));
    ASSERT_TRUE(written.isLocalFile());
    EXPECT_EQ(QImage(written.toLocalFile()).size(), QSize(200, 100));
    EXPECT_TRUE(plat::PhotoLibrary::shared().assetURLs().contains(written));

    reported = false;
    // A null image still gets its callback, with an empty URL.
    plat::writeImageToSavedPhotosAlbum(QImage(), &context, [&](QUrl url) {
        written = url;
        reported = true;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return reported; }, testsupport::machineTime(2000)));
    EXPECT_TRUE(written.isEmpty()) << "nothing written, no address";
}

TEST_F(Picker, PhotosComeNewestFirstThenByNameAndFourTilesFillEachLine) {
    // p01..p11 written within the same second: by name. One made older, one newer: last and first.
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 1; i <= 11; ++i) {
        QFile file(url(i).toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // p05 is an hour older and p09 a minute newer, so p09 leads, p05 comes last, and the rest,
        // sharing one time, go by name.
        const QDateTime when = i == 5 ? now.addSecs(-3600) : i == 9 ? now.addSecs(60) : now;
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    QList<QUrl> expected{url(9)};
    for (int i : {1, 2, 3, 4, 6, 7, 8, 10, 11})
        expected << url(i);
    expected << url(5);
    EXPECT_EQ(plat::PhotoLibrary::shared().assetURLs(), expected);

    auto* picker = new plat::ImagePicker;
    picker->delegate = &recorder;
    picker->present(&window);
    auto* grid = picker->findChild<QListWidget*>("photoGrid");
    ASSERT_NE(grid, nullptr);
    // The short spin lets the grid lay out its tiles before their rectangles are read.
    testsupport::spin(50);
    ASSERT_EQ(grid->count(), 11);
    for (int i = 0; i < grid->count(); ++i)
        EXPECT_EQ(grid->item(i)->data(Qt::UserRole + 1).toUrl(), expected.at(i)) << i;
    // Four to a line, edge to edge: what is left over on the right is under one point per tile.
    const QRect first = grid->visualItemRect(grid->item(0));
    const QRect fourth = grid->visualItemRect(grid->item(3));
    const QRect fifth = grid->visualItemRect(grid->item(4));
    EXPECT_EQ(first.left(), 0);
    EXPECT_EQ(fourth.top(), first.top());
    EXPECT_GT(fifth.top(), first.top()) << "the fifth starts the second line";
    // With four tiles to a line the leftover width is under four pixels, so for a 375-pixel
    // viewport the fourth tile must end at 372 or beyond.
    EXPECT_GE(fourth.right() + 1, grid->viewport()->width() - 3);
    picker->dismiss();
}

} // namespace
