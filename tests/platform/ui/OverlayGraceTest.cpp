// Tessaly tests — the spinner overlay's grace time: taps are blocked from the moment it is shown, its box is
// painted only once it has been up for the grace time, and one taken away sooner is never painted and leaves
// nothing behind.
#include "platform/foundation/Geometry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/ViewController.h"

#include <QFontMetrics>
#include <QImage>

namespace {

class OverlayGraceTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        screen = new plat::ViewController;
        window->setRootViewController(screen);
        button = new plat::Button("提交", screen->view());
        button->setGeometry(100, 500, 175, 44);
        button->show();
        QObject::connect(button, &plat::Button::clicked, [this] { ++taps; });
        testsupport::spin(0);
    }
    void TearDown() override {
        plat::ProgressOverlay::setGraceTime(300);
        UiTest::TearDown();
    }
    // The window's centre as a user sees it (the box is drawn there).
    QRgb centrePixel() { return window->grab().toImage().pixel(window->rect().center()); }
    void tap() { tapOn(button); }

    plat::ViewController* screen = nullptr;
    plat::Button* button = nullptr;
    int taps = 0;
};

TEST_F(OverlayGraceTest, SpinnerBlocksAtOnceButIsPaintedOnlyAfterTheGraceTime) {
    const QRgb bare = centrePixel();
    plat::ProgressOverlay::setGraceTime(60000); // longer than the test
    auto* hud = plat::ProgressOverlay::showReusedOn(window, plat::ProgressOverlay::Indeterminate, "hud");
    hud->setLabelText("正在获取数据...");
    tap();
    EXPECT_EQ(taps, 0) << "the tap is blocked from the first moment";
    EXPECT_EQ(plat::ProgressOverlay::overlaysOn(window), QList<plat::ProgressOverlay*>{hud});
    EXPECT_FALSE(hud->isPainted());
    EXPECT_EQ(centrePixel(), bare) << "nothing is painted yet";

    // Taken away within the grace time: never painted, nothing left, taps go through again.
    hud->dismiss(false);
    EXPECT_TRUE(plat::ProgressOverlay::overlaysOn(window).isEmpty());
    EXPECT_EQ(centrePixel(), bare);
    tap();
    EXPECT_EQ(taps, 1);

    // Shown again with a short grace time: the box appears once it has passed, and goes with the overlay.
    plat::ProgressOverlay::setGraceTime(50);
    auto* again = plat::ProgressOverlay::showReusedOn(window, plat::ProgressOverlay::Indeterminate, "hud");
    EXPECT_EQ(again, hud);
    tap();
    EXPECT_EQ(taps, 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return hud->isPainted(); }, testsupport::machineTime(5000)));
    const QRgb painted = centrePixel();
    EXPECT_NE(painted, bare) << "the box is drawn over the window's centre";
    EXPECT_LT(qGray(painted), qGray(bare)) << "a dark box";
    EXPECT_EQ(hud->geometry(), hud->boxRect());
    tap();
    EXPECT_EQ(taps, 1);
    hud->dismiss(false);
    EXPECT_EQ(centrePixel(), bare) << "nothing of the box is left behind";
    tap();
    EXPECT_EQ(taps, 2);
}

TEST_F(OverlayGraceTest, AnAlertPutUpInTheGraceTimeStaysAboveTheSpinnerOnceItIsPainted) {
    plat::ProgressOverlay::setGraceTime(50);
    auto* hud = plat::ProgressOverlay::showReusedOn(window, plat::ProgressOverlay::Indeterminate, "hud");
    int pressed = -1;
    auto* alert = new plat::AlertView("提示", "", "确定");
    alert->setDelegate([&](plat::AlertView*, int index) { pressed = index; });
    alert->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return hud->isPainted(); }, testsupport::machineTime(5000)));
    tap();
    EXPECT_EQ(taps, 0) << "the screen below is still blocked";
    auto* ok = alert->findChild<QWidget*>("alertButton0");
    ASSERT_NE(ok, nullptr);
    tapOn(ok);
    EXPECT_EQ(pressed, 0) << "the alert takes its taps";
    hud->dismiss(false);
}

TEST_F(OverlayGraceTest, TextFormIsPaintedAtOnceAndLetsTapsThrough) {
    plat::ProgressOverlay::setGraceTime(60000);
    auto* toast = plat::ProgressOverlay::showOn(window, plat::ProgressOverlay::Text);
    toast->setDetailsText("已保存");
    EXPECT_TRUE(toast->isPainted());
    EXPECT_EQ(toast->geometry(), toast->boxRect());
    tap();
    EXPECT_EQ(taps, 1);
    toast->dismiss(false);

    // A spinner in its grace time turned into text shows at once.
    auto* hud = plat::ProgressOverlay::showOn(window, plat::ProgressOverlay::Indeterminate);
    EXPECT_FALSE(hud->isPainted());
    hud->setDetailsText("上传成功");
    hud->setMode(plat::ProgressOverlay::Text);
    EXPECT_TRUE(hud->isPainted());
    EXPECT_EQ(hud->geometry(), hud->boxRect());
    hud->dismiss(false);
}

TEST_F(OverlayGraceTest, TextsChangedDuringTheGraceTimeSizeTheBoxWhenItIsPainted) {
    plat::ProgressOverlay::setGraceTime(50);
    auto* hud = plat::ProgressOverlay::showReusedOn(window, plat::ProgressOverlay::Indeterminate, "hud");
    const QRect spinnerOnly = hud->boxRect();
    const QString text = QStringLiteral("正在上传图片，请稍候...");
    hud->setLabelText(text);
    ASSERT_TRUE(testsupport::waitUntil([&] { return hud->isPainted(); }, testsupport::machineTime(5000)));
    EXPECT_EQ(hud->geometry(), hud->boxRect());
    EXPECT_GT(hud->boxRect().width(), spinnerOnly.width());
    EXPECT_GT(hud->boxRect().height(), spinnerOnly.height()) << "room for the text under the spinner";
    EXPECT_GE(hud->boxRect().width(), QFontMetrics(plat::boldSystemFont(16)).horizontalAdvance(text));
    EXPECT_LE((hud->boxRect().center() - window->rect().center()).manhattanLength(), 2) << "centred";

    // Hidden, given a shorter text, shown again: the box follows the text once painted.
    hud->dismiss(false);
    hud->setLabelText(QStringLiteral("加载中"));
    auto* again = plat::ProgressOverlay::showReusedOn(window, plat::ProgressOverlay::Indeterminate, "hud");
    ASSERT_EQ(again, hud);
    ASSERT_TRUE(testsupport::waitUntil([&] { return hud->isPainted(); }, testsupport::machineTime(5000)));
    EXPECT_EQ(hud->geometry(), hud->boxRect());
    EXPECT_LT(hud->boxRect().width(), QFontMetrics(plat::boldSystemFont(16)).horizontalAdvance(text));
    hud->dismiss(false);
}

} // namespace
