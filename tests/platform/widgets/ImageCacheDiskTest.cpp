// Tessaly tests — the picture cache on disk: the worker's own pictures forgotten across runs, the bounds by
// age and size (least recently used first), and a process that quits with a picture download open.
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/RemoteImageCache.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using plat::RemoteImageCache;
using Scope = plat::RemoteImageCache::Scope;
using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

QByteArray png(const QColor& color, int side = 16) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Loads `url` through `cache` and waits for the answer; true when a picture came.
bool loadAndWait(RemoteImageCache& cache, const QUrl& url, Scope scope = Scope::Shared) {
    bool done = false, ok = false;
    cache.load(
        url, nullptr,
        [&](const QPixmap&, bool success) {
            ok = success;
            done = true;
        },
        scope);
    return waitUntil([&] { return done; }) && ok;
}

class PictureCacheOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"avatar", "card", "licence", "car", "order", "notice"})
            server.answer(QString("/") + name + ".png", ScriptedAnswer::text(png(Qt::darkCyan), "image/png"));
    }
    QUrl url(const QString& name) const {
        return QUrl(QString("http://127.0.0.1:%1/%2.png").arg(server.port()).arg(name));
    }
    int requestsFor(const QString& name) const { return server.requests("/" + name + ".png").size(); }
    // A cache of its own over the shared folder, as a later run of the client has.
    std::unique_ptr<RemoteImageCache> run() const {
        return std::make_unique<RemoteImageCache>(folder.path() + "/images");
    }

    ScriptedServer server{"/"};
    QTemporaryDir folder;
};

TEST_F(PictureCacheOnDisk, TheWorkersOwnPicturesGoAtLogoutAlsoWhenAnEarlierRunCachedThem) {
    {
        // The first run: the worker's screens cache their pictures, an order list and a notice theirs. The
        // licence was first shown on a shared screen, then on the worker's own from memory.
        auto first = run();
        for (const char* name : {"avatar", "card"})
            ASSERT_TRUE(loadAndWait(*first, url(name), Scope::Worker)) << name;
        for (const char* name : {"order", "notice", "licence"})
            ASSERT_TRUE(loadAndWait(*first, url(name))) << name;
        ASSERT_FALSE(first->cachedImage(url("licence")).isNull());
        first->markWorkerPicture(url("licence"));
        ASSERT_TRUE(loadAndWait(*first, url("car"), Scope::Worker));
        for (const char* name : {"avatar", "card", "licence", "car"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(QFile::exists(first->diskPath(url(name), Scope::Worker)));
            EXPECT_FALSE(QFile::exists(first->diskPath(url(name), Scope::Shared)));
        }
        EXPECT_EQ(int(QFile::permissions(first->workerFolder()) & 0x0077), 0) << "the owner's only";
    }

    // The next run knows no address of the worker's, and logs the worker out.
    auto next = run();
    ASSERT_TRUE(loadAndWait(*next, url("avatar"))) << "a shared screen may still show it from disk";
    EXPECT_EQ(requestsFor("avatar"), 1);
    next->removeWorkerPictures();
    for (const char* name : {"avatar", "card", "licence", "car"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(QFile::exists(next->diskPath(url(name), Scope::Worker)));
        EXPECT_FALSE(QFile::exists(next->diskPath(url(name), Scope::Shared)));
    }
    EXPECT_TRUE(next->cachedImage(url("avatar")).isNull())
        << "read from the worker's folder: gone from memory";
    for (const char* name : {"order", "notice"})
        EXPECT_TRUE(QFile::exists(next->diskPath(url(name), Scope::Shared))) << name;

    // A picture asked for again comes from the network; the others' pictures from disk.
    ASSERT_TRUE(loadAndWait(*next, url("card"), Scope::Worker));
    EXPECT_EQ(requestsFor("card"), 2);
    ASSERT_TRUE(loadAndWait(*next, url("order")));
    EXPECT_EQ(requestsFor("order"), 1);
}

TEST_F(PictureCacheOnDisk, AWorkersPictureOnItsWayAtLogoutIsDeliveredButNotKept) {
    ScriptedAnswer slow = ScriptedAnswer::text(png(Qt::red), "image/png");
    slow.delayMs = 300;
    server.answer("/slow.png", slow);
    auto cache = run();
    const QUrl address = url("slow");
    bool done = false, ok = false;
    cache->load(
        address, nullptr,
        [&](const QPixmap&, bool success) {
            ok = success;
            done = true;
        },
        Scope::Worker);
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "/slow.png"));
    cache->removeWorkerPictures();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(cache->cachedImage(address).isNull());
    EXPECT_FALSE(QFile::exists(cache->diskPath(address, Scope::Worker)));
}

TEST_F(PictureCacheOnDisk, AnImageViewOfTheWorkersOwnScreenKeepsItsPictureInTheWorkersFolder) {
    RemoteImageCache& cache = RemoteImageCache::instance();
    const QPixmap placeholder = plat::imageNamed("refresh_arrow");
    {
        plat::ImageView shared;
        shared.setImageWithURL(url("notice"), placeholder);
        ASSERT_TRUE(waitUntil([&] { return !shared.isLoading(); }));
    }
    plat::ImageView own;
    own.setImageWithURL(url("avatar"), placeholder, Scope::Worker);
    ASSERT_TRUE(waitUntil([&] { return !own.isLoading(); }));
    ASSERT_NE(own.image().cacheKey(), placeholder.cacheKey());
    // The notice's picture, shown by the worker's screen from memory, is the worker's from now on.
    own.setImageWithURL(url("notice"), placeholder, Scope::Worker);
    EXPECT_NE(own.image().cacheKey(), placeholder.cacheKey()) << "from memory at once";
    for (const char* name : {"avatar", "notice"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(QFile::exists(cache.diskPath(url(name), Scope::Worker)));
        EXPECT_FALSE(QFile::exists(cache.diskPath(url(name), Scope::Shared)));
    }
    // What the next run's logout finds.
    RemoteImageCache later(cache.diskCacheFolder());
    later.removeWorkerPictures();
    for (const char* name : {"avatar", "notice"})
        EXPECT_FALSE(QFile::exists(cache.diskPath(url(name), Scope::Worker))) << name;
    cache.removeWorkerPictures();
}

// A cached picture file holding `data` (random bytes when it is a size), last used `hoursAgo` hours ago.
void plant(const QString& path, const QByteArray& data, double hoursAgo) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.flush(); // a later flush would write the time of now
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(qint64(-hoursAgo * 3600)),
                                 QFileDevice::FileModificationTime));
}
QByteArray noise(int bytes) {
    QByteArray data(bytes, '\0');
    for (char& c : data)
        c = char(QRandomGenerator::global()->bounded(256));
    return data;
}

TEST_F(PictureCacheOnDisk, APruneDropsPicturesPastTheAgeThenTheLeastRecentlyUsedPastTheSize) {
    auto cache = run();
    // Bound: 10 KiB, a day; a prune past the size leaves three quarters of it (7680 bytes).
    cache->setDiskLimits(10 * 1024, 24 * 3600);
    const QByteArray picture = png(Qt::blue, 40);
    struct Planted {
        const char* name;
        Scope scope;
        double hoursAgo;
        QByteArray data;
        bool kept;
    };
    const QList<Planted> planted = {
        {"stale", Scope::Shared, 30, noise(100), false},     // past the age
        {"stale-own", Scope::Worker, 48, noise(100), false}, // the worker's folder too
        {"h1", Scope::Shared, 1.5, noise(3000), true},
        {"h2", Scope::Worker, 2, noise(3000), true},
        {"h3", Scope::Shared, 3, noise(3000), false},
        {"h4", Scope::Shared, 4, noise(3000), false},
        {"h5", Scope::Shared, 5, picture, true}, // the oldest, but shown again just now
    };
    for (const Planted& p : planted)
        plant(cache->diskPath(url(p.name), p.scope), p.data, p.hoursAgo);
    // A picture still being written (under a temporary name) is not the prune's.
    plant(cache->diskCacheFolder() + "/writing.tmp", noise(5000), 100);
    ASSERT_TRUE(loadAndWait(*cache, url("h5")));
    EXPECT_EQ(server.requestCount(), 0) << "from disk";

    QSignalSpy pruned(cache.get(), &RemoteImageCache::diskPruned);
    cache->pruneDisk();
    ASSERT_TRUE(pruned.wait(testsupport::machineTime(5000)));
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(QFile::exists(cache->diskPath(url(p.name), p.scope)), p.kept);
    }
    EXPECT_TRUE(QFile::exists(cache->diskCacheFolder() + "/writing.tmp"));
    EXPECT_EQ(pruned.first().first().toLongLong(), 6000 + picture.size());
}

TEST_F(PictureCacheOnDisk, WritesPastTheSizeBoundPruneByThemselves) {
    auto cache = run();
    const qint64 pictureBytes = png(Qt::darkCyan).size();
    // Room for two and a half pictures; no age bound.
    cache->setDiskLimits(pictureBytes * 5 / 2, 0);
    QSignalSpy pruned(cache.get(), &RemoteImageCache::diskPruned);
    cache->pruneDisk(); // what the start does: from now on the cache knows its size
    ASSERT_TRUE(pruned.wait(testsupport::machineTime(5000)));
    EXPECT_EQ(pruned.takeFirst().first().toLongLong(), 0);

    const QStringList names = {"avatar", "card", "licence", "car"};
    for (const QString& name : names) {
        ASSERT_TRUE(loadAndWait(*cache, url(name))) << qPrintable(name);
        // Written one after another, a second apart in their use.
        QFile file(cache->diskPath(url(name), Scope::Shared));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(names.indexOf(name) - 10),
                         QFileDevice::FileModificationTime);
    }
    ASSERT_TRUE(waitUntil([&] { return !pruned.isEmpty(); })) << "the third write passed the bound";
    testsupport::spin(100);
    qint64 total = 0;
    for (const QString& name : names)
        total += QFileInfo(cache->diskPath(url(name), Scope::Shared)).size();
    EXPECT_LE(total, pictureBytes * 5 / 2);
    EXPECT_FALSE(QFile::exists(cache->diskPath(url("avatar"), Scope::Shared))) << "the least recently used";
    EXPECT_TRUE(QFile::exists(cache->diskPath(url("car"), Scope::Shared))) << "the newest";
}

// Run as a child process by the test below: starts a picture download from a server that never answers and
// quits while it is open, as the client quits through its event loop.
void quitWithADownloadOpen() {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTcpSocket* peer = nullptr;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { peer = silent.nextPendingConnection(); });
    RemoteImageCache& cache = RemoteImageCache::instance();
    bool answered = false;
    cache.load(QUrl(QString("http://127.0.0.1:%1/never.png").arg(silent.serverPort())),
               [&](const QPixmap&, bool) { answered = true; });
    // Quits once the request is in: the download is open.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (peer && peer->bytesAvailable() > 0)
            QCoreApplication::quit();
    });
    poll.start(10);
    QTimer::singleShot(20000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    ASSERT_NE(peer, nullptr) << "the download never reached the server";
    EXPECT_FALSE(answered);
    // Ended with the event loop, before the application object goes.
    EXPECT_TRUE(cache.isShutDown());
    EXPECT_EQ(cache.networkAccessManager(), nullptr);
    // Loads after that fail, and nothing more reaches the network.
    cache.load(QUrl("http://127.0.0.1:1/late.png"), [&](const QPixmap&, bool) { answered = true; });
    EXPECT_EQ(cache.networkLoadCount(), 1);
}

TEST(PictureCacheAtExit, AProcessThatQuitsWithADownloadOpenEndsCleanly) {
    const char* kChild = "TESSALY_TEST_QUIT_WITH_DOWNLOAD";
    if (qEnvironmentVariableIsSet(kChild))
        return quitWithADownloadOpen();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChild, "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=PictureCacheAtExit.AProcessThatQuitsWithADownloadOpenEndsCleanly"});
    ASSERT_TRUE(child.waitForFinished(testsupport::machineTime(15000)));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(child.readAllStandardError());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << qPrintable(err);
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(out) << qPrintable(err);
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << qPrintable(out);
    EXPECT_FALSE(err.contains("Sanitizer")) << qPrintable(err);
}

} // namespace
