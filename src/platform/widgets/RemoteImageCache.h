// Tessaly worker client — download and cache of remote pictures (memory and disk).
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QThreadPool;

namespace plat {

// Loads pictures by URL through one shared QNetworkAccessManager, keeping them in a memory cache (QCache)
// and a disk cache (QStandardPaths::CacheLocation + "/images"). Image views and buttons use it:
//
//     plat::RemoteImageCache::instance().load(url, button, [button](const QPixmap& image, bool ok) {...});
//
// Callbacks always arrive through the event loop (also for cached pictures), never inside load().
// Requests for the same URL share one download. Pictures from the disk cache and the network are decoded on
// a worker thread, so a screen that asks for pictures is built and painted (with its placeholders) while they
// decode; the memory cache and the callbacks are the main thread's.
//
// Pictures of the logged-in worker's own records (avatar, identity card, licence, vehicles) are asked for
// with Scope::Worker and kept on disk in a folder of their own, so removeWorkerPictures() drops them at
// logout also when an earlier run of the client cached them.
//
// The disk cache is bounded by age and size (a week since last use, 100 MiB by default): pictures unused the
// longest go first. It prunes itself on a low-priority thread of its own, a few seconds after start and
// whenever its writes take it past the size bound.
//
// The instance's network manager and threads end when the application is about to quit (or, for a host
// that never runs its event loop, as the application object starts going), before the application object
// is gone.
class RemoteImageCache : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const QPixmap& image, bool ok)>;
    using Ticket = quint64;

    enum class Scope {
        Shared, // pictures anyone may see again: orders, notices, banners
        Worker, // pictures of the logged-in worker's own records: gone at logout
    };

    static constexpr qint64 kDefaultMaxDiskBytes = 100 * 1024 * 1024;
    static constexpr qint64 kDefaultMaxDiskAgeSeconds = 7 * 24 * 3600;

    static RemoteImageCache& instance();

    // A cache of its own over the disk folder `diskFolder` (the instance uses
    // QStandardPaths::CacheLocation + "/images"). It prunes only when asked to (pruneDisk()).
    explicit RemoteImageCache(const QString& diskFolder, QObject* parent = nullptr);
    ~RemoteImageCache() override;

    // Starts loading `url`; `callback` gets the picture, or a null pixmap and false on failure (bad URL,
    // network error, data that is no picture, a picture cut short). A picture is shown and kept only whole:
    // its announced length or its compressed stream's end reached, or else its bytes reaching the end its
    // format marks (pictureIsWhole()). When `context` is given and is destroyed first, the
    // callback is dropped. Returns a ticket for cancel().
    Ticket load(const QUrl& url, QObject* context, Callback callback, Scope scope = Scope::Shared);
    Ticket load(const QUrl& url, Callback callback) { return load(url, nullptr, std::move(callback)); }

    // Drops the callback of `ticket` (the download goes on and fills the cache).
    void cancel(Ticket ticket);

    // The picture when it is in the memory cache, else a null pixmap. Never touches disk or network.
    QPixmap cachedImage(const QUrl& url) const;

    // Forgets the picture of `url` in memory and on disk; a download of it still running delivers to its
    // callbacks but keeps nothing.
    void remove(const QUrl& url);

    // Marks the picture of `url` as the worker's own (what load() with Scope::Worker does), moving a copy
    // kept on disk as shared into the worker's folder. For views that show a picture from memory without
    // calling load().
    void markWorkerPicture(const QUrl& url);
    // Forgets every picture of the worker's own, in memory and on disk, those cached by earlier runs
    // included; their downloads still running deliver but keep nothing.
    void removeWorkerPictures();

    // Empties the memory cache (and the disk cache with `alsoDisk`).
    void clear(bool alsoDisk = false);

    // Where the disk cache lives; the worker's own pictures are in its subfolder workerFolder().
    QString diskCacheFolder() const { return folder_; }
    QString workerFolder() const;
    // The file that holds the picture of `url` on disk, whether it is there or not.
    QString diskPath(const QUrl& url, Scope scope) const;

    // Bounds of the disk cache: pictures unused for longer than `maxAgeSeconds` go, and when the files
    // take more than `maxBytes` those unused the longest go until they take three quarters of it.
    void setDiskLimits(qint64 maxBytes, qint64 maxAgeSeconds);
    // Prunes the disk cache to its bounds on the cache's low-priority thread; diskPruned() follows.
    // A prune asked for while one runs follows it.
    void pruneDisk();

    // Number of downloads started since start-up (tests use it to see cache hits).
    int networkLoadCount() const { return networkLoads_; }

    QNetworkAccessManager* networkAccessManager() const { return nam_; }

    // Bounds of every download: the time-out over the whole download (default 30 s) and the picture's size
    // cap (default 16 MiB), past which the download ends as a failure.
    void setTimeoutInterval(int ms) { timeoutMs_ = ms; }
    void setMaxPictureBytes(qint64 bytes) { maxPictureBytes_ = bytes; }
    qint64 maxPictureBytes() const { return maxPictureBytes_; }

    // Ends the downloads, the network manager and the threads. Later loads fail. The instance does this
    // itself before the application object goes.
    void shutDown();
    bool isShutDown() const { return shutDown_; }

signals:
    // A prune ended; `bytesKept` is what the disk cache holds now.
    void diskPruned(qint64 bytesKept);

private:
    struct Waiter {
        Ticket ticket;
        bool hasContext;
        QPointer<QObject> context;
        Callback callback;
    };
    void deliverLater(Waiter waiter, const QPixmap& image, bool ok);
    void finished(QNetworkReply* reply);
    // Decodes `data` on the worker thread, then (on the main thread) caches the picture, writes `data` to
    // the disk cache when `fromNetwork`, and answers everyone waiting for `key`.
    void decode(const QString& key, const QUrl& url, const QByteArray& data, bool fromNetwork);
    void decoded(const QString& key, const QUrl& url, const QByteArray& data, bool fromNetwork, QImage image);
    void answer(const QString& key, const QPixmap& pixmap, bool ok);
    void fetch(const QUrl& url);
    void store(const QUrl& url, const QByteArray& data);
    void pruned(qint64 bytesKept);
    static QString key(const QUrl& url);

    QString folder_;
    QNetworkAccessManager* nam_ = nullptr;
    QThreadPool* decoder_ = nullptr;
    QThreadPool* janitor_ = nullptr; // prunes the disk cache
    // Told to a prune still running that the cache is going.
    std::shared_ptr<std::atomic_bool> stopping_ = std::make_shared<std::atomic_bool>(false);
    QSet<QString> workerKeys_; // the worker's own pictures known to this run, by URL key
    mutable QCache<QString, QPixmap> memory_;
    QHash<QString, QList<Waiter>> waiting_; // downloads in flight, by URL key
    QHash<Ticket, Waiter> parked_;          // answers known at once, waiting for the event loop
    QSet<QString> forgotten_;               // removed while their download ran: not to be kept
    Ticket nextTicket_ = 1;
    int networkLoads_ = 0;
    int timeoutMs_ = 30000;
    qint64 maxPictureBytes_ = 16 * 1024 * 1024;
    qint64 maxDiskBytes_ = kDefaultMaxDiskBytes;
    qint64 maxDiskAgeSeconds_ = kDefaultMaxDiskAgeSeconds;
    qint64 diskBytes_ = -1; // what the disk cache held after the last prune plus the writes since; -1 unknown
    qint64 writtenDuringPrune_ = 0;
    bool pruning_ = false;
    bool prunePending_ = false;
    bool shutDown_ = false;
};

} // namespace plat
