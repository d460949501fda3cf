// Tessaly worker client — download and cache of remote pictures (memory and disk).
#include "platform/widgets/RemoteImageCache.h"
#include "platform/foundation/ImageFormat.h"
#include "platform/net/ReplyLimits.h"
#include "platform/widgets/WidgetsLogging.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

namespace plat {

namespace {
constexpr int kMemoryCacheKiB = 48 * 1024;

int costOf(const QPixmap& pixmap) {
    return qMax(1, int(qint64(pixmap.width()) * pixmap.height() * 4 / 1024));
}
} // namespace

RemoteImageCache& RemoteImageCache::instance() {
    static RemoteImageCache* cache = new RemoteImageCache(qApp);
    return *cache;
}

RemoteImageCache::RemoteImageCache(QObject* parent)
    : QObject(parent), nam_(new QNetworkAccessManager(this)), decoder_(new QThreadPool(this)) {
    memory_.setMaxCost(kMemoryCacheKiB);
    // One thread: pictures arrive one after another, and a second thread would only contend with the
    // main thread's painting.
    decoder_->setMaxThreadCount(1);
    decoder_->setExpiryTimeout(5000);
}

RemoteImageCache::~RemoteImageCache() {
    // A decode still running posts its picture to this object: it ends first (what it posts is dropped
    // with the object).
    decoder_->clear();
    decoder_->waitForDone();
}

QString RemoteImageCache::key(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

QString RemoteImageCache::diskCacheFolder() const {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/images";
}

QString RemoteImageCache::diskPath(const QUrl& url) const {
    const QByteArray hash = QCryptographicHash::hash(key(url).toUtf8(), QCryptographicHash::Sha1).toHex();
    return diskCacheFolder() + '/' + QString::fromLatin1(hash);
}

QPixmap RemoteImageCache::cachedImage(const QUrl& url) const {
    if (const QPixmap* hit = memory_.object(key(url)))
        return *hit;
    return {};
}

void RemoteImageCache::clear(bool alsoDisk) {
    memory_.clear();
    if (alsoDisk)
        QDir(diskCacheFolder()).removeRecursively();
}

void RemoteImageCache::remove(const QUrl& url) {
    if (!url.isValid() || url.isEmpty())
        return;
    const QString k = key(url);
    memory_.remove(k);
    QFile::remove(diskPath(url));
    // A download still running for it must not put it back.
    if (waiting_.contains(k))
        forgotten_.insert(k);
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

RemoteImageCache::Ticket RemoteImageCache::load(const QUrl& url, QObject* context, Callback callback) {
    Waiter waiter{nextTicket_++, context != nullptr, context, std::move(callback)};
    const Ticket ticket = waiter.ticket;
    if (!url.isValid() || url.isEmpty()) {
        deliverLater(std::move(waiter), QPixmap(), false);
        return ticket;
    }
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
    QFile file(diskPath(url));
    if (file.open(QIODevice::ReadOnly)) {
        decode(k, url, file.readAll(), false);
        return ticket;
    }
    fetch(url);
    return ticket;
}

void RemoteImageCache::fetch(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = nam_->get(request);
    limitReply(reply, timeoutMs_, maxPictureBytes_);
    ++networkLoads_;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void RemoteImageCache::decode(const QString& key, const QUrl& url, const QByteArray& data, bool fromNetwork) {
    decoder_->start([this, key, url, data, fromNetwork] {
        // Decoded in the format the bytes name, so only that format's reader is loaded.
        QImage image = decodeImage(data);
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
    const QByteArray data = reply->isOpen() ? reply->readAll() : QByteArray(); // an ended download is closed
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300))) {
        decode(k, url, data, true);
        return;
    }
    qCDebug(lcWidgets) << "picture failed" << url.toString(QUrl::RemoveQuery) << reply->errorString();
    forgotten_.remove(k);
    answer(k, QPixmap(), false);
}

void RemoteImageCache::store(const QUrl& url, const QByteArray& data) {
    // Pictures of the worker's orders and account: the folder and every file are the owner's only.
    const QString folder = diskCacheFolder();
    if (!QDir().mkpath(folder))
        return;
    constexpr auto kFolderRights = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(folder, kFolderRights);
    QFile::setPermissions(QFileInfo(folder).absolutePath(), kFolderRights);
    QSaveFile file(diskPath(url));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
        if (file.commit())
            QFile::setPermissions(diskPath(url), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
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
