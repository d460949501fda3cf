// Tessaly tests — the base screen: back button, bar buttons, null-safe texts, the no-data view.
#include <QDir>
#include <QFontMetrics>
#include <QJsonValue>

#include "app/SuperViewController.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/UiFixture.h"

namespace {

// Stands in for a screen whose no-data action reloads. It counts the calls and hides the no-data
// view, which is how the test sees that the button's tap reached this override.
class ReloadingScreen : public SuperViewController {
public:
    int reloads = 0;
    void noDataAction(QObject*) override {
        ++reloads;
        hideNoDataView();
    }
};

using SuperViewControllerTest = UiTest;

// A root screen gets no left items. A pushed screen gets a fixed space of width -10 and a 50×45
// image-only back button, which takes the place of the bar's own back button and pops the screen
// on a tap.
TEST_F(SuperViewControllerTest, OnlyAPushedScreenGetsTheBackButton) {
    auto* first = new SuperViewController;
    auto* nav = new plat::NavigationController(first);
    window->setRootViewController(nav);
    EXPECT_TRUE(first->navigationItem()->leftBarButtonItems().isEmpty());

    auto* second = new SuperViewController;
    nav->pushViewController(second);
    const auto items = second->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0]->isFixedSpace());
    EXPECT_EQ(items[0]->width(), -10);
    auto* back = qobject_cast<plat::Button*>(items[1]->customView());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 50);
    EXPECT_EQ(back->height(), 45);
    EXPECT_TRUE(back->title().isEmpty());
    EXPECT_LT(back->imageRect().center().x(), 25) << "the arrow sits towards the leading side";
    EXPECT_EQ(nav->navigationBar()->backButton(), nullptr) << "the custom button replaces the bar's own";

    tapOn(back);
    EXPECT_EQ(nav->topViewController(), first);
}

TEST_F(SuperViewControllerTest, TitledRightButtonIsAsWideAsItsTitlePlusTwentyAndShowsCancelWhenSelected) {
    auto* screen = new SuperViewController;
    window->setRootViewController(new plat::NavigationController(screen));
    // With empty pixmaps only the title shows. The width is the title's advance in system font 15
    // plus 20; a title measuring 30 px gives a 50 px button.
    plat::Button* button = screen->CustRightBarButtonItemNormalImage(QPixmap(), QPixmap(), "删除");
    EXPECT_EQ(button->width(), QFontMetrics(plat::systemFont(15)).horizontalAdvance("删除") + 20);
    EXPECT_EQ(button->currentTitle(), "删除");
    EXPECT_EQ(button->titleColor(), QColor(Qt::red));
    button->setSelected(true);
    // Selecting the button switches its title to "取消", and the title colour is red.
    EXPECT_EQ(button->currentTitle(), "取消");
}

TEST(SuperViewControllerTextTest, NotNullString) {
    struct Case {
        const char* name;
        QVariant value;
        QString expected;
    };
    // Absent values, JSON null and the text "<null>" become empty, while the bare word "null" is
    // kept. Numbers come back as their text.
    const std::vector<Case> cases = {
        {"absent", QVariant(), ""},
        {"json null", QJsonValue(QJsonValue::Null).toVariant(), ""},
        {"null text", QString("<null>"), ""},
        {"the word null", QString("null"), "null"},
        {"text", QString("张三"), "张三"},
        {"integer", 42, "42"},
        {"decimal", 12.5, "12.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString got = SuperViewController::getNotNullString(c.value);
        EXPECT_EQ(got, c.expected);
        // Even for empty results the string is never a null QString.
        EXPECT_FALSE(got.isNull());
    }
}

TEST_F(SuperViewControllerTest, NoDataViewShowsOnceHidesAndReloads) {
    auto* screen = new ReloadingScreen;
    window->setRootViewController(new plat::NavigationController(screen));
    screen->showNoDataView(64);
    // A second call must not add a second no-data view; the tag count below proves that only one
    // exists.
    screen->showNoDataView(64);
    int found = 0;
    for (QWidget* w : screen->view()->findChildren<QWidget*>())
        if (plat::tag(w) == SuperViewController::kNoDataViewTag)
            ++found;
    EXPECT_EQ(found, 1);
    QWidget* holder = plat::viewWithTag(screen->view(), SuperViewController::kNoDataViewTag);
    // The holder spans the view's full height and is inset 15 px on each side of a 375-wide
    // screen.
    EXPECT_EQ(holder->geometry(), QRect(15, 0, 375 - 30, screen->view()->height()));
    auto* button = holder->findChild<plat::Button*>("noDataButton");
    EXPECT_EQ(button->currentTitle(), "没有数据，点击重新加载");
    // The button's title sits above the button's vertical centre.
    EXPECT_LT(button->titleRect().center().y(), button->height() / 2) << "the title is raised";

    // The tap reaches noDataAction once, and the override removes the view. A later call to
    // showNoDataView can show it again.
    tapOn(button);
    EXPECT_EQ(screen->reloads, 1);
    EXPECT_EQ(plat::viewWithTag(screen->view(), SuperViewController::kNoDataViewTag), nullptr);
    screen->showNoDataView(64);
    EXPECT_NE(plat::viewWithTag(screen->view(), SuperViewController::kNoDataViewTag), nullptr);
}

TEST_F(SuperViewControllerTest, RendersAPushedScreenWithItsButtonsAndNoDataView) {
    // Runs only when TESSALY_SCREENSHOT_DIR is set, and writes super-screen.png into that
    // directory.
    const QByteArray dir = qgetenv("TESSALY_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set TESSALY_SCREENSHOT_DIR to keep the picture";
    auto* first = new SuperViewController;
    first->setTitle("我的");
    auto* nav = new plat::NavigationController(first);
    window->setRootViewController(nav);
    auto* second = new SuperViewController;
    second->setTitle("消息中心");
    nav->pushViewController(second);
    second->CustRightBarButtonItemNormalImage(QPixmap(), QPixmap(), "删除");
    second->showNoDataView(64);
    EXPECT_TRUE(plat::renderKeyWindowToPng(QDir(QString::fromLocal8Bit(dir)).filePath("super-screen.png")));
}

} // namespace
