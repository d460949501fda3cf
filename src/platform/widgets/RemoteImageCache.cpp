// Tessaly worker client — download and cache of remote pictures (memory and disk).
#include "platform/widgets/RemoteImageCache.h"

#include "platform/foundation/ApplicationExit.h"
#include "platform/foundation/ImageFormat.h"
#include "platform/net/ReplyLimits.h"
#include "platform/widgets/WidgetsLogging.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace plat {

namespace {
constexpr int kMemoryCacheKiB = 48 * 1024;
// The first prune waits until the start's own disk and screen work is done.
constexpr int kStartPruneDelayMs = 5000;
// A picture read from disk counts as used again when its last use is older than this: the least recently
// used order needs no finer grain, and most reads then write nothing.
constexpr qint64 kTouchAfterSeconds = 3600;
const QString kWorkerFolderName = QStringLiteral("worker");
constexpr auto kFolderRights = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

int costOf(const QPixmap& pixmap) {
    return qMax(1, int(qint64(pixmap.width()) * pixmap.height() * 4 / 1024));
}

// A cached picture's file name: the 40 hex digits of its address's hash. Anything else in the folders (a
// picture still being written under a temporary name) is left alone.
bool isPictureFile(const QString& name) {
    if (name.size() != 40)
        return false;
    for (QChar c : name)
        if (!c.isDigit() && (c < 'a' || c > 'f'))
            return false;
    return true;
}

// Removes from `folders` the pictures unused for longer than `maxAgeSeconds`, then, while they take more
// than `maxBytes`, those unused the longest until they take three quarters of it (so a full cache is not
// scanned again after every write). A bound <= 0 is off. Returns the bytes kept (-1 when stopped).
qint64 pruneFolders(const QStringList& folders, qint64 maxBytes, qint64 maxAgeSeconds,
                    const std::atomic_bool& stopping) {
    struct Entry {
        QString path;
        qint64 size;
        qint64 usedAt;
    };
    QList<Entry> entries;
    qint64 total = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            if (stopping)
                return -1;
            it.next();
            const QFileInfo info = it.fileInfo();
            if (!isPictureFile(info.fileName()))
                continue;
            const qint64 usedAt = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
            if (maxAgeSeconds > 0 && now - usedAt > maxAgeSeconds * 1000) {
                QFile::remove(info.filePath());
                continue;
            }
            entries.append({info.filePath(), info.size(), usedAt});
            total += info.size();
        }
    }
    if (maxBytes <= 0 || total <= maxBytes)
        return total;
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.usedAt < b.usedAt; });
    const qint64 target = maxBytes / 4 * 3;
    for (const Entry& e : std::as_const(entries)) {
        if (total <= target || stopping)
            break;
        if (QFile::remove(e.path))
            total -= e.size;
    }
    return stopping ? -1 : total;
}

// The cached picture `file` was used now (its modification time is its last use).
void touch(QFile& file) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (file.fileTime(QFileDevice::FileModificationTime).secsTo(now) > kTouchAfterSeconds)
        file.setFileTime(now, QFileDevice::FileModificationTime);
}

QPointer<RemoteImageCache>& theInstance() {
    static QPointer<RemoteImageCache> cache;
    return cache;
}

} // namespace

RemoteImageCache& RemoteImageCache::instance() {
    QPointer<RemoteImageCache>& cache = theInstance();
    if (!cache) {
        cache = new RemoteImageCache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                         QStringLiteral("/images"),
                                     qApp);
        // Its manager and threads end before the application object goes.
        plat::runBeforeApplicationEnds(cache.data(), [c = cache.data()] { c->shutDown(); });
        QTimer::singleShot(kStartPruneDelayMs, cache.data(), &RemoteImageCache::pruneDisk);
    }
    return *cache;
}

RemoteImageCache::RemoteImageCache(const QString& diskFolder, QObject* parent)
    : QObject(parent), folder_(diskFolder), nam_(new QNetworkAccessManager(this)),
      decoder_(new QThreadPool(this)), janitor_(new QThreadPool(this)) {
    memory_.setMaxCost(kMemoryCacheKiB);
    // One thread: pictures arrive one after another, and a second thread would only contend with the
    // main thread's painting.
    decoder_->setMaxThreadCount(1);
    decoder_->setExpiryTimeout(5000);
    // Pruning is never urgent: it yields to the decoder and the main thread.
    janitor_->setMaxThreadCount(1);
    janitor_->setExpiryTimeout(1000);
    janitor_->setThreadPriority(QThread::LowestPriority);
}

RemoteImageCache::~RemoteImageCache() {
    shutDown();
}

void RemoteImageCache::shutDown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    stopping_->store(true);
    // Downloads end unanswered: the screens that waited for them are going too.
    if (nam_) {
        for (QNetworkReply* reply : nam_->findChildren<QNetworkReply*>()) {
            reply->disconnect(this);
            reply->abort();
        }
        delete nam_;
        nam_ = nullptr;
    }
    // A decode still running posts its picture to this object, which drops it from now on; a prune
    // stops at its next file.
    for (QThreadPool* pool : {decoder_, janitor_}) {
        if (!pool)
            continue;
        pool->clear();
        pool->waitForDone();
        delete pool;
    }
    decoder_ = nullptr;
    janitor_ = nullptr;
    waiting_.clear();
    parked_.clear();
    forgotten_.clear();
    memory_.clear();
}

QString RemoteImageCache::key(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

QString RemoteImageCache::workerFolder() const {
    return folder_ + '/' + kWorkerFolderName;
}

QString RemoteImageCache::diskPath(const QUrl& url, Scope scope) const {
    const QByteArray hash = QCryptographicHash::hash(key(url).toUtf8(), QCryptographicHash::Sha1).toHex();
    return (scope == Scope::Worker ? workerFolder() : folder_) + '/' + QString::fromLatin1(hash);
}

QPixmap RemoteImageCache::cachedImage(const QUrl& url) const {
    if (const QPixmap* hit = memory_.object(key(url)))
        return *hit;
    return {};
}

void RemoteImageCache::clear(bool alsoDisk) {
    memory_.clear();
    if (alsoDisk) {
        QDir(diskCacheFolder()).removeRecursively();
        diskBytes_ = diskBytes_ < 0 ? -1 : 0;
    }
}

void RemoteImageCache::remove(const QUrl& url) {
    if (!url.isValid() || url.isEmpty())
        return;
    const QString k = key(url);
    memory_.remove(k);
    QFile::remove(diskPath(url, Scope::Shared));
    QFile::remove(diskPath(url, Scope::Worker));
    // A download still running for it must not put it back.
    if (waiting_.contains(k))
        forgotten_.insert(k);
}

void RemoteImageCache::markWorkerPicture(const QUrl& url) {
    if (!url.isValid() || url.isEmpty())
        return;
    const QString k = key(url);
    if (workerKeys_.contains(k))
        return;
    workerKeys_.insert(k);
    // A copy kept as shared (a shared screen showed it first, or an older client kept it) moves over.
    const QString shared = diskPath(url, Scope::Shared);
    if (!QFile::exists(shared))
        return;
    if (!QDir().mkpath(workerFolder()) || !QFile::rename(shared, diskPath(url, Scope::Worker)))
        QFile::remove(shared);
    QFile::setPermissions(workerFolder(), kFolderRights);
}

void RemoteImageCache::removeWorkerPictures() {
    for (const QString& k : std::as_const(workerKeys_)) {
        memory_.remove(k);
        // A download or decode still running for it must not put it back.
        if (waiting_.contains(k))
            forgotten_.insert(k);
    }
    workerKeys_.clear();
    // Also those an earlier run kept: the folder is the record of what was the worker's.
    QDir(workerFolder()).removeRecursively();
}

void RemoteImageCache::setDiskLimits(qint64 maxBytes, qint64 maxAgeSeconds) {
    maxDiskBytes_ = maxBytes;
    maxDiskAgeSeconds_ = maxAgeSeconds;
}

void RemoteImageCache::pruneDisk() {
    if (shutDown_ || !janitor_)
        return;
    if (pruning_) {
        prunePending_ = true;
        return;
    }
    pruning_ = true;
    writtenDuringPrune_ = 0;
    const QStringList folders{folder_, workerFolder()};
    const qint64 maxBytes = maxDiskBytes_;
    const qint64 maxAge = maxDiskAgeSeconds_;
    // The janitor ends before this object goes (shutDown() waits for it), so `this` outlives the task.
    janitor_->start([this, folders, maxBytes, maxAge, stopping = stopping_] {
        const qint64 kept = pruneFolders(folders, maxBytes, maxAge, *stopping);
        QMetaObject::invokeMethod(
            this, [this, kept] { pruned(kept); }, Qt::QueuedConnection);
    });
}

void RemoteImageCache::pruned(qint64 bytesKept) {
    pruning_ = false;
    if (shutDown_ || bytesKept < 0)
        return;
    // Pictures written while the prune ran may or may not be in its count: counted again, at worst the
    // next prune comes a little early.
    diskBytes_ = bytesKept + writtenDuringPrune_;
    emit diskPruned(bytesKept);
    if (prunePending_) {
        prunePending_ = false;
        pruneDisk();
    }
}

void RemoteImageCache::deliverLater(Waiter waiter, const QPixmap& image, bool ok) {
    const Ticket ticket = waiter.ticket;
    // Parked under its ticket, so cancel() can still drop it before it runs.
    parked_.insert(ticket, std::move(waiter));
    QTimer::singleShot(0, this, [this, ticket, image, ok] {
        const Waiter w = parked_.take(ticket);
        if ((w.hasContext && !w.context) || !w.callback)
            return;
        w.callback(image, ok);
    });
}

RemoteImageCache::Ticket RemoteImageCache::load(const QUrl& url, QObject* context, Callback callback,
                                                Scope scope) {
    Waiter waiter{nextTicket_++, context != nullptr, context, std::move(callback)};
    const Ticket ticket = waiter.ticket;
    if (!url.isValid() || url.isEmpty() || shutDown_) {
        deliverLater(std::move(waiter), QPixmap(), false);
        return ticket;
    }
    if (scope == Scope::Worker)
        markWorkerPicture(url);
    const QString k = key(url);
    if (const QPixmap* hit = memory_.object(k)) {
        deliverLater(std::move(waiter), *hit, true);
        return ticket;
    }
    if (auto it = waiting_.find(k); it != waiting_.end()) {
        it->append(std::move(waiter));
        return ticket;
    }
    waiting_[k].append(std::move(waiter));
    // A worker's picture is kept only in the worker's folder; a shared one may be there too when a screen
    // of the worker's own asked for it first.
    const bool worker = workerKeys_.contains(k);
    for (Scope kept : {Scope::Shared, Scope::Worker}) {
        if (worker && kept == Scope::Shared)
            continue;
        QFile file(diskPath(url, kept));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (kept == Scope::Worker)
            workerKeys_.insert(k);
        touch(file);
        decode(k, url, file.readAll(), false);
        return ticket;
    }
    fetch(url);
    return ticket;
}

void RemoteImageCache::fetch(const QUrl& url) {
    if (!nam_) {
        const QString k = key(url);
        QTimer::singleShot(0, this, [this, k] { answer(k, QPixmap(), false); });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    acceptCompressed(request);
    QNetworkReply* reply = nam_->get(request);
    limitReply(reply, timeoutMs_, maxPictureBytes_);
    ++networkLoads_;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void RemoteImageCache::decode(const QString& key, const QUrl& url, const QByteArray& data, bool fromNetwork) {
    decoder_->start([this, key, url, data, fromNetwork] {
        // Decoded in the format the bytes name, so only that format's reader is loaded. A file of a format
        // that marks its end and lacks it was cut short (an older client kept such pictures): fetched again.
        QImage image =
            fromNetwork || !imageFormatOf(data) || pictureIsWhole(data) ? decodeImage(data) : QImage();
        // In the layout a picture on the screen is kept in, so making the pixmap copies nothing.
        if (!image.isNull()) {
            const QImage::Format kept =
                image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
            if (image.format() != kept)
                image.convertTo(kept);
        }
        QMetaObject::invokeMethod(
            this,
            [this, key, url, data, fromNetwork, image = std::move(image)]() mutable {
                decoded(key, url, data, fromNetwork, std::move(image));
            },
            Qt::QueuedConnection);
    });
}

void RemoteImageCache::decoded(const QString& key, const QUrl& url, const QByteArray& data, bool fromNetwork,
                               QImage image) {
    if (shutDown_)
        return;
    if (image.isNull()) {
        if (fromNetwork) {
            qCDebug(lcWidgets) << "picture failed" << url.toString(QUrl::RemoveQuery) << "no picture";
            forgotten_.remove(key);
            answer(key, QPixmap(), false);
        } else {
            // A damaged cached file: the picture is fetched again.
            fetch(url);
        }
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(std::move(image));
    // Removed while it was on its way: delivered to those waiting, kept nowhere.
    if (!forgotten_.remove(key)) {
        memory_.insert(key, new QPixmap(pixmap), costOf(pixmap));
        if (fromNetwork)
            store(url, data);
    }
    answer(key, pixmap, true);
}

void RemoteImageCache::answer(const QString& key, const QPixmap& pixmap, bool ok) {
    const auto list = waiting_.take(key);
    for (const Waiter& w : list) {
        if (w.hasContext && !w.context)
            continue;
        if (w.callback)
            w.callback(pixmap, ok);
    }
}

void RemoteImageCache::finished(QNetworkReply* reply) {
    reply->deleteLater();
    const QUrl url = reply->request().url();
    const QString k = key(url);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only an answer over HTTP has a transfer to break (a local file's has no status).
    std::optional<NetError> broken = status != 0 ? transportFailure(reply) : std::nullopt;
    if (!broken && reply->error() == QNetworkReply::NoError &&
        (status == 0 || (status >= 200 && status < 300))) {
        ReplyBody body = replyBody(reply, maxPictureBytes_); // an ended download is closed: no body
        // Where the transfer did not prove the length, the picture's own end must be there: readers
        // decode most formats cut short into a whole-size picture, grey or blank where the bytes stop.
        if (!body.error && !body.lengthProven && !pictureIsWhole(body.bytes)) {
            NetError cut;
            cut.domain = "plat.net";
            cut.code = int(QNetworkReply::RemoteHostClosedError);
            cut.message = QStringLiteral("picture cut short of its end");
            cut.httpStatus = status;
            body.error = cut;
        }
        if (!body.error) {
            decode(k, url, body.bytes, true);
            return;
        }
        broken = body.error;
    }
    qCDebug(lcWidgets) << "picture failed" << url.toString(QUrl::RemoveQuery)
                       << (broken ? broken->message : reply->errorString());
    forgotten_.remove(k);
    answer(k, QPixmap(), false);
}

void RemoteImageCache::store(const QUrl& url, const QByteArray& data) {
    // Pictures of the worker's orders and account: the folders and every file are the owner's only.
    const bool worker = workerKeys_.contains(key(url));
    const QString folder = worker ? workerFolder() : folder_;
    if (!QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder_, kFolderRights);
    QFile::setPermissions(QFileInfo(folder_).absolutePath(), kFolderRights);
    if (worker)
        QFile::setPermissions(folder, kFolderRights);
    const QString path = diskPath(url, worker ? Scope::Worker : Scope::Shared);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(data);
    if (!file.commit())
        return;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (pruning_)
        writtenDuringPrune_ += data.size();
    if (diskBytes_ < 0)
        return; // not counted yet: the start's prune counts it
    diskBytes_ += data.size();
    if (maxDiskBytes_ > 0 && diskBytes_ > maxDiskBytes_)
        pruneDisk();
}

void RemoteImageCache::cancel(Ticket ticket) {
    if (ticket == 0)
        return;
    if (auto it = parked_.find(ticket); it != parked_.end()) {
        it->callback = nullptr;
        return;
    }
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        auto& list = it.value();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].ticket == ticket) {
                list[i].callback = nullptr;
                return;
            }
        }
    }
}

} // namespace plat
