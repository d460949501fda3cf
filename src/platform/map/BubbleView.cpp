// Tessaly worker client — the bubble the map shows above a selected pin, with the pin's title.
#include "platform/map/BubbleView.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace plat {
namespace {
constexpr int kPaddingX = 12;
constexpr int kPaddingY = 8;
// Wider titles are cut to this width here and elided with "…" when painted.
constexpr int kMaxTextWidth = 220;
constexpr int kPointerHalfWidth = 7;
} // namespace

BubbleView::BubbleView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bubble"));
    setAttribute(Qt::WA_TranslucentBackground);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
}

void BubbleView::setTitle(const QString& title) {
    title_ = title;
    const QFontMetrics metrics(font());
    const int textWidth = std::min(kMaxTextWidth, metrics.horizontalAdvance(title_));
    // For a title 300 px wide, the width is min(220, 300) + 2·12 = 244. The height is the font's
    // line height + 16 + 8 for the pointer.
    resize(textWidth + 2 * kPaddingX, metrics.height() + 2 * kPaddingY + kPointerHeight);
    update();
}

void BubbleView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half-pixel offsets put the 1 px border on pixel centres. The bottom kPointerHeight pixels
    // stay free for the pointer.
    const QRectF box(0.5, 0.5, width() - 1.0, height() - kPointerHeight - 1.0);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    QPainterPath pointer;
    const double cx = width() / 2.0;
    // The pointer starts one pixel inside the box, so the united path has no border line between
    // box and pointer.
    pointer.moveTo(cx - kPointerHalfWidth, box.bottom() - 1);
    pointer.lineTo(cx, height() - 0.5);
    pointer.lineTo(cx + kPointerHalfWidth, box.bottom() - 1);
    pointer.closeSubpath();
    path = path.united(pointer);
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(pressed_ ? QColor(235, 235, 235) : Qt::white);
    p.drawPath(path);
    p.setPen(QColor(51, 51, 51));
    const QRect textRect(kPaddingX, kPaddingY, width() - 2 * kPaddingX, int(box.height()) - 2 * kPaddingY);
    p.drawText(textRect, Qt::AlignCenter,
               QFontMetrics(font()).elidedText(title_, Qt::ElideRight, textRect.width()));
}

void BubbleView::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    update();
    // Accepted so the press does not reach the widget beneath.
    event->accept();
}

void BubbleView::mouseReleaseEvent(QMouseEvent* event) {
    // A tap needs both press and release on the bubble. Moving off before releasing only clears
    // the pressed look.
    const bool inside = rect().contains(event->position().toPoint());
    const bool wasPressed = pressed_;
    pressed_ = false;
    update();
    event->accept();
    if (wasPressed && inside)
        Q_EMIT tapped();
}

} // namespace plat
