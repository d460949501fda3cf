// Tessaly worker client — raster map tiles from an XYZ tile server, through the network with a disk cache.
#pragma once

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace plat {

// Tiles are addressed "{z}/{x}/{y}" in the address template (e.g. "https://tiles.example/{z}/{x}/{y}.png").
// Answers land in a memory cache of recent tiles and in a disk cache under the user's cache folder, so a
// tile seen once is not fetched again while it is fresh. A tile's download has the bounds of every answer
// (time-out, size cap); a tile is shown and kept only whole, as the picture cache keeps pictures, and one
// refused leaves the disk cache. Main thread only. Its network manager ends when
// the application quits (tiles still on their way are dropped), also while a window still holds the map.
class TileSource : public QObject {
    Q_OBJECT
public:
    // A template is usable when it is an http(s) address holding "{z}", "{x}" and "{y}".
    static bool isUsableTemplate(const QString& urlTemplate);

    explicit TileSource(const QString& urlTemplate, QObject* parent = nullptr);
    ~TileSource() override;

    QString urlTemplate() const { return template_; }
    // The tile's address.
    QString urlFor(int z, int x, int y) const;
    // The tile when it is in memory; otherwise a null pixmap, and the tile is asked for (once at a time).
    QPixmap tile(int z, int x, int y);
    // Drops the requests for tiles of other zoom levels (the map zoomed away from them).
    void cancelOtherZoomLevels(int z);
    void cancelAll();
    int pendingCount() const { return int(pending_.size()); }

Q_SIGNALS:
    // A tile arrived: the map repaints.
    void tileArrived();

private:
    void finished(QNetworkReply* reply, const QString& key);

    QString template_;
    QNetworkAccessManager* network_ = nullptr;
    // Costs in KiB: about 32 MiB of recent tiles (128 of 256 x 256 pixels), a few screens' worth.
    QCache<QString, QPixmap> memory_{32 * 1024};
    QHash<QString, QPointer<QNetworkReply>> pending_;
    QHash<QString, int> pendingZoom_;
    bool ended_ = false; // the application quits: nothing more is asked for
};

} // namespace plat
