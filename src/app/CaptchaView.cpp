// Tessaly worker client — the captcha view.
#include "app/CaptchaView.h"

#include "platform/foundation/Geometry.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

namespace {

// A channel value in [0, 0.996] from a random number.
double channel(quint32 r) {
    // Only the low 8 bits count: 255 maps to 255/256, about 0.996, so a channel never reaches full
    // strength.
    return double(r & 255) / 256.0;
}

// Takes three random numbers per colour, in red, green, blue order; a test source with a fixed
// sequence depends on this order.
QColor randomColor(const CaptchaView::RandomSource& random) {
    const double red = channel(random());
    const double green = channel(random());
    const double blue = channel(random());
    return QColor::fromRgbF(float(red), float(green), float(blue), 1.0f);
}

// The random number modulo `m` as unsigned numbers; 0 when there is no room (m of 0 or less).
int randomBelow(const CaptchaView::RandomSource& random, int m) {
    // A number is drawn even when m is 0 or less, so each call uses exactly one number whatever
    // the range.
    const quint32 r = random();
    return m > 0 ? int(r % quint32(m)) : 0;
}

constexpr double kCornerRadius = 5;
constexpr int kCaptchaLength = 6;

} // namespace

CaptchaView::CaptchaView(QWidget* parent) : QWidget(parent) {
    setObjectName("identifierView");
}

void CaptchaView::setRandomSource(RandomSource source) {
    random_ = std::move(source);
}

// The test source replaces the global generator only while it is set.
quint32 CaptchaView::nextRandom() const {
    return random_ ? random_() : QRandomGenerator::global()->generate();
}

// update() only schedules a repaint; the random layout is made at paint time, so the same text
// looks different on each repaint.
void CaptchaView::setChangeString(const QString& text) {
    changeString_ = text;
    update();
}

// The table holds 10 digits, 26 capitals, 26 small letters and 4 ideographs, 66 entries in all,
// and is kept in changeArray_.
void CaptchaView::changeCaptcha() {
    QStringList table;
    for (char c = '0'; c <= '9'; ++c)
        table << QString(QChar(c));
    for (char c = 'A'; c <= 'Z'; ++c)
        table << QString(QChar(c));
    for (char c = 'a'; c <= 'z'; ++c)
        table << QString(QChar(c));
    table << QStringLiteral("师") << QStringLiteral("傅") << QStringLiteral("送") << QStringLiteral("装");
    changeArray_ = table;
    // As the generator always was: the last entry of the table is never picked.
    QString text;
    for (int i = 0; i < kCaptchaLength; ++i)
        text += table.at(int(nextRandom() % quint32(table.size() - 1)));
    setChangeString(text);
}

QSize CaptchaView::referenceSize() {
    const QFontMetrics metrics(plat::systemFont(20));
    return QSize(metrics.horizontalAdvance(QStringLiteral("S")), metrics.height());
}

// Random numbers are taken in a fixed order: the background, then x, y and size for each glyph,
// then for each line a colour and four coordinates.
CaptchaView::Drawing CaptchaView::layout(const QString& text, const QSize& size, const RandomSource& random) {
    Drawing drawing;
    drawing.background = randomColor(random);
    const QSize ref = referenceSize();
    const int w = size.width();
    const int h = size.height();
    const qsizetype n = text.size();
    if (n > 0) {
        // The width is split evenly into slots; a width of 110 and 6 characters give slots of
        // about 18.3, so a reference width of 12 would leave a random x offset below 6.
        const double slotWidth = double(w) / double(n);
        const int fx = int(slotWidth - ref.width());
        const int fy = int(h - ref.height());
        for (qsizetype i = 0; i < n; ++i) {
            Glyph glyph;
            glyph.character = QString(text.at(i));
            const int x = randomBelow(random, fx) + int(double(i) * slotWidth);
            const int y = randomBelow(random, fy);
            glyph.origin = QPoint(x, y);
            glyph.pointSize = 15 + int(random() % 5u);
            drawing.glyphs.append(glyph);
        }
    }
    for (int i = 0; i < kNoiseLines; ++i) {
        Line line;
        line.color = randomColor(random);
        const int x1 = randomBelow(random, w), y1 = randomBelow(random, h);
        const int x2 = randomBelow(random, w), y2 = randomBelow(random, h);
        line.line = QLine(x1, y1, x2, y2);
        drawing.lines.append(line);
    }
    return drawing;
}

void CaptchaView::paintEvent(QPaintEvent*) {
    // An empty but non-null text still paints the background and the noise lines, without glyphs.
    if (changeString_.isNull())
        return;
    const RandomSource random = [this] { return nextRandom(); };
    // Each paint makes a fresh layout, keeps it in last_ and counts the paint.
    last_ = layout(changeString_, size(), random);
    ++paintCount_;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(clip);
    painter.fillRect(rect(), last_.background);
    painter.setPen(Qt::black);
    for (const Glyph& glyph : last_.glyphs) {
        painter.setFont(plat::systemFont(glyph.pointSize));
        // The box runs from the glyph's origin and is the view's full size; the text is aligned to
        // its top-left, so only the origin matters and anything past the edge is clipped.
        const QRect box(glyph.origin, QSize(width(), height()));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, glyph.character);
    }
    for (const Line& line : last_.lines) {
        painter.setPen(QPen(line.color, 1));
        painter.drawLine(line.line);
    }
}

// A touch on the captcha itself is taken and does nothing; what refreshes it lies over it.
void CaptchaView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void CaptchaView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
