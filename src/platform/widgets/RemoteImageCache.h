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

#include <functional>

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
class RemoteImageCache : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const QPixmap& image, bool ok)>;
    using Ticket = quint64;

    static RemoteImageCache& instance();

    // Starts loading `url`; `callback` gets the picture, or a null pixmap and false on failure (bad URL,
    // network error, data that is no picture). When `context` is given and is destroyed first, the
    // callback is dropped. Returns a ticket for cancel().
    Ticket load(const QUrl& url, QObject* context, Callback callback);
    Ticket load(const QUrl& url, Callback callback) { return load(url, nullptr, std::move(callback)); }

    // Drops the callback of `ticket` (the download goes on and fills the cache).
    void cancel(Ticket ticket);

    // The picture when it is in the memory cache, else a null pixmap. Never touches disk or network.
    QPixmap cachedImage(const QUrl& url) const;

    // Forgets the picture of `url` in memory and on disk; a download of it still running delivers to its
    // callbacks but keeps nothing.
    void remove(const QUrl& url);

    // Empties the memory cache (and the disk cache with `alsoDisk`).
    void clear(bool alsoDisk = false);

    // Where the disk cache lives.
    QString diskCacheFolder() const;

    // Number of downloads started since start-up (tests use it to see cache hits).
    int networkLoadCount() const { return networkLoads_; }

    QNetworkAccessManager* networkAccessManager() const { return nam_; }

    // Bounds of every download: the time-out over the whole download (default 30 s) and the picture's size
    // cap (default 16 MiB), past which the download ends as a failure.
    void setTimeoutInterval(int ms) { timeoutMs_ = ms; }
    void setMaxPictureBytes(qint64 bytes) { maxPictureBytes_ = bytes; }
    qint64 maxPictureBytes() const { return maxPictureBytes_; }

private:
    explicit RemoteImageCache(QObject* parent = nullptr);
    ~RemoteImageCache() override;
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
    QString diskPath(const QUrl& url) const;
    static QString key(const QUrl& url);

    QNetworkAccessManager* nam_ = nullptr;
    QThreadPool* decoder_ = nullptr;
    mutable QCache<QString, QPixmap> memory_;
    QHash<QString, QList<Waiter>> waiting_; // downloads in flight, by URL key
    QHash<Ticket, Waiter> parked_;          // answers known at once, waiting for the event loop
    QSet<QString> forgotten_;               // removed while their download ran: not to be kept
    Ticket nextTicket_ = 1;
    int networkLoads_ = 0;
    int timeoutMs_ = 30000;
    qint64 maxPictureBytes_ = 16 * 1024 * 1024;
};

} // namespace plat
