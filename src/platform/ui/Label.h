// Tessaly worker client — the label: plain or attributed text (font and colour over ranges), line
// count, alignment; sizes itself like the phone's label.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

namespace plat {

// A text with font and colour over ranges (UTF-16 offsets). Later runs win where they overlap.
struct AttributedString {
    struct Run {
        int start = 0;
        int length = 0;
        std::optional<QFont> font;
        std::optional<QColor> color;
        bool operator==(const Run&) const = default;
    };
    QString text;
    QList<Run> runs;

    AttributedString() = default;
    explicit AttributedString(const QString& t) : text(t) {}
    void addFont(int start, int length, const QFont& font);
    void addColor(int start, int length, const QColor& color);
    // The font / colour in effect at a position, given the base ones.
    QFont fontAt(int pos, const QFont& base) const;
    QColor colorAt(int pos, const QColor& base) const;
    bool operator==(const AttributedString&) const = default;
};

class Label : public QWidget {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    Label(const QString& text, QWidget* parent = nullptr);
    ~Label() override;

    QString text() const { return attributed_.text; }
    // Plain text: drops the attributes.
    void setText(const QString& text);
    AttributedString attributedText() const { return attributed_; }
    void setAttributedText(const AttributedString& text);

    QFont font() const { return font_; }
    void setFont(const QFont& font);
    QColor textColor() const { return color_; }
    void setTextColor(const QColor& color);
    Qt::Alignment alignment() const { return align_; }
    void setAlignment(Qt::Alignment alignment); // horizontal part; text is centred vertically
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int lines); // 0: any number; the last shown line ends in "…" when cut
    void setBackgroundColor(const QColor& color);

    // The size the text needs within `bounds` (width limits wrapping).
    QSize sizeThatFits(const QSize& bounds) const;
    void sizeToFit();
    QSize sizeHint() const override;

Q_SIGNALS:
    // A tap on the label (taps pass through to the parent while nothing listens).
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Laid;
    // The text laid out at `width`, kept until the text, font or line count change: repaints (a label
    // moved by a scroll animation repaints every frame) and size questions reuse it.
    const Laid& laidOut(double width) const;
    static Laid layOut(const AttributedString& text, const QFont& font, int maxLines, double width);
    void dropLayout();

    mutable std::unique_ptr<Laid> laid_;
    mutable double laidWidth_ = -1;
    AttributedString attributed_;
    QFont font_;
    QColor color_ = Qt::black;
    QColor background_;
    Qt::Alignment align_ = Qt::AlignLeft;
    int lines_ = 1;
};

} // namespace plat
