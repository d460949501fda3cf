// Tessaly worker client — page control: a row of dots with the current page marked.
#include "platform/widgets/PageControl.h"

#include <QMouseEvent>
#include <QPainter>

namespace plat {

namespace {
// Dot diameter and spacing in pixels, shared by sizeHint() and paintEvent().
constexpr qreal kDot = 7;
constexpr qreal kGap = 9;
} // namespace

PageControl::PageControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void PageControl::setNumberOfPages(int pages) {
    pages_ = qMax(0, pages);
    // Reclamps the current page when pages shrink, e.g. current 4 of 5, then 3 pages, gives 2.
    // With zero pages it stays 0.
    current_ = qBound(0, current_, qMax(0, pages_ - 1));
    updateVisibility();
    updateGeometry();
    update();
}

void PageControl::setCurrentPage(int page) {
    current_ = qBound(0, page, qMax(0, pages_ - 1));
    update();
}

void PageControl::setPageIndicatorTintColor(const QColor& color) {
    tint_ = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor& color) {
    currentTint_ = color;
    update();
}

void PageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    updateVisibility();
}

void PageControl::updateVisibility() {
    // Visibility changes only while the flag is set.
    if (hidesForSinglePage_)
        setVisible(pages_ > 1);
}

QSize PageControl::sizeHint() const {
    // Dots and gaps plus 16 pixels of margin, e.g. 3 pages gives 3*7 + 2*9 + 16 = 55 wide.
    return QSize(int(pages_ * kDot + qMax(0, pages_ - 1) * kGap + 16), 28);
}

void PageControl::paintEvent(QPaintEvent*) {
    if (pages_ <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal total = pages_ * kDot + (pages_ - 1) * kGap;
    // Centres the row, e.g. 3 pages take 39 pixels.
    qreal x = (width() - total) / 2;
    const qreal y = (height() - kDot) / 2;
    for (int i = 0; i < pages_; ++i) {
        painter.setBrush(i == current_ ? currentTint_ : tint_);
        painter.drawEllipse(QRectF(x, y, kDot, kDot));
        x += kDot + kGap;
    }
}

void PageControl::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes the release come to this widget rather than its parent.
    event->accept();
}

void PageControl::mouseReleaseEvent(QMouseEvent* event) {
    if (pages_ <= 1 || !rect().contains(event->position().toPoint()))
        return;
    const int next = event->position().x() >= width() / 2.0 ? current_ + 1 : current_ - 1;
    // No wrap-around: a click past the first or last page does nothing.
    if (next < 0 || next >= pages_)
        return;
    current_ = next;
    update();
    emit currentPageChanged(current_);
}

} // namespace plat
