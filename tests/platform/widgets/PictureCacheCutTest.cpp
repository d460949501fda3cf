// Tessaly tests — the picture cache shows and keeps a picture only whole: every format, whole and cut short,
// in every framing, and a picture an older client kept cut short is fetched again.
#include "platform/net/CutPictures.h"
#include "platform/widgets/RemoteImageCache.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using plat::RemoteImageCache;
using testsupport::waitUntil;

namespace {

TEST(PictureCacheCuts, APictureIsShownAndKeptOnlyWhole) {
    QTemporaryDir folder;
    RemoteImageCache cache(folder.path() + "/images");
    cache.setTimeoutInterval(testsupport::machineTime(5000)); // only a cut ends these
    int n = 0;
    for (const testsupport::CutPicture& c : testsupport::cutPictures()) {
        SCOPED_TRACE(c.name);
        testsupport::CutServer server(c.cut);
        for (int i = 0; i < c.tries; ++i) {
            const QUrl url(server.baseUrl() + QString("p%1").arg(++n));
            std::optional<bool> ok;
            QSize size;
            cache.load(url, [&](const QPixmap& pixmap, bool success) {
                ok = success;
                size = pixmap.size();
            });
            ASSERT_TRUE(waitUntil([&] { return ok.has_value(); }, testsupport::machineTime(5000)));
            EXPECT_EQ(*ok, c.whole);
            EXPECT_EQ(QFile::exists(cache.diskPath(url, RemoteImageCache::Scope::Shared)), c.whole);
            EXPECT_EQ(cache.cachedImage(url).isNull(), !c.whole);
            if (c.whole) {
                EXPECT_EQ(size, c.size);
            }
        }
    }
}

TEST(PictureCacheCuts, APictureKeptCutShortIsFetchedAgain) {
    QTemporaryDir folder;
    const auto pictures = testsupport::cutpictures::pictures();
    const testsupport::cutpictures::Picture& jpeg = pictures.front();
    testsupport::Cut whole;
    whole.body = jpeg.bytes;
    whole.sent = whole.body.size();
    whole.contentType = jpeg.contentType;
    testsupport::CutServer server(whole);
    const QUrl url(server.baseUrl() + "banner.jpg");
    // What an older client kept of a banner cut at half, which decodes into a whole-size picture.
    {
        RemoteImageCache older(folder.path() + "/images");
        const QString path = older.diskPath(url, RemoteImageCache::Scope::Shared);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg.bytes.left(jpeg.bytes.size() / 2));
    }
    RemoteImageCache cache(folder.path() + "/images");
    std::optional<bool> ok;
    cache.load(url, [&](const QPixmap&, bool success) { ok = success; });
    ASSERT_TRUE(waitUntil([&] { return ok.has_value(); }, testsupport::machineTime(5000)));
    EXPECT_TRUE(*ok);
    EXPECT_EQ(server.requests(), 1);
    QFile kept(cache.diskPath(url, RemoteImageCache::Scope::Shared));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), jpeg.bytes);
}

} // namespace
