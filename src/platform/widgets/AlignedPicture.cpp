// Tessaly worker client — a picture drawn into a rectangle on whole device pixels.
#include "platform/widgets/AlignedPicture.h"

#include <QPainter>

namespace plat {

void AlignedPicture::draw(QPainter& painter, const QPixmap& image, const QRectF& target, qreal dpr) {
    // toAlignedRect widens outward to whole pixels: target (0.5, 0.5, 20 x 20) becomes (0, 0, 21 x
    // 21), at ratio 2 a 42 x 42 device size.
    const QRect pixels = target.toAlignedRect();
    const QSize deviceSize = (QSizeF(pixels.size()) * dpr).toSize();
    // A picture already of that device size and ratio is drawn as it is.
    if (deviceSize == image.size() && image.devicePixelRatio() == dpr) {
        painter.drawPixmap(pixels.topLeft(), image);
        return;
    }
    // The scaled copy is rebuilt only when the source picture, the size or the ratio changes;
    // aspect ratio is ignored so it fills exactly.
    if (drawnFrom_ != image.cacheKey() || drawn_.size() != deviceSize || drawn_.devicePixelRatio() != dpr) {
        drawn_ = image.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        drawn_.setDevicePixelRatio(dpr);
        drawnFrom_ = image.cacheKey();
    }
    painter.drawPixmap(pixels.topLeft(), drawn_);
}

} // namespace plat
