// Tessaly worker client — the activity indicator.
#include "platform/ui/ActivityIndicatorView.h"

#include <QPainter>

namespace plat {
namespace {
// A full turn a second, as a phone's indicator turns.
constexpr int kStepMs = 1000 / ActivityIndicatorView::kSpokes;
// The faintest spoke's opacity, the brightest being whole.
constexpr qreal kTailOpacity = 0.25;
} // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style, QWidget* parent)
    : QWidget(parent), color_(style == Style::White ? QColor(Qt::white) : QColor(0x99, 0x99, 0x99)) {
    setObjectName(QStringLiteral("activityIndicator"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Taps go to what lies under it, as they do through a phone's indicator.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, &ActivityIndicatorView::step);
    setVisible(!hidesWhenStopped_);
}

void ActivityIndicatorView::startAnimating() {
    if (animating_)
        return;
    animating_ = true;
    show();
    updateTimer();
    update();
}

void ActivityIndicatorView::stopAnimating() {
    if (!animating_)
        return;
    animating_ = false;
    updateTimer();
    if (hidesWhenStopped_)
        hide();
    update();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (!animating_)
        setVisible(!hides);
}

void ActivityIndicatorView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ActivityIndicatorView::step() {
    head_ = (head_ + 1) % kSpokes;
    update();
}

void ActivityIndicatorView::updateTimer() {
    if (animating_ && isVisible())
        timer_.start();
    else
        timer_.stop();
}

void ActivityIndicatorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTimer();
}

void ActivityIndicatorView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTimer();
}

void ActivityIndicatorView::paintEvent(QPaintEvent*) {
    if (!animating_ && hidesWhenStopped_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const qreal outer = side / 2;
    const qreal inner = outer * 0.45;
    const qreal thickness = side * 0.085;
    p.translate(width() / 2.0, height() / 2.0);
    QPen pen(color_, thickness, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // Spoke i stands i twelfths of a turn clockwise from the top; the head is brightest and those
        // behind it fade.
        const int behind = (head_ - i + kSpokes) % kSpokes;
        QColor c = color_;
        c.setAlphaF(color_.alphaF() * (1.0 - (1.0 - kTailOpacity) * behind / (kSpokes - 1)));
        pen.setColor(c);
        p.setPen(pen);
        p.save();
        p.rotate(360.0 * i / kSpokes);
        p.drawLine(QPointF(0, -inner), QPointF(0, -(outer - thickness / 2)));
        p.restore();
    }
}

} // namespace plat
