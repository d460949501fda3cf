// Tessaly tests — the captcha view: slots, offsets, sizes, background and lines from its random source,
// small views, redraws, and the local generator.
#include "app/CaptchaView.h"
#include "app/FrameProbes.h"

#include <QHash>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Random numbers counting up from `start`.
CaptchaView::RandomSource counting(quint32 start) {
    // The counter sits behind a shared pointer, so every copy of the returned lambda advances the
    // same count and no value is handed out twice.
    auto next = std::make_shared<quint32>(start);
    return [next] { return (*next)++; };
}

double channel(quint32 r) {
    // Scales the low byte to [0, 1) the way the view is expected to turn a random value into a
    // colour channel: 1000 & 255 = 232, giving 232 / 256 ≈ 0.906.
    return double(r & 255) / 256.0;
}

TEST(CaptchaViewTest, EachCharacterSitsInItsSlotAtTheDrawnOffsetAndSize) {
    const QSize size(120, 44);
    const QSize ref = CaptchaView::referenceSize();
    const QString text = "aB3d";
    const int slot = size.width() / 4;
    // fx and fy are how far a character may move inside its slot. Both must be positive so the
    // modulo checks below never divide by zero.
    const int fx = slot - ref.width(), fy = size.height() - ref.height();
    ASSERT_GT(fx, 0);
    ASSERT_GT(fy, 0);

    const CaptchaView::Drawing d = CaptchaView::layout(text, size, counting(1000));
    // Values are used in a fixed order: three for the background (1000..1002), then three per
    // glyph (x, y, point size), then seven per line (three for the colour, four for the
    // endpoints).
    EXPECT_NEAR(d.background.redF(), channel(1000), 1e-3);
    EXPECT_NEAR(d.background.greenF(), channel(1001), 1e-3);
    EXPECT_NEAR(d.background.blueF(), channel(1002), 1e-3);
    EXPECT_EQ(d.background.alphaF(), 1.0);
    ASSERT_EQ(d.glyphs.size(), 4);
    quint32 r = 1003;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CaptchaView::Glyph& g = d.glyphs[i];
        EXPECT_EQ(g.character, QString(text[i]));
        // For glyph 0 the x offset uses 1003 and y uses 1004. The size uses 1005, and 1005 % 5 =
        // 0, so the first glyph is 15 points.
        EXPECT_EQ(g.origin.x(), int(r++ % quint32(fx)) + i * slot);
        EXPECT_EQ(g.origin.y(), int(r++ % quint32(fy)));
        EXPECT_EQ(g.pointSize, 15 + int(r++ % 5));
        EXPECT_GE(g.origin.x(), i * slot);
        EXPECT_LT(g.origin.x(), (i + 1) * slot);
    }
    ASSERT_EQ(d.lines.size(), 6);
    for (const CaptchaView::Line& l : d.lines) {
        EXPECT_NEAR(l.color.redF(), channel(r++), 1e-3);
        EXPECT_NEAR(l.color.greenF(), channel(r++), 1e-3);
        EXPECT_NEAR(l.color.blueF(), channel(r++), 1e-3);
        // 120 and 44 are the view's width and height, so each endpoint is a value taken modulo
        // that extent.
        EXPECT_EQ(l.line, QLine(int(r % 120), int((r + 1) % 44), int((r + 2) % 120), int((r + 3) % 44)));
        r += 4;
    }
}

TEST(CaptchaViewTest, SmallOrEmptyViewsAndEmptyTextsNeverDivideByZero) {
    struct Case {
        const char* name;
        QString text;
        QSize size;
        int glyphs;
    };
    const QList<Case> cases = {
        {"slots narrower than a character", "abcdef", QSize(30, 44), 6},
        {"lower than a character", "ab", QSize(120, 10), 2},
        {"no size at all", "ab", QSize(0, 0), 2},
        {"empty text: background and lines only", "", QSize(120, 44), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptchaView::Drawing d = CaptchaView::layout(c.text, c.size, counting(7));
        EXPECT_EQ(d.glyphs.size(), c.glyphs);
        EXPECT_EQ(d.lines.size(), 6);
        // Slot is worked out here only to know which fallback to expect. For the empty text it is
        // set to 0 rather than dividing by a zero length.
        const int slot = c.text.isEmpty() ? 0 : c.size.width() / int(c.text.size());
        // With no horizontal room, the glyph must sit at its slot's start instead of taking a
        // modulo by zero or a negative number. In the first case 30 / 6 = 5, which leaves no room.
        const bool noRoomX = slot - CaptchaView::referenceSize().width() <= 0;
        const bool noRoomY = c.size.height() - CaptchaView::referenceSize().height() <= 0;
        for (int i = 0; i < d.glyphs.size(); ++i) {
            if (noRoomX) {
                EXPECT_EQ(d.glyphs[i].origin.x(), i * slot) << "no room: the slot's start";
            }
            if (noRoomY) {
                EXPECT_EQ(d.glyphs[i].origin.y(), 0);
            }
        }
        for (const CaptchaView::Line& l : d.lines) {
            // An empty view has zero extent, so every line endpoint is expected to collapse to the
            // origin.
            if (c.size.isEmpty()) {
                EXPECT_EQ(l.line, QLine(0, 0, 0, 0));
            }
        }
    }
}

TEST(CaptchaViewTest, EveryRedrawDrawsAnewAndTheBackgroundFillsTheView) {
    frameprobes::freshRun();
    CaptchaView view;
    view.resize(120, 44);
    // A counting source makes each redraw consume fresh values, which is how two draws of the same
    // text are told apart.
    view.setRandomSource(counting(0x10203));
    (void)view.grab();
    EXPECT_EQ(view.paintCount(), 0) << "no text, nothing drawn";

    view.setChangeString("aB3d");
    const QImage first = view.grab().toImage();
    ASSERT_EQ(view.paintCount(), 1);
    const CaptchaView::Drawing one = view.lastDrawing();
    // Setting the same string again must still repaint. The counter has moved on, so the
    // background and first line differ.
    view.setChangeString("aB3d");
    (void)view.grab();
    ASSERT_EQ(view.paintCount(), 2);
    const CaptchaView::Drawing two = view.lastDrawing();
    EXPECT_NE(one.background, two.background);
    EXPECT_NE(one.lines[0].line, two.lines[0].line);
    EXPECT_EQ(two.glyphs.size(), 4) << "the text stays";

    // Most of the view is the background colour.
    QHash<QRgb, int> counts;
    // Counts pixels with alpha forced opaque, so colours that differ only in alpha fall into one
    // bucket.
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            ++counts[first.pixel(x, y) | 0xff000000u];
    // The search starts from black with whatever count black has (0 if absent). The tolerance of 2
    // allows for rounding between the float colour and the grabbed pixel.
    QRgb common = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(common))
            common = it.key();
    const QColor bg = one.background;
    EXPECT_NEAR(qRed(common), bg.red(), 2);
    EXPECT_NEAR(qGreen(common), bg.green(), 2);
    EXPECT_NEAR(qBlue(common), bg.blue(), 2);
}

TEST(CaptchaViewTest, LocalGeneratorNeverPicksTheTablesLastEntry) {
    CaptchaView view;
    view.setRandomSource([] { return quint32(64); });
    view.changeCaptcha();
    const QStringList table = view.changeArray();
    // The table has 66 entries: digits from index 0, uppercase from 10, lowercase from 36.
    ASSERT_EQ(table.size(), 66);
    EXPECT_EQ(table.first(), "0");
    EXPECT_EQ(table[10], "A");
    EXPECT_EQ(table[36], "a");
    EXPECT_EQ(view.changeString(), table[64].repeated(6));
    // Six picks of 65 landing on index 0 show that the pick is taken modulo 65, one less than the
    // table's size.
    view.setRandomSource([] { return quint32(65); });
    view.changeCaptcha();
    EXPECT_EQ(view.changeString(), "000000") << "65 modulo 65: the table's last entry is never taken";
}

} // namespace
