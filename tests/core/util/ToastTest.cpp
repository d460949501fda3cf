// Tessaly tests — toasts, the progress overlay's tag, the network watch, alert values and timer pausing.
#include <QElapsedTimer>

#include "core/util/AlertViewHelper.h"
#include "core/util/TimerAddition.h"
#include "core/util/Toast.h"
#include "platform/foundation/Tags.h"
#include "platform/foundation/Timer.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/ViewController.h"

namespace {

using ToastTest = UiTest;

QStringList overlayTexts() {
    QStringList out;
    for (auto* o : plat::ProgressOverlay::overlaysOn())
        out << (o->mode() == plat::ProgressOverlay::Text ? "toast:" + o->detailsText()
                                                         : "hud:" + o->labelText());
    return out;
}

TEST_F(ToastTest, ToastsShowTheirTextAndEachGoesAfterItsOwnSecond) {
    // A toast's life is its second, counted from its appearance: it is never seen gone sooner, and it is
    // seen gone well before a toast that outstayed it by seconds would be, even on a loaded machine.
    constexpr qint64 kLifeMs = 1000;
    constexpr qint64 kGoneWithinMs = 3 * kLifeMs;
    showToast("");
    EXPECT_TRUE(overlayTexts().isEmpty());
    // Each is counted from when it is up (a first showing may take long to lay out on a busy machine).
    QElapsedTimer clock;
    showToast("第一条");
    clock.start();
    EXPECT_EQ(overlayTexts(), QStringList({"toast:第一条"}));
    testsupport::spin(400);
    // The second stands beside the first, which keeps its own second (read off when it is seen gone).
    showToast("第二条");
    const qint64 secondShown = clock.elapsed();
    EXPECT_TRUE(overlayTexts().endsWith("toast:第二条"));
    // When each is first seen gone (a busy machine may see both go in one turn).
    qint64 firstGone = -1;
    qint64 secondGone = -1;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            const QStringList texts = overlayTexts();
            if (firstGone < 0 && !texts.contains("toast:第一条"))
                firstGone = clock.elapsed();
            if (secondGone < 0 && !texts.contains("toast:第二条"))
                secondGone = clock.elapsed();
            return texts.isEmpty();
        },
        testsupport::machineTime(3000)));
    EXPECT_GE(firstGone, kLifeMs - 50);
    EXPECT_LT(firstGone, kGoneWithinMs);
    EXPECT_GE(secondGone - secondShown, kLifeMs - 50) << "the second toast has its own second";
    EXPECT_LT(secondGone - secondShown, kGoneWithinMs);
}

TEST_F(ToastTest, OneHiddenHUDRemovesEveryTaggedOverlayButNotToasts) {
    plat::ProgressOverlay* first = showHUD();
    EXPECT_EQ(first->labelText(), "正在获取数据...");
    EXPECT_EQ(plat::tag(first), kHUDTag);
    showHUD("正在上传....");
    showToast("已保存");
    EXPECT_EQ(overlayTexts(), QStringList({"hud:正在获取数据...", "hud:正在上传....", "toast:已保存"}));
    hiddenHUD();
    EXPECT_EQ(overlayTexts(), QStringList({"toast:已保存"}));
    EXPECT_TRUE(
        testsupport::waitUntil([] { return overlayTexts().isEmpty(); }, testsupport::machineTime(3000)))
        << "the toast still goes by itself";
}

TEST_F(ToastTest, OneHUDServesRequestAfterRequestAndTakesTapsOnTheWholeWindow) {
    auto* screen = new plat::ViewController;
    window->setRootViewController(screen);
    auto* corner = new plat::Button("返回", screen->view());
    corner->setGeometry(0, 20, 60, 44);
    corner->show();
    int taps = 0;
    QObject::connect(corner, &plat::Button::clicked, [&] { ++taps; });

    plat::ProgressOverlay* first = showHUD();
    EXPECT_FALSE(first->boxRect().contains(corner->geometry().center())) << "only the box is a widget";
    tapOn(corner);
    EXPECT_EQ(taps, 0) << "yet the whole window is blocked";
    hiddenHUD();
    tapOn(corner);
    EXPECT_EQ(taps, 1);

    plat::ProgressOverlay* again = showHUD("正在上传....");
    EXPECT_EQ(again, first) << "shown again, not made anew";
    EXPECT_EQ(overlayTexts(), QStringList{"hud:正在上传...."});
    EXPECT_EQ(again->boxRect().center(), window->rect().center());
    // An alert put up over the overlay still takes its taps; what lies below does not.
    int pressed = -1;
    auto* alert = new plat::AlertView("提示", "", "确定");
    alert->setDelegate([&](plat::AlertView*, int index) { pressed = index; });
    alert->show();
    tapOn(corner);
    EXPECT_EQ(taps, 1);
    auto* ok = alert->findChild<QWidget*>("alertButton0");
    ASSERT_NE(ok, nullptr);
    tapOn(ok);
    EXPECT_EQ(pressed, 0);
    hiddenHUD();
    EXPECT_TRUE(overlayTexts().isEmpty());
    tapOn(corner);
    EXPECT_EQ(taps, 2);
}

TEST_F(ToastTest, ARequestTakesAwayOnlyItsOwnShowingOfTheOverlay) {
    // The reused overlay shown again by a later request is not the earlier request's to take away.
    const HUDShowing earlier = showHUD("加载中...");
    hiddenHUD(earlier);
    const HUDShowing later = showHUD();
    EXPECT_EQ(later.overlay, earlier.overlay) << "the same overlay, shown again";
    hiddenHUD(earlier);
    EXPECT_EQ(overlayTexts(), QStringList{"hud:正在获取数据..."});

    // Two at once: each goes with its own request, in either order.
    const HUDShowing second = showHUD("正在上传....");
    EXPECT_NE(second.overlay, later.overlay);
    hiddenHUD(later);
    EXPECT_EQ(overlayTexts(), QStringList{"hud:正在上传...."});
    hiddenHUD(later);
    EXPECT_EQ(overlayTexts(), QStringList{"hud:正在上传...."});
    hiddenHUD(second);
    EXPECT_TRUE(overlayTexts().isEmpty());
    hiddenHUD(HUDShowing{}); // a request that showed nothing
}

TEST_F(ToastTest, NetworkWatchToastsOncePerLossAndNothingOnRegain) {
    auto& reachability = plat::Reachability::shared();
    startMonitorNet();
    reachability.simulateStatus(plat::Reachability::Status::ReachableViaWiFi);
    EXPECT_TRUE(overlayTexts().isEmpty());
    reachability.simulateStatus(plat::Reachability::Status::NotReachable);
    reachability.simulateStatus(plat::Reachability::Status::NotReachable);
    EXPECT_EQ(overlayTexts(), QStringList({"toast:网络无法连接"}));
    reachability.simulateStatus(plat::Reachability::Status::ReachableViaWWAN);
    EXPECT_EQ(overlayTexts().size(), 1);
    EXPECT_TRUE(isNetworkEnabled());
    reachability.stopMonitoring();
}

TEST_F(ToastTest, AlertCarriesItsMessageValue) {
    auto* alert = new plat::AlertView("有新的订单,是否查看", "", "取消", {"查看"});
    EXPECT_FALSE(AlertViewHelper::pMessage(alert).isValid());
    AlertViewHelper::setPMessage(alert, QVariantMap{{"idStr", "42"}});
    QVariant seen;
    alert->setDelegate([&](plat::AlertView* a, int) { seen = AlertViewHelper::pMessage(a); });
    alert->show();
    alert->pressButton(1);
    EXPECT_EQ(seen.toMap().value("idStr").toString(), "42");
}

TEST(TimerAdditionTest, PauseThenResumeAfterThreeSecondsScale) {
    // The same rule as 3 seconds, at a test-friendly scale: the next fire comes after the given
    // interval, then the normal one again.
    QObject owner;
    QElapsedTimer clock;
    QList<qint64> at;
    plat::Timer* timer =
        plat::Timer::scheduled(&owner, 0.05, true, [&](plat::Timer*) { at << clock.elapsed(); });
    TimerAddition::pauseTimer(timer);
    testsupport::spin(100);
    EXPECT_TRUE(at.isEmpty());
    clock.start();
    TimerAddition::resumeTimerAfterTimeInterval(timer, 0.3);
    EXPECT_TRUE(testsupport::waitUntil([&] { return at.size() >= 2; }, testsupport::machineTime(2000)));
    EXPECT_GE(at[0], 290);
    EXPECT_LT(at[1] - at[0], 200);
    TimerAddition::resumeTimer(timer);
    EXPECT_TRUE(testsupport::waitUntil([&] { return at.size() >= 3; }, testsupport::machineTime(2000)));
    timer->invalidate();
    TimerAddition::pauseTimer(timer); // left alone, no crash
}

} // namespace
