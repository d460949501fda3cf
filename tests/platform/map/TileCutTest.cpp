// Tessaly tests — map tiles are shown and kept only whole: every picture format, whole and cut short, in
// every framing; a whole one is shown again from the disk cache.
#include "platform/map/TileSource.h"
#include "platform/net/CutPictures.h"
#include "support/Wait.h"

#include <QDir>
#include <QNetworkDiskCache>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

TEST(MapTileCuts, ATileIsShownAndKeptOnlyWhole) {
    const QString diskFolder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath("map-tiles");
    QDir(diskFolder).removeRecursively();
    int n = 0;
    for (testsupport::CutPicture& c : testsupport::cutPictures()) {
        SCOPED_TRACE(c.name);
        c.cut.headers = "Cache-Control: max-age=3600\r\n"; // fresh for a later map
        testsupport::CutServer server(c.cut);
        plat::TileSource tiles(server.baseUrl() + "{z}/{x}/{y}");
        for (int i = 0; i < c.tries; ++i) {
            const int x = ++n;
            QSignalSpy arrived(&tiles, &plat::TileSource::tileArrived);
            EXPECT_TRUE(tiles.tile(3, x, 5).isNull());
            ASSERT_TRUE(waitUntil([&] { return tiles.pendingCount() == 0; }, testsupport::machineTime(5000)));
            EXPECT_EQ(arrived.count(), c.whole ? 1 : 0);
            const QPixmap shown = tiles.tile(3, x, 5); // from memory when it arrived, else asked for again
            EXPECT_EQ(shown.isNull(), !c.whole);
            if (c.whole) {
                EXPECT_EQ(shown.size(), c.size);
            }
            tiles.cancelAll();
            QNetworkDiskCache disk;
            disk.setCacheDirectory(diskFolder);
            EXPECT_EQ(disk.metaData(QUrl(tiles.urlFor(3, x, 5))).isValid(), c.whole);
            if (c.whole) {
                // A later map shows it from the disk cache, as it came over the wire.
                const int asked = server.requests();
                plat::TileSource later(tiles.urlTemplate());
                EXPECT_TRUE(later.tile(3, x, 5).isNull());
                ASSERT_TRUE(
                    waitUntil([&] { return later.pendingCount() == 0; }, testsupport::machineTime(5000)));
                EXPECT_EQ(later.tile(3, x, 5).size(), c.size);
                EXPECT_EQ(server.requests(), asked);
            }
        }
    }
}

} // namespace
