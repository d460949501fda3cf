// Tessaly worker client — the on/off switch.
#include "platform/ui/Switch.h"

#include <QPainter>

namespace plat {

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    // Checkable, so a click flips the checked state that isOn() reads and paintEvent draws.
    setCheckable(true);
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void Switch::setOn(bool on) {
    // setChecked emits toggled() but not clicked().
    setChecked(on);
}

void Switch::setOnTintColor(const QColor& color) {
    onTint_ = color;
    // Repaints at once; the tint shows only while the switch is on.
    update();
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track is inset by half a pixel, so a 51×31 widget gives a 50×30 track with radius 15, a
    // full pill.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    // Off is a grey outline on white; on is a tint fill with no outline.
    p.setPen(isOn() ? Qt::NoPen : QPen(QColor(0xe5, 0xe5, 0xe5), 1.5));
    QColor fill = isOn() ? onTint_ : QColor(Qt::white);
    // Disabled halves the fill's alpha, in either state.
    if (!isEnabled())
        fill.setAlphaF(0.5);
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);

    // The knob sits 2 in from the track on every side: diameter 30 − 4 = 26, x = 2.5 off and 50.5
    // − 2 − 26 = 22.5 on.
    const qreal knob = track.height() - 4;
    const qreal x = isOn() ? track.right() - 2 - knob : track.left() + 2;
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.8));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace plat
