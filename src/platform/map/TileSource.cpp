// Tessaly worker client — raster map tiles from an XYZ tile server, through the network with a disk cache.
#include "platform/map/TileSource.h"
#include "platform/foundation/ApplicationExit.h"
#include "platform/foundation/ImageFormat.h"
#include "platform/net/ReplyLimits.h"

#include <QAbstractNetworkCache>
#include <QDir>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <optional>

Q_LOGGING_CATEGORY(lcMapTiles, "tessaly.platform.map.tiles")

namespace plat {
namespace {
constexpr qint64 kDiskCacheBytes = 100LL * 1024 * 1024;
// Bounds of one tile's download, as for every other answer: a tile is tens of kilobytes.
constexpr int kTileTimeoutMs = 30000;
constexpr qint64 kMaxTileBytes = 4 * 1024 * 1024;
} // namespace

bool TileSource::isUsableTemplate(const QString& urlTemplate) {
    const QUrl url(urlTemplate);
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") &&
           urlTemplate.contains("{z}") && urlTemplate.contains("{x}") && urlTemplate.contains("{y}");
}

TileSource::TileSource(const QString& urlTemplate, QObject* parent)
    : QObject(parent), template_(urlTemplate), network_(new QNetworkAccessManager(this)) {
    auto* disk = new QNetworkDiskCache(network_);
    disk->setCacheDirectory(
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath("map-tiles"));
    disk->setMaximumCacheSize(kDiskCacheBytes);
    network_->setCache(disk);
    // A map in a window that outlives the event loop would keep the manager's HTTP thread past the
    // application object: it ends with the application.
    runBeforeApplicationEnds(this, [this] {
        ended_ = true;
        cancelAll();
        network_->clearConnectionCache(); // ends the HTTP thread
    });
}

TileSource::~TileSource() {
    cancelAll();
}

QString TileSource::urlFor(int z, int x, int y) const {
    QString url = template_;
    url.replace("{z}", QString::number(z))
        .replace("{x}", QString::number(x))
        .replace("{y}", QString::number(y));
    return url;
}

QPixmap TileSource::tile(int z, int x, int y) {
    const QString key = QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y);
    if (QPixmap* cached = memory_.object(key))
        return *cached;
    if (pending_.contains(key) || ended_)
        return {};
    QNetworkRequest request{QUrl(urlFor(z, x, y))};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("tessaly-worker-client"));
    acceptCompressed(request);
    QNetworkReply* reply = network_->get(request);
    limitReply(reply, kTileTimeoutMs, kMaxTileBytes);
    pending_.insert(key, reply);
    pendingZoom_.insert(key, z);
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] { finished(reply, key); });
    return {};
}

void TileSource::finished(QNetworkReply* reply, const QString& key) {
    reply->deleteLater();
    if (pending_.value(key) != reply)
        return;
    pending_.remove(key);
    pendingZoom_.remove(key);
    // The disk cache keeps what Qt took for a whole answer (one without an error) as it finished: a tile
    // refused here leaves it. A tile kept earlier stays when the network failed.
    const auto refuse = [this, reply, &key](const QString& why) {
        qCDebug(lcMapTiles) << "tile" << key << "failed:" << why;
        QAbstractNetworkCache* cache = network_->cache();
        if (cache && reply->error() == QNetworkReply::NoError) {
            cache->remove(reply->request().url());
            cache->remove(reply->url());
        }
    };
    if (const std::optional<NetError> broken = transportFailure(reply)) {
        refuse(broken->message);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        refuse(reply->errorString());
        return;
    }
    const ReplyBody body = replyBody(reply, kMaxTileBytes);
    if (body.error) {
        refuse(body.error->message);
        return;
    }
    // Where the transfer did not prove the length, the picture's own end must be there: readers decode
    // most formats cut short into a whole-size picture, grey or blank where the bytes stop.
    if (!body.lengthProven && !pictureIsWhole(body.bytes)) {
        refuse(QStringLiteral("cut short of its end"));
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(decodeImage(body.bytes));
    if (pixmap.isNull()) {
        refuse(QStringLiteral("not an image"));
        return;
    }
    const qsizetype kib = std::max<qsizetype>(1, qsizetype(pixmap.width()) * pixmap.height() * 4 / 1024);
    memory_.insert(key, new QPixmap(pixmap), kib);
    Q_EMIT tileArrived();
}

void TileSource::cancelOtherZoomLevels(int z) {
    const QStringList keys = pending_.keys();
    for (const QString& key : keys) {
        if (pendingZoom_.value(key) == z)
            continue;
        QPointer<QNetworkReply> reply = pending_.take(key);
        pendingZoom_.remove(key);
        if (reply)
            reply->abort();
    }
}

void TileSource::cancelAll() {
    const auto replies = pending_;
    pending_.clear();
    pendingZoom_.clear();
    for (const QPointer<QNetworkReply>& reply : replies)
        if (reply)
            reply->abort();
}

} // namespace plat
