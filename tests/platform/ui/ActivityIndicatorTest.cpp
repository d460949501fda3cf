// Tessaly tests — the activity indicator: white spokes whose bright head turns while it animates, hidden
// and still once stopped, its timer standing still out of sight.
#include <QImage>

#include "UiFixture.h"
#include "platform/ui/ActivityIndicatorView.h"

namespace {

using ActivityIndicator = UiTest;

QImage frame(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The most opaque pixel's colour, and how many pixels are drawn at all.
struct Ink {
    QColor strongest;
    int drawn = 0;
};
Ink inkOf(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            ++ink.drawn;
            if (c.alpha() > ink.strongest.alpha() || !ink.strongest.isValid())
                ink.strongest = c;
        }
    return ink;
}

TEST_F(ActivityIndicator, AnimatesWhiteSpokesAndStopsHidden) {
    auto* indicator = new plat::ActivityIndicatorView(plat::ActivityIndicatorView::Style::White, window);
    indicator->setGeometry(100, 100, 40, 40);
    EXPECT_FALSE(indicator->isVisible()) << "stopped, it hides itself";
    indicator->startAnimating();
    ASSERT_TRUE(indicator->isVisible());
    EXPECT_TRUE(indicator->isAnimating());

    const QImage first = frame(indicator);
    const Ink ink = inkOf(first);
    EXPECT_GT(ink.drawn, 40 * 40 / 10) << "spokes are drawn";
    EXPECT_EQ(ink.strongest.rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(ink.strongest.alpha(), 255) << "its head is whole white";
    const int head = indicator->headSpoke();
    // A full turn takes a second; a few steps come within a machine's time.
    ASSERT_TRUE(testsupport::waitUntil([&] { return indicator->headSpoke() != head; },
                                       testsupport::machineTime(1000)));
    EXPECT_NE(frame(indicator), first) << "the head has moved on";

    indicator->stopAnimating();
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_FALSE(indicator->isAnimating());
}

TEST_F(ActivityIndicator, StandsStillOutOfSightAndWhenStoppedOnShow) {
    auto* cover = new QWidget(window);
    cover->setGeometry(0, 0, 200, 200);
    cover->show();
    auto* indicator = new plat::ActivityIndicatorView(plat::ActivityIndicatorView::Style::White, cover);
    indicator->setGeometry(80, 80, 40, 40);
    indicator->startAnimating();
    cover->hide();
    const int head = indicator->headSpoke();
    testsupport::spin(300);
    EXPECT_EQ(indicator->headSpoke(), head) << "no steps while out of sight";
    cover->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return indicator->headSpoke() != head; },
                                       testsupport::machineTime(1000)));

    // Kept on show when stopped: drawn, and still.
    indicator->setHidesWhenStopped(false);
    indicator->stopAnimating();
    EXPECT_TRUE(indicator->isVisible());
    const QImage still = frame(indicator);
    EXPECT_GT(inkOf(still).drawn, 0);
    testsupport::spin(300);
    EXPECT_EQ(frame(indicator), still);
}

} // namespace
