// Tessaly worker client — the button with per-state looks and edge insets.
#include "platform/ui/Button.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "platform/foundation/Geometry.h"

namespace plat {
namespace {
// Exact state first; for a state with the Selected bit, the plain Selected entry next; then
// Normal. Selected|Highlighted with only Normal and Selected set yields the Selected value. With
// no Normal entry the result is default-constructed: an empty string, an invalid colour or a null
// pixmap.
template <class T> T lookup(const QHash<int, T>& map, int state) {
    // The phone falls back to the normal state's value; selected+highlighted falls back to selected.
    if (auto it = map.constFind(state); it != map.constEnd())
        return *it;
    if (state & Button::Selected) {
        if (auto it = map.constFind(Button::Selected); it != map.constEnd())
            return *it;
    }
    return map.value(Button::Normal);
}
// deviceIndependentSize divides by the device pixel ratio, so a 44x44 pixmap at ratio 2 counts as
// 22x22.
QSize pixmapSize(const QPixmap& p) {
    return p.isNull() ? QSize() : p.deviceIndependentSize().toSize();
}

// Moves a rectangle laid out in `area` by the insets the way the phone does: the element is placed
// in the area shrunk by the insets, so a centred one moves by half the difference.
QRect shifted(const QRect& r, const EdgeInsets& in, Qt::Alignment h) {
    // Centred with left 10 and right 0: dx = lround(5.0) = 5; right-aligned with right 4 moves 4
    // to the left. Vertically it is always centred: top 6 and bottom 2 give dy = 2.
    int dx = 0;
    if (h & Qt::AlignLeft)
        dx = int(in.left);
    else if (h & Qt::AlignRight)
        dx = -int(in.right);
    else
        dx = int(std::lround((in.left - in.right) / 2.0));
    const int dy = int(std::lround((in.top - in.bottom) / 2.0));
    return r.translated(dx, dy);
}
} // namespace

Button::Button(QWidget* parent) : QAbstractButton(parent), titleFont_(systemFont(15)) {
    // Only the Normal state has a title colour at the start, and it is white.
    titleColors_.insert(Normal, Qt::white);
    setFocusPolicy(Qt::NoFocus);
}

Button::Button(const QString& title, QWidget* parent) : Button(parent) {
    setTitle(title);
}

void Button::setTitle(const QString& title, State state) {
    titles_.insert(state, title);
    // Only the normal title is copied into QAbstractButton's text, so text() follows it and not
    // the per-state titles.
    if (state == Normal)
        QAbstractButton::setText(title);
    // The title feeds sizeHint(), so layouts are told to ask again.
    updateGeometry();
    update();
}

QString Button::title(State state) const {
    return lookup(titles_, state);
}
QString Button::currentTitle() const {
    return lookup(titles_, currentState());
}

void Button::setTitleColor(const QColor& color, State state) {
    titleColors_.insert(state, color);
    update();
}

QColor Button::titleColor(State state) const {
    return lookup(titleColors_, state);
}

QColor Button::currentTitleColor() const {
    const State s = currentState();
    // A colour set for this state, or the Selected colour for a selected state, is used unchanged;
    // only otherwise is the normal colour faded.
    if (titleColors_.contains(s) || (s & Selected && titleColors_.contains(Selected)))
        return lookup(titleColors_, s);
    QColor c = titleColors_.value(Normal);
    // Without a colour of its own, a pressed or disabled title is drawn faded.
    if (s & (Highlighted | Disabled))
        c.setAlphaF(c.alphaF() * 0.4f);
    return c;
}

void Button::setImage(const QPixmap& image, State state) {
    images_.insert(state, image);
    updateGeometry();
    update();
}

QPixmap Button::image(State state) const {
    return lookup(images_, state);
}
QPixmap Button::currentImage() const {
    return lookup(images_, currentState());
}

void Button::setBackgroundImage(const QPixmap& image, State state) {
    backgrounds_.insert(state, image);
    update();
}

QPixmap Button::backgroundImage(State state) const {
    return lookup(backgrounds_, state);
}

void Button::setTitleFont(const QFont& font) {
    titleFont_ = font;
    updateGeometry();
    update();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
    titleInsets_ = insets;
    update();
}
void Button::setImageEdgeInsets(const EdgeInsets& insets) {
    imageInsets_ = insets;
    update();
}
void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    contentInsets_ = insets;
    updateGeometry();
    update();
}

void Button::setContentHorizontalAlignment(Qt::Alignment alignment) {
    // Vertical bits are dropped; content is always centred vertically in layoutContent().
    hAlign_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Button::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

Button::State Button::currentState() const {
    // Disabled wins over everything: a disabled selected button reports plain Disabled, so its
    // lookups fall back to Normal, not Selected.
    if (!isEnabled())
        return Disabled;
    int s = selected_ ? Selected : Normal;
    // isDown() is true only while a press is held on the button, so Highlighted lasts exactly that
    // long.
    if (isDown())
        s |= Highlighted;
    return State(s);
}

void Button::setBackgroundColor(const QColor& color, State state) {
    backgroundColors_[state] = color;
    update();
}

QColor Button::backgroundColor(State state) const {
    return lookup(backgroundColors_, state);
}

void Button::setBorder(double width, const QColor& color) {
    borderWidth_ = width;
    borderColor_ = color;
    update();
}

void Button::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    update();
}

void Button::layoutContent(QRect* titleRect, QRect* imageRect) const {
    const QRect content = insetRect(rect(), contentInsets_);
    const QPixmap img = currentImage();
    const QSize is = pixmapSize(img);
    const QString t = currentTitle();
    const QFontMetrics fm(titleFont_);
    QSize ts = t.isEmpty() ? QSize() : QSize(fm.horizontalAdvance(t), fm.height());
    // The title gets what the image leaves.
    ts.setWidth(std::min(ts.width(), std::max(0, content.width() - is.width())));
    const int total = is.width() + ts.width();
    int x = content.x();
    // Right alignment ends the block at the content's right edge; with neither left nor right set
    // it is centred, e.g. content at x 0 width 100 with a 70-wide block gives x 15.
    if (hAlign_ & Qt::AlignRight)
        x = content.right() + 1 - total;
    else if (!(hAlign_ & Qt::AlignLeft))
        x = content.x() + (content.width() - total) / 2;
    // Image and title are both centred on the content's middle line, whatever their heights.
    const int cy = content.y() + content.height() / 2;
    const QRect ir(x, cy - is.height() / 2, is.width(), is.height());
    const QRect trc(x + is.width(), cy - ts.height() / 2, ts.width(), ts.height());
    // An absent image or title gets a null rect, so titleRect() and imageRect() show that nothing
    // is drawn there.
    if (imageRect)
        *imageRect = is.isEmpty() ? QRect() : shifted(ir, imageInsets_, hAlign_);
    if (titleRect)
        *titleRect = ts.isEmpty() ? QRect() : shifted(trc, titleInsets_, hAlign_);
}

QRect Button::titleRect() const {
    QRect r;
    layoutContent(&r, nullptr);
    return r;
}

QRect Button::imageRect() const {
    QRect r;
    layoutContent(nullptr, &r);
    return r;
}

QSize Button::sizeHint() const {
    // The hint uses the Normal state only, so titles or images set for other states do not change
    // the size.
    const QSize is = pixmapSize(image(Normal));
    const QString t = title(Normal);
    const QFontMetrics fm(titleFont_);
    const int w = is.width() + (t.isEmpty() ? 0 : fm.horizontalAdvance(t));
    const int h = std::max(is.height(), t.isEmpty() ? 0 : fm.height());
    const QSize bg = pixmapSize(backgroundImage(Normal));
    // A background image sets a minimum size; expandedTo keeps an empty button at least 1x1.
    return QSize(std::max(w, bg.width()) + int(contentInsets_.left + contentInsets_.right),
                 std::max(h, bg.height()) + int(contentInsets_.top + contentInsets_.bottom))
        .expandedTo(QSize(1, 1));
}

void Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    // The shape is inset by half the border width so the stroke, centred on the path, ends at the
    // widget's edge; a border of 2 insets the shape by 1 on each side.
    const QRectF r =
        QRectF(rect()).adjusted(borderWidth_ / 2, borderWidth_ / 2, -borderWidth_ / 2, -borderWidth_ / 2);
    shape.addRoundedRect(r, cornerRadius_, cornerRadius_);
    // Clipping only when the corners are rounded, so the background image and content are cut to
    // the corners.
    if (cornerRadius_ > 0)
        p.setClipPath(shape);
    if (const QColor background = lookup(backgroundColors_, currentState()); background.isValid())
        p.fillPath(shape, background);
    const QPixmap bg = lookup(backgrounds_, currentState());
    // The background image is stretched over the whole widget, not drawn at its own size.
    if (!bg.isNull())
        p.drawPixmap(rect(), bg);
    QRect tr, ir;
    layoutContent(&tr, &ir);
    const QPixmap img = currentImage();
    if (!img.isNull() && !ir.isEmpty())
        p.drawPixmap(ir, img);
    const QString t = currentTitle();
    if (!t.isEmpty() && !tr.isEmpty()) {
        p.setFont(titleFont_);
        p.setPen(currentTitleColor());
        // The elision width and the drawing rect are one point wider than the title rect, so a
        // title measuring exactly the rect's width is drawn whole; longer titles lose their
        // middle.
        const QString shown = QFontMetrics(titleFont_).elidedText(t, Qt::ElideMiddle, tr.width() + 1);
        p.drawText(tr.adjusted(0, 0, 1, 0), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    if (borderWidth_ > 0) {
        // Clipping is turned off so the outer half of the stroke, which lies outside the clip
        // path, is drawn too.
        p.setClipping(false);
        p.setPen(QPen(borderColor_, borderWidth_));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
}

} // namespace plat
