// Tessaly tests — alerts, action sheets, popups and the progress overlay, driven through real widgets.
#include <QPointer>

#include "UiFixture.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ViewController.h"

namespace {

using DialogsTest = UiTest;

// Alerts stack in show order. The cancel button takes index 0 and the other buttons follow from 1.
TEST_F(DialogsTest, AlertsStackReportThePressedIndexAndCloseInCode) {
    auto* first = new plat::AlertView("提示", "第一个", "取消", {"设置"});
    auto* second = new plat::AlertView("提示", "第二个", "知道了");
    EXPECT_EQ(first->cancelButtonIndex(), 0);
    EXPECT_EQ(first->numberOfButtons(), 2);
    EXPECT_EQ(first->buttonTitle(1), "设置");
    QList<int> pressed;
    first->setDelegate([&](plat::AlertView*, int index) { pressed << index; });
    first->show();
    second->show();
    EXPECT_EQ(plat::AlertView::openAlerts(), QList<plat::AlertView*>({first, second}));

    // The newest lies on top: closing it in code presses nothing.
    QList<int> dismissed;
    // dismiss() in code reports -1 through didDismiss and never reaches the delegate.
    QObject::connect(second, &plat::AlertView::didDismiss, [&](int i) { dismissed << i; });
    second->dismiss();
    EXPECT_EQ(dismissed, QList<int>({-1}));
    EXPECT_EQ(plat::AlertView::openAlerts(), QList<plat::AlertView*>({first}));

    QPointer<plat::AlertView> watch(first);
    // A tap reports its index, and the alert closes and leaves the open list at once. The object
    // itself is deleted only after the event loop runs, which is why watch is checked after
    // spin(0).
    tapOn(first->buttonWidgets().at(1));
    EXPECT_EQ(pressed, QList<int>({1}));
    EXPECT_TRUE(plat::AlertView::openAlerts().isEmpty());
    testsupport::spin(0);
    EXPECT_TRUE(watch.isNull());
}

// With an empty cancel title there is no cancel index (-1), and the other buttons are numbered
// from 0.
TEST_F(DialogsTest, AlertWithoutCancelNumbersOthersFromZero) {
    auto* alert = new plat::AlertView("标题", "", "", {"一", "二", "三"});
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    EXPECT_EQ(alert->buttonTitle(0), "一");
    alert->show();
    int got = -2;
    QObject::connect(alert, &plat::AlertView::clicked, [&](int i) { got = i; });
    tapOn(alert->buttonWidgets().at(2));
    EXPECT_EQ(got, 2);
}

// The cancel button goes last, so its index is the number of other buttons, here 2. A tap at (187,
// 100) lands outside the sheet and reports that cancel index.
TEST_F(DialogsTest, ActionSheetPutsCancelLastAndAnOutsideTapCancels) {
    auto* sheet = new plat::ActionSheet("选择", "取消", "", {"拍照", "从相册选择"});
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_EQ(sheet->buttonTitle(0), "拍照");
    int got = -1;
    sheet->setDelegate([&](plat::ActionSheet*, int i) { got = i; });
    sheet->show();
    tapAt(QPoint(187, 100));
    EXPECT_EQ(got, 2);

    // The destructive title takes index 0 ahead of the others, so "保存" is 1 and cancel moves to 2.
    auto* again = new plat::ActionSheet("", "取消", "删除", {"保存"});
    EXPECT_EQ(again->destructiveButtonIndex(), 0);
    EXPECT_EQ(again->cancelButtonIndex(), 2);
    again->setDelegate([&](plat::ActionSheet*, int i) { got = i; });
    again->show();
    tapOn(again->buttonWidgets().at(1));
    EXPECT_EQ(got, 1);
}

TEST_F(DialogsTest, PopupIsCentredAndClosesOnAnOutsideTapOnly) {
    auto* popup = new QWidget;
    popup->resize(200, 100);
    int closed = 0;
    plat::PopupPresenter::present(popup, [&] { ++closed; });
    // In the 375×667 window a 200×100 popup sits at (87, 283). The tap at (187, 333) therefore
    // falls inside it, and (10, 10) falls outside.
    EXPECT_EQ(popup->mapTo(window, QPoint(0, 0)), QPoint((375 - 200) / 2, (667 - 100) / 2));
    tapAt(QPoint(187, 333)); // inside
    EXPECT_TRUE(plat::PopupPresenter::isPresented(popup));
    QPointer<QWidget> watch(popup);
    tapAt(QPoint(10, 10)); // outside
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(watch.isNull() || !plat::PopupPresenter::isPresented(watch));
    testsupport::spin(0);
    EXPECT_TRUE(watch.isNull()) << "the layer deletes the popup it closed";

    // A popup deleted by its owner takes its dim layer along.
    auto* other = new QWidget;
    other->resize(100, 50);
    plat::PopupPresenter::present(other, [&] { ++closed; });
    QPointer<QWidget> layer(plat::PopupPresenter::backgroundOf(other));
    // Deleting the popup directly still runs its close callback once and removes its dim layer
    // after the event loop runs.
    delete other;
    testsupport::spin(0);
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(layer.isNull());
}

// A Text overlay lets taps reach the widget below, while an Indeterminate one swallows them. Both
// can be shown on the same window at once.
TEST_F(DialogsTest, SpinnerOverlayTakesTapsAndTextOverlayLetsThemThrough) {
    auto* screen = new plat::ViewController;
    window->setRootViewController(screen);
    auto* button = new plat::Button("提交", screen->view());
    button->setGeometry(100, 300, 175, 44);
    button->show();
    int taps = 0;
    QObject::connect(button, &plat::Button::clicked, [&] { ++taps; });
    const QPoint centre = button->geometry().center();

    auto* text = plat::ProgressOverlay::showOn(window, plat::ProgressOverlay::Text);
    text->setDetailsText("提示");
    tapAt(centre);
    EXPECT_EQ(taps, 1) << "a toast lets the tap through";

    auto* hud = plat::ProgressOverlay::showOn(window, plat::ProgressOverlay::Indeterminate);
    hud->setLabelText("正在获取数据...");
    tapAt(centre);
    EXPECT_EQ(taps, 1) << "the spinner overlay swallows it";
    EXPECT_EQ(plat::ProgressOverlay::overlaysOn(window).size(), 2);

    hud->dismiss(false);
    tapAt(centre);
    EXPECT_EQ(taps, 2);
    text->dismissAfter(0.05);
    EXPECT_TRUE(testsupport::waitUntil([&] { return plat::ProgressOverlay::overlaysOn(window).isEmpty(); },
                                       testsupport::machineTime(2000)));
}

TEST_F(DialogsTest, OverlaysStayAbovePresentedScreens) {
    auto* root = new plat::ViewController;
    window->setRootViewController(root);
    // A short grace time makes the overlay paint soon. It is set back to 300 before ASSERT_TRUE,
    // because a failed assertion returns early and would leave the shorter time in place for later
    // tests.
    plat::ProgressOverlay::setGraceTime(50);
    auto* hud = plat::ProgressOverlay::showOn(window);
    auto* modal = new plat::ViewController;
    root->presentViewController(modal, false);
    const bool painted =
        testsupport::waitUntil([&] { return hud->isPainted(); }, testsupport::machineTime(5000));
    plat::ProgressOverlay::setGraceTime(300);
    ASSERT_TRUE(painted);
    // The modal was presented after the overlay was shown, yet the overlay must still be the top
    // widget at the window's centre.
    QWidget* topAtCentre = window->childAt(QPoint(187, 333));
    EXPECT_EQ(topAtCentre, hud) << "a screen presented in the grace time still lies under the overlay";
}

// The lookup checks the root itself as well as every level below it. Negative tags work, a tag
// that is not found gives nullptr, and a widget that was never tagged reads 0.
TEST_F(DialogsTest, TagLookupSearchesTheWholeTreeRootIncluded) {
    QWidget root;
    auto* child = new QWidget(&root);
    auto* grandChild = new QWidget(child);
    plat::setTag(grandChild, -100);
    plat::setTag(&root, 7);
    EXPECT_EQ(plat::viewWithTag(&root, -100), grandChild);
    EXPECT_EQ(plat::viewWithTag(&root, 7), &root);
    EXPECT_EQ(plat::viewWithTag(&root, 3), nullptr);
    EXPECT_EQ(plat::tag(child), 0);
}

} // namespace
