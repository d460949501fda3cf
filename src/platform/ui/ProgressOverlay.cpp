// Tessaly worker client — the progress overlay and its text-only (toast) form.
#include "platform/ui/ProgressOverlay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>
#include <cmath>

#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace plat {
namespace {
constexpr int kSpinnerSize = 37;
constexpr int kSpokes = 12;
constexpr int kMaxTextWidthMargin = 40; // the box keeps this far from the window's edges
} // namespace

ProgressOverlay::ProgressOverlay(QWidget* window, Mode mode)
    : QWidget(window), mode_(mode), labelFont_(boldSystemFont(16)), detailsFont_(boldSystemFont(12)) {
    setObjectName("progressOverlay");
    setMode(mode);
}

ProgressOverlay* ProgressOverlay::showOn(QWidget* window, Mode mode, bool) {
    if (!window)
        window = Application::keyWindow();
    auto* overlay = new ProgressOverlay(window, mode);
    if (auto* win = qobject_cast<Window*>(window)) {
        win->addOverlay(overlay);
    } else {
        overlay->setGeometry(window->rect());
        overlay->show();
        overlay->raise();
    }
    return overlay;
}

QList<ProgressOverlay*> ProgressOverlay::overlaysOn(QWidget* window) {
    if (!window)
        window = Application::keyWindow();
    QList<ProgressOverlay*> out;
    for (QObject* c : window->children())
        if (auto* o = qobject_cast<ProgressOverlay*>(c); o && o->isVisibleTo(window))
            out << o;
    return out;
}

void ProgressOverlay::setMode(Mode mode) {
    mode_ = mode;
    // The spinner form takes every tap (so nothing is sent twice); the text form lets taps through.
    setAttribute(Qt::WA_TransparentForMouseEvents, mode == Text);
    if (mode == Indeterminate && !spinTimer_)
        spinTimer_ = startTimer(80);
    if (mode == Text && spinTimer_) {
        killTimer(spinTimer_);
        spinTimer_ = 0;
    }
    update();
}

void ProgressOverlay::setLabelText(const QString& text) {
    label_ = text;
    update();
}
void ProgressOverlay::setDetailsText(const QString& text) {
    details_ = text;
    update();
}
void ProgressOverlay::setLabelFont(const QFont& font) {
    labelFont_ = font;
    update();
}
void ProgressOverlay::setDetailsFont(const QFont& font) {
    detailsFont_ = font;
    update();
}
void ProgressOverlay::setMargin(int margin) {
    margin_ = margin;
    update();
}

void ProgressOverlay::setVerticalOffset(int offset) {
    offset_ = offset;
    update();
}

void ProgressOverlay::dismiss(bool) {
    if (spinTimer_) {
        killTimer(spinTimer_);
        spinTimer_ = 0;
    }
    if (!removeOnHide_) {
        QWidget::hide();
        return;
    }
    if (auto* win = qobject_cast<Window*>(parentWidget()))
        win->removeOverlay(this);
    QWidget::hide();
    deleteLater();
}

void ProgressOverlay::dismissAfter(double seconds, bool animated) {
    QTimer::singleShot(std::max(0, int(std::lround(seconds * 1000))), this,
                       [this, animated] { dismiss(animated); });
}

namespace {
QRect textRect(const QString& text, const QFont& font, int maxWidth) {
    if (text.isEmpty())
        return {};
    return QFontMetrics(font).boundingRect(QRect(0, 0, maxWidth, 10000), Qt::TextWordWrap | Qt::AlignHCenter,
                                           text);
}
} // namespace

QRect ProgressOverlay::boxRect() const {
    const int maxText = std::max(40, width() - 2 * kMaxTextWidthMargin - 2 * margin_);
    const QRect lr = textRect(label_, labelFont_, maxText);
    const QRect dr = textRect(details_, detailsFont_, maxText);
    int w = 0, h = 0;
    if (mode_ == Indeterminate) {
        w = kSpinnerSize;
        h = kSpinnerSize;
    }
    const int gap = 4;
    for (const QRect& r : {lr, dr}) {
        if (r.isEmpty())
            continue;
        w = std::max(w, r.width());
        h += (h > 0 ? gap : 0) + r.height();
    }
    w += 2 * margin_;
    h += 2 * margin_;
    if (mode_ == Indeterminate) {
        // The spinner box is never narrower than it is high.
        w = std::max(w, h);
    }
    return QRect((width() - w) / 2, (height() - h) / 2 + offset_, w, h);
}

void ProgressOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect box = boxRect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 205));
    p.drawRoundedRect(box, 5, 5);
    int y = box.y() + margin_;
    if (mode_ == Indeterminate) {
        const QPointF c(box.center().x() + 0.5, y + kSpinnerSize / 2.0);
        for (int i = 0; i < kSpokes; ++i) {
            const double angle = (i * 360.0 / kSpokes) * M_PI / 180.0;
            const int age = (i - spinStep_ + kSpokes) % kSpokes;
            QColor col(255, 255, 255, 255 - age * 200 / kSpokes);
            p.setPen(QPen(col, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(c + QPointF(std::cos(angle) * 9, std::sin(angle) * 9),
                       c + QPointF(std::cos(angle) * 17, std::sin(angle) * 17));
        }
        y += kSpinnerSize + 4;
    }
    p.setPen(Qt::white);
    const int textW = box.width() - 2 * margin_;
    if (!label_.isEmpty()) {
        const QRect r = textRect(label_, labelFont_, textW);
        p.setFont(labelFont_);
        p.drawText(QRect(box.x() + margin_, y, textW, r.height()), Qt::TextWordWrap | Qt::AlignHCenter,
                   label_);
        y += r.height() + 4;
    }
    if (!details_.isEmpty()) {
        const QRect r = textRect(details_, detailsFont_, textW);
        p.setFont(detailsFont_);
        p.drawText(QRect(box.x() + margin_, y, textW, r.height()), Qt::TextWordWrap | Qt::AlignHCenter,
                   details_);
    }
}

void ProgressOverlay::timerEvent(QTimerEvent* event) {
    if (event->timerId() != spinTimer_)
        return QWidget::timerEvent(event);
    spinStep_ = (spinStep_ + 1) % kSpokes;
    update(boxRect());
}

void ProgressOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void ProgressOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

} // namespace plat
