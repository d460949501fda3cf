// Tessaly tests — named images, the remote picture cache and image views that are reused.
#include "platform/widgets/Images.h"
#include "platform/foundation/ImageFormat.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/RemoteImageCache.h"
#include "platform/widgets/RenderedImageStore.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using plat::RemoteImageCache;
using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// A small picture of one colour, encoded as `format` ("PNG", "JPEG").
QByteArray encoded(const QColor& color, const char* format) {
    // Format_RGB32 has no alpha channel, so the encoded picture is fully opaque.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 95 only matters for JPEG. It keeps the single colour close enough for the later
    // centre checks, red under 16 and blue over 240.
    image.save(&buffer, format, 95);
    return bytes;
}
QByteArray png(const QColor& color) {
    return encoded(color, "PNG");
}
QByteArray jpeg(const QColor& color) {
    return encoded(color, "JPEG");
}

// The bytes of a literal, zero bytes included.
template <std::size_t N> QByteArray bytesOf(const char (&text)[N]) {
    // N counts the literal's terminating zero, so N - 1 keeps every written byte, including
    // embedded zeros that a plain const char* constructor would stop at.
    return QByteArray(text, qsizetype(N - 1));
}

QColor centre(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    // Reads the middle pixel, away from the edges where scaling or JPEG blur could shift the
    // colour.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(NamedImages, PresentNamesLoadAndMissingNamesGiveThePlaceholder) {
    EXPECT_TRUE(plat::hasImageNamed("refresh_arrow"));
    const QPixmap arrow = plat::imageNamed("refresh_arrow");
    EXPECT_FALSE(arrow.isNull());
    EXPECT_EQ(arrow.deviceIndependentSize().toSize(), QSize(16, 16));
    // Equal cacheKeys mean the second call returned the same pixmap data instead of loading the
    // file again.
    EXPECT_EQ(plat::imageNamed("refresh_arrow").cacheKey(), arrow.cacheKey()) << "loaded once, then cached";
    // A sized request is rendered for the device pixel ratio, so its pixel size is the asked size
    // times that ratio.
    EXPECT_EQ(plat::imageNamed("refresh_arrow", QSize(32, 32)).size(),
              QSize(32, 32) * arrow.devicePixelRatio());

    EXPECT_FALSE(plat::hasImageNamed("no_such_image"));
    const QPixmap missing = plat::imageNamed("no_such_image");
    ASSERT_FALSE(missing.isNull());
    // A missing name gives a picture whose centre matches placeholderImage; the empty name also
    // gives a non-null picture.
    EXPECT_EQ(centre(missing), centre(plat::placeholderImage()));
    EXPECT_FALSE(plat::iconNamed("no_such_image").isNull());
    EXPECT_FALSE(plat::imageNamed("").isNull());
}

TEST(ImageViews, APictureThatCoversTheViewMakesItOpaqueAndIsDrawnOverAllOfIt) {
    QPixmap solid(40, 30);
    solid.fill(QColor(200, 30, 30));
    // Premultiplied ARGB lets the left 20 columns be made fully transparent while the right half
    // stays solid red.
    QImage halfClear(40, 30, QImage::Format_ARGB32_Premultiplied);
    halfClear.fill(QColor(200, 30, 30));
    for (int y = 0; y < halfClear.height(); ++y)
        for (int x = 0; x < 20; ++x)
            halfClear.setPixelColor(x, y, Qt::transparent);
    const QPixmap holed = QPixmap::fromImage(halfClear);
    using Mode = plat::ImageView::ContentMode;
    struct Case {
        const char* name;
        QPixmap picture;
        Mode mode;
        qreal radius;
        bool opaque;
    };
    // Only a picture without transparent pixels that covers every pixel of the view with square
    // corners may mark it opaque. A 40x30 picture fitted into 150x60 leaves side bars, and rounded
    // corners leave the corners to the parent.
    const std::vector<Case> cases = {
        {"opaque, stretched", solid, Mode::ScaleToFill, 0, true},
        {"opaque, filled by aspect", solid, Mode::ScaleAspectFill, 0, true},
        {"opaque, fitted (bars left)", solid, Mode::ScaleAspectFit, 0, false},
        {"opaque, rounded corners", solid, Mode::ScaleToFill, 6, false},
        {"transparent pixels", holed, Mode::ScaleToFill, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(200, 200);
        // A white parent background means any pixel the view does not paint shows white in the
        // grab.
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Qt::white);
        parent.setPalette(palette);
        auto* view = new plat::ImageView(&parent);
        view->setGeometry(10, 10, 150, 60);
        view->setContentMode(c.mode);
        view->setCornerRadius(c.radius);
        view->setImage(c.picture);
        // WA_OpaquePaintEvent tells Qt the widget paints every pixel itself, so Qt does not paint
        // what lies beneath. That is why it may only be set when the picture truly covers the
        // view.
        EXPECT_EQ(view->testAttribute(Qt::WA_OpaquePaintEvent), c.opaque);
        const QImage shown = parent.grab().toImage();
        if (c.opaque) {
            // Every corner of the view shows the picture.
            for (const QPoint& p : {QPoint(10, 10), QPoint(159, 10), QPoint(10, 69), QPoint(159, 69)})
                EXPECT_EQ(shown.pixelColor(p), QColor(200, 30, 30)) << p.x() << "," << p.y();
        }
    }
    // A picture replaced by one with transparent pixels lets the parent show through again.
    QWidget parent;
    auto* view = new plat::ImageView(&parent);
    view->setImage(solid);
    EXPECT_TRUE(view->testAttribute(Qt::WA_OpaquePaintEvent));
    view->setImage(holed);
    EXPECT_FALSE(view->testAttribute(Qt::WA_OpaquePaintEvent));
    // A solid background fills the transparent half, so the view counts as opaque again.
    view->setBackgroundColor(Qt::white);
    EXPECT_TRUE(view->testAttribute(Qt::WA_OpaquePaintEvent)) << "a solid background covers the view";
}

TEST(NamedImages, ALazyImageIsRenderedWhenAskedForAndAnExplicitImageReplacesIt) {
    plat::ImageView view;
    // The size is known before any rendering, so sizeHint answers at once, and image() renders the
    // drawing when it is first asked for.
    view.setImageNamedLazily("refresh_arrow", QSize(32, 32));
    EXPECT_EQ(view.sizeHint(), QSize(32, 32));
    const QPixmap lazy = view.image();
    ASSERT_FALSE(lazy.isNull());
    EXPECT_EQ(lazy.size(), QSize(32, 32) * lazy.devicePixelRatio());

    // A second lazy request is still pending when setImage comes, and the explicit picture must
    // win.
    view.setImageNamedLazily("refresh_arrow", QSize(24, 24));
    QPixmap red(4, 4);
    red.fill(Qt::red);
    view.setImage(red);
    EXPECT_EQ(centre(view.image()), QColor(Qt::red)) << "the pending named image must not come back";
}

// Drawings rendered once are kept on disk; a start reads them back instead of rendering them again, and a
// kept file that does not hold what its header says is not used.
TEST(RenderedImages, AKeptRenderingReadsBackAsRenderedAndABrokenFileIsNotUsed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The store sits in a temporary folder, so this test never touches the shared store.
    const plat::RenderedImageStore store(dir.path() + "/kept");
    QImage picture(7, 5, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 30, y * 40, 90, 200));
    picture.setDevicePixelRatio(2);
    const QString key = plat::RenderedImageStore::keyFor("<svg/>", QSize(7, 5), 2);
    // The key depends on the pixel ratio and on the exact source text, so "<svg/>" and "<svg />"
    // get different keys.
    EXPECT_NE(key, plat::RenderedImageStore::keyFor("<svg/>", QSize(7, 5), 1));
    EXPECT_NE(key, plat::RenderedImageStore::keyFor("<svg />", QSize(7, 5), 2));
    // A key never stored loads as a null image.
    EXPECT_TRUE(store.load(key).isNull());
    ASSERT_TRUE(store.store(key, picture));
    const QImage kept = store.load(key);
    EXPECT_EQ(kept, picture);
    // The device pixel ratio comes back from the file, not only the pixels.
    EXPECT_EQ(kept.devicePixelRatio(), 2);

    QFile file(store.folder() + "/" + key);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    // Builds a copy of the good file with its index-th 32-bit word overwritten in little-endian
    // order, so each case below changes exactly one field.
    const auto withWord = [&](int index, quint32 value) {
        QByteArray bytes = whole;
        qToLittleEndian<quint32>(value, bytes.data() + 4 * index);
        return bytes;
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } broken[] = {
        {"cut short", whole.left(whole.size() - 1)},
        {"one byte more", whole + 'x'},
        {"header only", whole.left(20)},
        {"less than a header", whole.left(7)},
        {"another magic", withWord(0, 0x12345678)},
        {"a wider picture than its bytes", withWord(1, 8)},
        {"no width", withWord(1, 0)},
        {"a huge height", withWord(2, 0x40000000)},
        {"padded rows", withWord(3, 32)},
        {"no pixel ratio", withWord(4, 0)},
    };
    for (const auto& b : broken) {
        // Truncate makes the file hold exactly this case's bytes, with no tail of the good file
        // left behind.
        QFile out(store.folder() + "/" + key);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(b.bytes);
        out.close();
        EXPECT_TRUE(store.load(key).isNull()) << b.what;
    }
}

TEST(RenderedImages, ADrawingRenderedForASizeIsKeptInTheApplicationsStore) {
    // Rendering the named drawing at a size also keeps it in the shared store. Its key is built
    // from the SVG source, the size and the pixmap's ratio, exactly as the next lines rebuild it.
    const QPixmap rendered = plat::imageNamed("refresh_arrow", QSize(13, 17));
    ASSERT_FALSE(rendered.isNull());
    QFile source(":/images/refresh_arrow.svg");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString key =
        plat::RenderedImageStore::keyFor(source.readAll(), QSize(13, 17), rendered.devicePixelRatio());
    const QImage kept = plat::RenderedImageStore::shared().load(key);
    ASSERT_FALSE(kept.isNull());
    // The rendering is converted to premultiplied ARGB before comparing, since that is the format
    // in which the kept image reads back.
    EXPECT_EQ(kept, rendered.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST(ImageFormat, IsToldByTheFirstBytesNotByTheName) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* format;
    };
    // Only the leading bytes count: SVG text, a RIFF that is not WEBP, a JPEG start cut to two
    // bytes and empty data all give null.
    const Case cases[] = {
        {"png", png(Qt::red), "png"},
        {"jpeg", jpeg(Qt::red), "jpeg"},
        {"gif", bytesOf("GIF89a\x01\x00\x01\x00"), "gif"},
        {"webp", bytesOf("RIFF\x10\x00\x00\x00WEBPVP8 "), "webp"},
        {"bmp", bytesOf("BM\x36\x00"), "bmp"},
        {"svg text", QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), nullptr},
        {"riff that is not webp", bytesOf("RIFF\x10\x00\x00\x00WAVEfmt "), nullptr},
        {"a cut jpeg signature", bytesOf("\xff\xd8"), nullptr},
        {"nothing", QByteArray(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* format = plat::imageFormatOf(c.bytes);
        if (c.format)
            EXPECT_STREQ(format, c.format);
        else
            EXPECT_EQ(format, nullptr);
    }
}

class RemoteImages : public ::testing::Test {
protected:
    // slow.png answers only after 400 ms, text.png answers plain text, and jpeg.png serves JPEG
    // bytes labelled image/png.
    void SetUp() override {
        server.answer("/red.png", ScriptedAnswer::text(png(Qt::red), "image/png"));
        server.answer("/blue.png", ScriptedAnswer::text(png(Qt::blue), "image/png"));
        ScriptedAnswer slow = ScriptedAnswer::text(png(Qt::green), "image/png");
        slow.delayMs = 400;
        server.answer("/slow.png", slow);
        server.answer("/text.png", ScriptedAnswer::text("not a picture", "text/plain"));
        server.answer("/jpeg.png", ScriptedAnswer::text(jpeg(Qt::blue), "image/png"));
    }
    QUrl url(const QString& path) const {
        return QUrl(QString("http://127.0.0.1:%1%2").arg(server.port()).arg(path));
    }
    ScriptedServer server{"/"};
};

TEST_F(RemoteImages, LoadsOnceThenAnswersFromMemoryAndDisk) {
    // The cache is one shared instance, so its memory and disk outlive each test; the steps below
    // count only their own requests.
    auto& cache = RemoteImageCache::instance();
    QPixmap got;
    bool ok = false;
    int calls = 0;
    auto callback = [&](const QPixmap& image, bool success) {
        got = image;
        ok = success;
        ++calls;
    };
    struct Step {
        const char* name;
        bool dropMemoryFirst;
        int newRequests;
    };
    // The first step fetches from the network, the second finds the picture in memory, and the
    // third drops memory first and must read it from disk. Because that last step expects no
    // request, clear(false) has to leave the disk files in place.
    for (const Step& step : {Step{"network", false, 1}, Step{"memory", false, 0}, Step{"disk", true, 0}}) {
        SCOPED_TRACE(step.name);
        if (step.dropMemoryFirst)
            cache.clear(false);
        const int before = server.requestCount();
        calls = 0;
        cache.load(url("/red.png"), callback);
        // The callback comes later even on a memory hit, so callers never see it run inside
        // load().
        EXPECT_EQ(calls, 0) << "never answered inside load()";
        ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
        EXPECT_TRUE(ok);
        EXPECT_EQ(centre(got), QColor(Qt::red));
        EXPECT_EQ(server.requestCount() - before, step.newRequests);
    }
}

TEST_F(RemoteImages, TheDiskCacheIsTheOwnersOnly) {
    auto& cache = RemoteImageCache::instance();
    bool done = false;
    cache.load(url("/blue.png"), [&](const QPixmap&, bool) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    const QString folder = cache.diskCacheFolder();
    const QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    // The mask 0x0077 covers QFileDevice's group and other bits, and both the folder and its
    // parent must have none of them set.
    for (const QString& path : QStringList{folder, QFileInfo(folder).absolutePath()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(int(QFile::permissions(path) & 0x0077), 0) << "no rights for the group or others";
    }
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QFileDevice::Permissions rights = QFile::permissions(dir.filePath(name));
        EXPECT_EQ(int(rights & 0x0077), 0);
        EXPECT_TRUE(rights.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
}

TEST_F(RemoteImages, APictureDecodesByItsBytesFromTheNetworkAndFromDisk) {
    // JPEG bytes behind a ".png" address and an image/png type: the bytes decide.
    auto& cache = RemoteImageCache::instance();
    // Memory is cleared before each pass, so the first pass decodes the network answer and the
    // second decodes the file kept on disk.
    for (const bool fromDisk : {false, true}) {
        SCOPED_TRACE(fromDisk ? "disk" : "network");
        cache.clear(false);
        QPixmap got;
        bool ok = false;
        bool done = false;
        cache.load(url("/jpeg.png"), [&](const QPixmap& image, bool success) {
            got = image;
            ok = success;
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        ASSERT_TRUE(ok);
        const QColor c = centre(got);
        // JPEG is lossy, so the centre colour is checked against ranges rather than an exact blue.
        EXPECT_LT(c.red(), 16);
        EXPECT_GT(c.blue(), 240);
    }
}

TEST_F(RemoteImages, FailuresAnswerFalse) {
    struct Case {
        const char* name;
        QUrl url;
    };
    for (const Case& c : {Case{"not found", url("/missing.png")}, Case{"not a picture", url("/text.png")},
                          Case{"no address", QUrl()}}) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        bool ok = true;
        RemoteImageCache::instance().load(c.url, [&](const QPixmap& image, bool success) {
            // ok becomes true if success is reported or a non-null image arrives, so each failure
            // must deliver both false and a null pixmap.
            ok = success || !image.isNull();
            ++calls;
        });
        ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
        EXPECT_FALSE(ok);
    }
}

TEST_F(RemoteImages, AReusedViewShowsOnlyItsNewestPicture) {
    plat::ImageView view;
    const QPixmap placeholder = plat::imageNamed("refresh_arrow");
    view.setImageWithURL(url("/slow.png"), placeholder);
    EXPECT_TRUE(view.isLoading());
    // While loading, the view shows the very placeholder pixmap, as the equal cacheKey shows.
    EXPECT_EQ(view.image().cacheKey(), placeholder.cacheKey());

    // The cell is reused for another row before the slow picture arrives.
    view.setImageWithURL(url("/blue.png"), placeholder);
    ASSERT_TRUE(waitUntil([&] { return !view.isLoading(); }));
    EXPECT_EQ(centre(view.image()), QColor(Qt::blue));
    // After the slow request reaches the server, 600 ms is longer than its 400 ms delay, so its
    // late answer has arrived by the check and must have been dropped.
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(2000), "/slow.png"));
    testsupport::spin(600);
    EXPECT_EQ(centre(view.image()), QColor(Qt::blue)) << "the old answer must not land";
    EXPECT_EQ(view.imageURL(), url("/blue.png"));

    // A picture set directly wins over a pending download too; a failed one keeps the placeholder.
    view.setImageWithURL(url("/slow.png"), placeholder);
    // A picture set directly after setImageWithURL must not be replaced when the slow download
    // lands.
    view.setImage(plat::placeholderImage(QSize(8, 8)));
    testsupport::spin(600);
    EXPECT_EQ(view.image().size(), QSize(8, 8));
    view.setImageWithURL(url("/missing.png"), placeholder);
    ASSERT_TRUE(waitUntil([&] { return !view.isLoading(); }));
    // A failed download leaves the placeholder in place.
    EXPECT_EQ(view.image().cacheKey(), placeholder.cacheKey());
}

} // namespace
