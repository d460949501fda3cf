// Tessaly worker client — small operations on views, texts, labels and bar buttons.
#include "core/util/ViewCategories.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QWidget>
#include <cmath>

#include "platform/foundation/Geometry.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/widgets/Images.h"

namespace StringCategory {

// A string of only spaces, tabs or line breaks counts as empty, as does the empty string.
bool isEmpty(const QString& text) {
    return text.trimmed().isEmpty();
}

QString trimWhitespace(const QString& text) {
    return text.trimmed();
}

QSizeF getSizeWithFont(const QString& text, const QFont& font, const QSizeF& bounds) {
    if (text.isEmpty())
        return QSizeF(0, 0);
    const QFontMetricsF fm(font);
    // Measured with word wrap inside the bounds; a single word wider than the bounds can still
    // make the rectangle wider than they are.
    const QRectF r = fm.boundingRect(QRectF(0, 0, bounds.width(), bounds.height()), Qt::TextWordWrap, text);
    const double w = std::ceil(float(r.width()));
    const double h = std::ceil(float(r.height()));
    // Each side is rounded up, then capped: a measured 63.2 x 17.4 within 200 x 100 gives 64 x 18,
    // and a width of 230.5 within 200 gives 200.
    return QSizeF(std::min(w, bounds.width()), std::min(h, bounds.height()));
}

double getHeightWithFont(const QString& text, const QFont& font, const QSizeF& bounds) {
    return getSizeWithFont(text, font, bounds).height();
}

double getWidthWithFont(const QString& text, const QFont& font, const QSizeF& bounds) {
    return getSizeWithFont(text, font, bounds).width();
}

QString truncateToLength(const QString& text, int maximum) {
    // A zero or negative maximum yields an empty string; text already within the limit comes back
    // unchanged.
    if (maximum <= 0)
        return {};
    if (text.size() <= maximum)
        return text;
    // Cut at the last grapheme boundary that fits, so no surrogate pair or emoji sequence is split.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The maximum counts UTF-16 units: "ab" plus one emoji stored as a surrogate pair is 4 units,
    // and with maximum 3 the position falls inside the pair, so the finder steps back to 2 and
    // "ab" is returned.
    finder.setPosition(maximum);
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    const qsizetype cut = std::max<qsizetype>(0, finder.position());
    return text.left(cut);
}

} // namespace StringCategory

namespace TextFieldCategory {

void limitTheLengthOfEntry(QLineEdit* field, int maximum) {
    if (!field)
        return;
    // Each call adds one more connection, with the field as its context object, so the connection
    // goes away with the field.
    QObject::connect(field, &QLineEdit::textChanged, field,
                     [f = QPointer<QLineEdit>(field), maximum](const QString& text) {
                         if (!f || text.size() <= maximum)
                             return;
                         const QString cut = StringCategory::truncateToLength(text, maximum);
                         // setText raises textChanged again; the cut text fits, so that nested
                         // call returns at the size check, or, for a negative maximum, at this
                         // comparison.
                         if (cut != text)
                             f->setText(cut);
                     });
    // The text already in the field obeys the limit too.
    if (field->text().size() > maximum)
        field->setText(StringCategory::truncateToLength(field->text(), maximum));
}

// Unlike the line-edit overload, text already in the view is not cut by this call; the limit
// applies from the next change on.
void limitTheLengthOfEntry(QPlainTextEdit* view, int maximum) {
    if (!view)
        return;
    QObject::connect(view, &QPlainTextEdit::textChanged, view, [v = QPointer<QPlainTextEdit>(view), maximum] {
        if (!v)
            return;
        const QString text = v->toPlainText();
        if (text.size() <= maximum)
            return;
        // setPlainText emits textChanged again, and the cut text then passes the size check.
        v->setPlainText(StringCategory::truncateToLength(text, maximum));
        // setPlainText puts the cursor at the start; moving it to the end lets typing continue
        // after the kept text.
        QTextCursor c = v->textCursor();
        c.movePosition(QTextCursor::End);
        v->setTextCursor(c);
    });
}

} // namespace TextFieldCategory

namespace ViewCategory {

namespace {
// Depth-first in child order: the first focused descendant found loses focus and the search stops;
// the view passed in is never itself checked.
bool resignIn(QWidget* view) {
    for (QObject* o : view->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        if (w->hasFocus()) {
            w->clearFocus();
            return true;
        }
        if (resignIn(w))
            return true;
    }
    return false;
}

// Spacers are plain, invisible children; their positions are recomputed on each call.
void distribute(QWidget* container, const QList<QWidget*>& views, bool horizontal) {
    // Only one axis changes; each view keeps its other coordinate and its size, and positions are
    // in the container's coordinates.
    if (!container || views.isEmpty())
        return;
    double used = 0;
    for (QWidget* v : views)
        used += horizontal ? v->width() : v->height();
    const double total = horizontal ? container->width() : container->height();
    // The free space is shared by n + 1 gaps: a 300-wide container with three 60-wide views has
    // 120 free, so gaps of 30 put them at 30, 120 and 210; with no free space the gap is 0.
    const double gap = std::max(0.0, (total - used) / double(views.size() + 1));
    double pos = gap;
    for (QWidget* v : views) {
        if (horizontal)
            v->move(int(std::lround(pos)), v->y());
        else
            v->move(v->x(), int(std::lround(pos)));
        pos += (horizontal ? v->width() : v->height()) + gap;
    }
}
} // namespace

void resignResponder(QWidget* view) {
    if (view)
        resignIn(view);
}

void distributeSpacingHorizontallyWith(QWidget* container, const QList<QWidget*>& views) {
    distribute(container, views, true);
}

void distributeSpacingVerticallyWith(QWidget* container, const QList<QWidget*>& views) {
    distribute(container, views, false);
}

} // namespace ViewCategory

namespace ViewFrame {
int x(const QWidget* v) {
    return v->x();
}
int y(const QWidget* v) {
    return v->y();
}
int width(const QWidget* v) {
    return v->width();
}
int height(const QWidget* v) {
    return v->height();
}
// Integer division rounds the centre down for odd sizes: x 10, width 5 gives centerX 12, and
// setCenterX(12) on that width gives back x 10.
int centerX(const QWidget* v) {
    return v->x() + v->width() / 2;
}
int centerY(const QWidget* v) {
    return v->y() + v->height() / 2;
}
QSize size(const QWidget* v) {
    return v->size();
}
QPoint origin(const QWidget* v) {
    return v->pos();
}
// bottom and right lie one past the last row or column, and setBottom and setRight subtract the
// size the same way, so each round-trips with its getter.
int bottom(const QWidget* v) {
    return v->y() + v->height();
}
int right(const QWidget* v) {
    return v->x() + v->width();
}
void setX(QWidget* v, int x) {
    v->move(x, v->y());
}
void setY(QWidget* v, int y) {
    v->move(v->x(), y);
}
void setWidth(QWidget* v, int w) {
    v->resize(w, v->height());
}
void setHeight(QWidget* v, int h) {
    v->resize(v->width(), h);
}
void setCenterX(QWidget* v, int cx) {
    v->move(cx - v->width() / 2, v->y());
}
void setCenterY(QWidget* v, int cy) {
    v->move(v->x(), cy - v->height() / 2);
}
void setSize(QWidget* v, const QSize& s) {
    v->resize(s);
}
void setOrigin(QWidget* v, const QPoint& p) {
    v->move(p);
}
void setBottom(QWidget* v, int b) {
    v->move(v->x(), b - v->height());
}
void setRight(QWidget* v, int r) {
    v->move(r - v->width(), v->y());
}
} // namespace ViewFrame

namespace LabelCategory {
namespace {
void touch(plat::Label* label, const QString& text, const std::optional<QColor>& color,
           const std::optional<QFont>& font) {
    // An empty needle is refused because indexOf would match it at position 0.
    if (!label || text.isEmpty())
        return;
    // The attributed text is read, changed and set back, so attributes in it from earlier calls
    // stay.
    plat::AttributedString a = label->attributedText();
    const int at = int(a.text.indexOf(text));
    if (at < 0)
        return;
    if (color)
        a.addColor(at, int(text.size()), *color);
    if (font)
        a.addFont(at, int(text.size()), *font);
    label->setAttributedText(a);
}
} // namespace

void addAttributesText(plat::Label* label, const QString& text, const QColor& color) {
    touch(label, text, color, {});
}
void addAttributesText(plat::Label* label, const QString& text, const QFont& font) {
    touch(label, text, {}, font);
}
void addAttributesText(plat::Label* label, const QString& text, int fontSize) {
    touch(label, text, {}, plat::systemFont(fontSize));
}
void addAttributesText(plat::Label* label, const QString& text, const QColor& color, const QFont& font) {
    touch(label, text, color, font);
}
void addAttributesText(plat::Label* label, const QString& text, const QColor& color, int fontSize) {
    touch(label, text, color, plat::systemFont(fontSize));
}

void setItalicForChinese(plat::Label* label) {
    if (!label)
        return;
    // Chinese fonts have no italic face; a synthesized oblique gives the same slant.
    QFont f = label->font();
    f.setItalic(true);
    // setItalic(true) alone asks for StyleItalic; setting StyleOblique afterwards is what makes
    // the oblique style stick.
    f.setStyle(QFont::StyleOblique);
    label->setFont(f);
}

void textLeftTopAlign(plat::Label* label) {
    if (!label)
        return;
    label->setNumberOfLines(0);
    label->setAlignment(Qt::AlignLeft);
    // Only the height of the fit is used and the width is left as it is, so the label's width must
    // be set before this call.
    const QSize fit = label->sizeThatFits(QSize(label->width(), 80));
    label->resize(label->width(), fit.height());
}
} // namespace LabelCategory

namespace BarButtonItemCategory {

plat::BarButtonItem* barButtonItemWithIcon(const QString& imageName, std::function<void()> action) {
    auto* button = new plat::Button;
    const QPixmap image = plat::imageNamed(imageName);
    button->setImage(image);
    // The button takes the image's size in device-independent pixels: a 48 x 48 pixmap with a
    // device pixel ratio of 2 gives a 24 x 24 button.
    button->resize(image.deviceIndependentSize().toSize());
    plat::BarButtonItem* item = plat::BarButtonItem::withCustomView(button);
    // An empty action connects nothing; otherwise the item is the context object, so the
    // connection ends with the item.
    if (action)
        QObject::connect(item, &plat::BarButtonItem::triggered, item, [action] { action(); });
    return item;
}

plat::BarButtonItem* barButtonItemWithLeftTitle(const QString& title, const QString& imageName,
                                                std::function<void()> action) {
    // kShift moves the title by -50 and the image by +50 through their left insets, in opposite
    // directions within the 75 x 35 button.
    constexpr int kWidth = 75, kHeight = 35, kShift = 50;
    auto* button = new plat::Button;
    button->resize(kWidth, kHeight);
    button->setBackgroundColor(Qt::white);
    // A rounded outline in the accent colour and a dark title: a very light frame around a grey title
    // read as a disabled text field, not as something to tap.
    button->setBorder(1, plat::rgba(0.83, 0.04, 0.13, 1));
    // Half the height as radius gives fully rounded ends: 17.5 for the 35-point height.
    button->setCornerRadius(kHeight / 2.0);
    button->setTitle(title);
    button->setTitleColor(plat::rgba(0.2, 0.2, 0.2, 1));
    button->setTitleColor(plat::rgba(0.68, 0.67, 0.68, 1), plat::Button::Highlighted);
    button->setTitleEdgeInsets({0, -kShift, 0, 0});
    const QPixmap image = plat::imageNamed(imageName);
    button->setImage(image);
    button->setImage(image, plat::Button::Highlighted);
    button->setImageEdgeInsets({0, kShift, 0, 0});
    plat::BarButtonItem* item = plat::BarButtonItem::withCustomView(button);
    if (action)
        QObject::connect(item, &plat::BarButtonItem::triggered, item, [action] { action(); });
    return item;
}

} // namespace BarButtonItemCategory

namespace ImageViewCategory {

QImage imageWithCornerRadius(QWidget* imageView, double radius) {
    // A null view or one with an empty size yields a null QImage.
    if (!imageView || imageView->size().isEmpty())
        return {};
    const double scale = imageView->devicePixelRatioF();
    // The image is sized in device pixels but carries the ratio, so painting uses logical
    // coordinates: a 100 x 50 view at ratio 2 gives a 200 x 100 image.
    QImage image(imageView->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // Filled transparent first, so the corners outside the clip stay see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(imageView->size())), radius, radius);
    p.setClipPath(clip);
    // DrawChildren without DrawWindowBackground paints the view and its children but not the
    // widget's own background fill.
    imageView->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.end();
    return image;
}

} // namespace ImageViewCategory
