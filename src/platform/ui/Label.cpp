// Tessaly worker client — the label with attributed ranges, line count and alignment.
#include "platform/ui/Label.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "platform/foundation/Geometry.h"

namespace plat {

// Runs are only appended, never merged or checked against the text length; where runs overlap, the
// later one wins in fontAt() and colorAt().
void AttributedString::addFont(int start, int length, const QFont& font) {
    Run r;
    r.start = start;
    r.length = length;
    r.font = font;
    runs << r;
}

void AttributedString::addColor(int start, int length, const QColor& color) {
    Run r;
    r.start = start;
    r.length = length;
    r.color = color;
    runs << r;
}

// Scans every run and keeps the last font run covering pos; ranges are half-open, so start 2 with
// length 3 covers positions 2, 3 and 4.
QFont AttributedString::fontAt(int pos, const QFont& base) const {
    QFont f = base;
    for (const Run& r : runs)
        if (r.font && pos >= r.start && pos < r.start + r.length)
            f = *r.font;
    return f;
}

// Same rule as fontAt(): the last covering colour run wins, otherwise the base colour.
QColor AttributedString::colorAt(int pos, const QColor& base) const {
    QColor c = base;
    for (const Run& r : runs)
        if (r.color && pos >= r.start && pos < r.start + r.length)
            c = *r.color;
    return c;
}

// The text laid out for one width, cached by laidOut() and thrown away by dropLayout().
struct Label::Laid {
    std::unique_ptr<QTextLayout> layout;
    int lineCount = 0; // lines shown
    bool cut = false;  // text left over beyond the shown lines
    QSizeF size;
};

namespace {
// Each run becomes one format range; a run with neither font nor colour gives an empty format.
QList<QTextLayout::FormatRange> formats(const AttributedString& a) {
    QList<QTextLayout::FormatRange> out;
    for (const auto& r : a.runs) {
        QTextLayout::FormatRange fr;
        fr.start = r.start;
        fr.length = r.length;
        if (r.font)
            fr.format.setFont(*r.font);
        if (r.color)
            fr.format.setForeground(*r.color);
        out << fr;
    }
    return out;
}

} // namespace

Label::Laid Label::layOut(const AttributedString& a, const QFont& font, int maxLines, double width) {
    Laid laid;
    // QTextLayout breaks only at the Unicode line separator; a plain "\n" is the same break here (one
    // UTF-16 unit for one, so the attribute ranges stay where they are).
    QString text = a.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    laid.layout = std::make_unique<QTextLayout>(text, font);
    QTextOption opt;
    // One line never wraps; otherwise lines break at words, or inside a word that is too long for
    // a line.
    opt.setWrapMode(maxLines == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    laid.layout->setTextOption(opt);
    laid.layout->setFormats(formats(a));
    laid.layout->beginLayout();
    double y = 0, maxW = 0;
    for (;;) {
        // After maxLines lines, one more line is created only to learn whether text is left over;
        // it is not positioned, and its validity sets cut. A maxLines of 0 means no limit.
        if (maxLines > 0 && laid.lineCount == maxLines) {
            QTextLine extra = laid.layout->createLine();
            laid.cut = extra.isValid();
            break;
        }
        QTextLine line = laid.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // The reported width is the widest line's natural width, so short text is narrower than
        // the width it was laid out in.
        maxW = std::max(maxW, line.naturalTextWidth());
        ++laid.lineCount;
    }
    laid.layout->endLayout();
    // Two lines of height 20 each give a size of (widest line, 40).
    laid.size = QSizeF(maxW, y);
    return laid;
}

Label::Label(QWidget* parent) : QWidget(parent), font_(systemFont(17)) {}

Label::Label(const QString& text, QWidget* parent) : Label(parent) {
    setText(text);
}

Label::~Label() = default;

const Label::Laid& Label::laidOut(double width) const {
    // One line is never wrapped, so its layout does not depend on the width.
    if (lines_ == 1)
        width = 1e6;
    // Rebuilt only when the width differs or the cache was dropped; the returned reference stays
    // valid until the next rebuild.
    if (!laid_ || laidWidth_ != width) {
        laid_ = std::make_unique<Laid>(layOut(attributed_, font_, lines_, width));
        laidWidth_ = width;
    }
    return *laid_;
}

void Label::dropLayout() {
    laid_.reset();
    // -1 is never a width that is asked for, so the next laidOut() always rebuilds.
    laidWidth_ = -1;
}

void Label::setText(const QString& text) {
    // Null-ness is compared too, so switching between a null and an empty string counts as a
    // change.
    if (attributed_.runs.isEmpty() && attributed_.text == text && attributed_.text.isNull() == text.isNull())
        return;
    attributed_ = AttributedString(text);
    dropLayout();
    updateGeometry();
    update();
}

void Label::setAttributedText(const AttributedString& text) {
    if (attributed_ == text)
        return;
    attributed_ = text;
    dropLayout();
    updateGeometry();
    update();
}

void Label::setFont(const QFont& font) {
    // The resolve mask is compared as well, so fonts that compare equal but differ in which
    // properties were set explicitly still count as a change.
    if (font == font_ && font.resolveMask() == font_.resolveMask())
        return;
    font_ = font;
    dropLayout();
    updateGeometry();
    update();
}

void Label::setTextColor(const QColor& color) {
    color_ = color;
    update();
}

void Label::setAlignment(Qt::Alignment alignment) {
    align_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Label::setNumberOfLines(int lines) {
    // A negative count clamps to 0, which means no limit on lines.
    if (std::max(0, lines) == lines_)
        return;
    lines_ = std::max(0, lines);
    dropLayout();
    updateGeometry();
    update();
}

void Label::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

QSize Label::sizeThatFits(const QSize& bounds) const {
    if (attributed_.text.isEmpty())
        return QSize(0, 0);
    // A zero or negative bound width means unbounded; the width is capped at the bound and rounded
    // up, so a 120.3-wide line in a 100 bound gives 100.
    const double w = bounds.width() > 0 ? bounds.width() : 1e6;
    const Laid& laid = laidOut(w);
    return QSize(int(std::ceil(std::min(laid.size.width(), w))), int(std::ceil(laid.size.height())));
}

void Label::sizeToFit() {
    // A one-line label is sized to its whole text; a multi-line label keeps its width and takes
    // the height it needs.
    resize(sizeThatFits(QSize(lines_ == 1 ? 0 : width(), 0)));
}

QSize Label::sizeHint() const {
    // An unsized multi-line label is laid out 1 point wide rather than unbounded.
    return sizeThatFits(QSize(lines_ == 1 ? 0 : std::max(1, width()), 0));
}

void Label::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (background_.isValid())
        p.fillRect(rect(), background_);
    if (attributed_.text.isEmpty())
        return;
    p.setRenderHint(QPainter::TextAntialiasing);
    const Laid& laid = laidOut(width());
    // Lines that do not fit the height are dropped, as the phone does.
    int shown = laid.lineCount;
    // Trailing lines whose bottom passes the height by more than half a point are dropped, but at
    // least one line stays.
    while (shown > 1 && laid.layout->lineAt(shown - 1).rect().bottom() > height() + 0.5)
        --shown;
    const bool cut = laid.cut || shown < laid.lineCount;
    const double textH = shown > 0 ? laid.layout->lineAt(shown - 1).rect().bottom() : 0;
    // The shown lines are centred vertically as a block, rounded down to a whole point.
    const double y0 = std::floor((height() - textH) / 2.0);
    auto xFor = [&](double lineWidth) {
        if (align_ & Qt::AlignRight)
            return width() - lineWidth;
        if (align_ & Qt::AlignHCenter)
            return (width() - lineWidth) / 2.0;
        return 0.0;
    };
    p.setPen(color_);
    for (int i = 0; i < shown; ++i) {
        QTextLine line = laid.layout->lineAt(i);
        const bool last = i == shown - 1;
        // The last line is drawn by hand when text was cut or the line is wider than the label;
        // other lines are drawn by the layout.
        if (last && (cut || line.naturalTextWidth() > width() + 0.5)) {
            // The last shown line ends in an ellipsis in the font of its first character.
            const int start = line.textStart();
            const QFont f = attributed_.fontAt(start, font_);
            // The ellipsis line takes all remaining text with newlines turned into spaces and
            // elides it to the width, in the font and colour of its first character only.
            const QString rest = attributed_.text.mid(start).replace('\n', ' ');
            const QString elided = QFontMetrics(f).elidedText(rest, Qt::ElideRight, width());
            p.setFont(f);
            p.setPen(attributed_.colorAt(start, color_));
            const double lw = QFontMetrics(f).horizontalAdvance(elided);
            p.drawText(QRectF(xFor(lw), y0 + line.y(), width(), line.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, elided);
            continue;
        }
        // Subtracting line.x() removes the layout's own offset, so each line starts where xFor()
        // puts it.
        line.draw(&p, QPointF(xFor(line.naturalTextWidth()) - line.x(), y0));
    }
}

void Label::mousePressEvent(QMouseEvent* event) {
    // A press is accepted only when something is connected to tapped(); otherwise it goes on to
    // the parent, and the label gets no release.
    if (isSignalConnected(QMetaMethod::fromSignal(&Label::tapped)))
        event->accept();
    else
        event->ignore();
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts as a tap only inside the label, so a press dragged out before release emits
    // nothing.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}

} // namespace plat
