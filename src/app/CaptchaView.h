// Tessaly worker client — the captcha view: a short text drawn so that a person reads it and a program
// has a harder time.
#pragma once

#include <QColor>
#include <QFont>
#include <QLine>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

// Each character sits in its own slot at a random offset and in a random size (15 to 19 points), over a
// random background colour, crossed by six random lines; every redraw draws anew. The view knows nothing
// of where its text comes from.
class CaptchaView : public QWidget {
    Q_OBJECT
public:
    // A random 32-bit number per call.
    using RandomSource = std::function<quint32()>;

    struct Glyph {
        QString character;
        QPoint origin; // top-left of the character
        int pointSize = 15;
    };
    struct Line {
        QColor color;
        QLine line;
    };
    // One drawing: what paintEvent() paints.
    struct Drawing {
        QColor background;
        QList<Glyph> glyphs;
        QList<Line> lines;
    };

    static constexpr int kNoiseLines = 6;

    explicit CaptchaView(QWidget* parent = nullptr);

    // Stores the text and redraws. A null text draws nothing at all.
    void setChangeString(const QString& text);
    QString changeString() const { return changeString_; }
    QStringList changeArray() const { return changeArray_; }

    // A local six-character captcha from a table of 66 characters (digits, letters, four ideographs).
    void changeCaptcha();

    // Tests: the random numbers (an empty function goes back to the system's generator).
    void setRandomSource(RandomSource source);

    // The drawing of `text` in a view of `size`, taking the random numbers from `random`.
    // A slot too small for its character puts the character at the slot's start instead of at a random
    // offset, so no remainder by zero is ever taken.
    static Drawing layout(const QString& text, const QSize& size, const RandomSource& random);
    // The reference size of one character: "S" in the system font at 20 points.
    static QSize referenceSize();

    // The last drawing painted (empty before the first paint).
    const Drawing& lastDrawing() const { return last_; }
    int paintCount() const { return paintCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    quint32 nextRandom() const;

    QString changeString_;
    QStringList changeArray_;
    RandomSource random_;
    Drawing last_;
    int paintCount_ = 0;
};
