// Tessaly worker client — a picture drawn into a rectangle on whole device pixels.
#pragma once

#include <QPixmap>
#include <QRectF>

class QPainter;

namespace plat {

// Draws a picture into `target` widened to whole pixels. A picture that does not match those pixels is
// scaled once and kept for as long as the picture, the size and the pixel ratio stay the same, rather than at
// every repaint (a slide, a countdown or a map beside it repaints the widget many times).
class AlignedPicture {
public:
    void draw(QPainter& painter, const QPixmap& image, const QRectF& target, qreal devicePixelRatio);

private:
    QPixmap drawn_;
    qint64 drawnFrom_ = 0;
};

} // namespace plat
