// Tessaly worker client — application images kept on disk as they were rendered, so a start does not render
// its drawings again.
#pragma once

#include <QImage>
#include <QString>

namespace plat {

// A folder of rendered pictures, each stored as its pixels (premultiplied ARGB32) under a key that names
// everything the rendering depended on (the drawing's bytes, the size, the pixel ratio). Reading one back is
// a file read and a copy, with no decoding. A file that does not hold exactly what its header says (cut
// short, written by something else) is not used.
class RenderedImageStore {
public:
    explicit RenderedImageStore(QString folder);

    // The store of the application's cache folder.
    static RenderedImageStore& shared();

    // The file name for a rendering of `source` (the drawing's bytes) at `pixelSize` and `ratio`.
    static QString keyFor(const QByteArray& source, const QSize& pixelSize, qreal ratio);

    // The picture stored under `key`, or a null image.
    QImage load(const QString& key) const;

    // Keeps `image` under `key` (written whole or not at all); false when it could not be written.
    bool store(const QString& key, const QImage& image) const;

    QString folder() const { return folder_; }

private:
    QString folder_;
};

} // namespace plat
