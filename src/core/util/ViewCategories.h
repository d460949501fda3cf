// Tessaly worker client — small operations on views, texts, cells, labels and bar buttons used by
// every screen.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace plat {
class BarButtonItem;
class Label;
} // namespace plat

// A cell's reuse identifier is its class name (cells are QObjects with Q_OBJECT); in place of a nib,
// cellNib gives the factory a table registers under that name.
namespace CellCategory {
template <class Cell> QString cellIdentify() {
    return QString::fromLatin1(Cell::staticMetaObject.className());
}
template <class Cell> std::function<Cell*()> cellNib() {
    return [] { return new Cell(); };
}
} // namespace CellCategory

namespace StringCategory {
// True when nothing but white space and line breaks.
bool isEmpty(const QString& text);
QString trimWhitespace(const QString& text);
// The size the text needs in `font` within `bounds` (zero for an empty text); each side rounded up
// to a whole point, then capped by the bounds.
QSizeF getSizeWithFont(const QString& text, const QFont& font, const QSizeF& bounds);
double getHeightWithFont(const QString& text, const QFont& font, const QSizeF& bounds);
double getWidthWithFont(const QString& text, const QFont& font, const QSizeF& bounds);
// The longest prefix of at most `maximum` UTF-16 units that does not split a surrogate pair or a
// grapheme (emoji with modifiers stay whole).
QString truncateToLength(const QString& text, int maximum);
} // namespace StringCategory

namespace TextFieldCategory {
// From now on, every change of the field's text is cut to its first `maximum` characters.
void limitTheLengthOfEntry(QLineEdit* field, int maximum);
void limitTheLengthOfEntry(QPlainTextEdit* view, int maximum);
} // namespace TextFieldCategory

namespace ViewCategory {
// Takes the keyboard focus away from the first focused widget found in `view`'s tree.
void resignResponder(QWidget* view);
// Lays `views` (children of `container`) in a row/column with equal gaps before, between and after.
void distributeSpacingHorizontallyWith(QWidget* container, const QList<QWidget*>& views);
void distributeSpacingVerticallyWith(QWidget* container, const QList<QWidget*>& views);
} // namespace ViewCategory

// Frame accessors in points; each setter keeps the rest of the frame.
namespace ViewFrame {
int x(const QWidget* v);
int y(const QWidget* v);
int width(const QWidget* v);
int height(const QWidget* v);
int centerX(const QWidget* v);
int centerY(const QWidget* v);
QSize size(const QWidget* v);
QPoint origin(const QWidget* v);
inline int top(const QWidget* v) {
    return y(v);
}
inline int left(const QWidget* v) {
    return x(v);
}
int bottom(const QWidget* v);
int right(const QWidget* v);
void setX(QWidget* v, int x);
void setY(QWidget* v, int y);
void setWidth(QWidget* v, int width);
void setHeight(QWidget* v, int height);
void setCenterX(QWidget* v, int cx);
void setCenterY(QWidget* v, int cy);
void setSize(QWidget* v, const QSize& size);
void setOrigin(QWidget* v, const QPoint& origin);
inline void setTop(QWidget* v, int top) {
    setY(v, top);
}
inline void setLeft(QWidget* v, int left) {
    setX(v, left);
}
void setBottom(QWidget* v, int bottom);
void setRight(QWidget* v, int right);
} // namespace ViewFrame

// Attribute touches on the first occurrence of `text` in the label's text; nothing when absent.
namespace LabelCategory {
void addAttributesText(plat::Label* label, const QString& text, const QColor& color);
void addAttributesText(plat::Label* label, const QString& text, const QFont& font);
void addAttributesText(plat::Label* label, const QString& text, int fontSize);
void addAttributesText(plat::Label* label, const QString& text, const QColor& color, const QFont& font);
void addAttributesText(plat::Label* label, const QString& text, const QColor& color, int fontSize);
// A 15-degree slant that gives Chinese text an italic look.
void setItalicForChinese(plat::Label* label);
// Any number of lines, left-aligned; the height fits the current width.
void textLeftTopAlign(plat::Label* label);
} // namespace LabelCategory

namespace BarButtonItemCategory {
// A bar item whose view is a button showing the named image at its own size.
plat::BarButtonItem* barButtonItemWithIcon(const QString& imageName, std::function<void()> action);
// A 75 x 35 white bordered button: grey title on the left, the named image on the right.
plat::BarButtonItem* barButtonItemWithLeftTitle(const QString& title, const QString& imageName,
                                                std::function<void()> action);
} // namespace BarButtonItemCategory

namespace ImageViewCategory {
// The view drawn into an image of its size, clipped to a rounded rectangle of `radius`.
QImage imageWithCornerRadius(QWidget* imageView, double radius);
} // namespace ImageViewCategory
