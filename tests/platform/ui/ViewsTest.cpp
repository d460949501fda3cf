// Tessaly tests — button states and insets, labels with attributed ranges, text fields; a rendered
// sample screen for a look at the result.
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <functional>

#include "UiFixture.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/widgets/TableView.h"

namespace {

using ViewsTest = UiTest;

// Highlighted has no title of its own, so it shows the Normal title. A colour set without a state
// is also what Selected reports.
TEST_F(ViewsTest, ButtonFallsBackToTheNormalStateAndShowsSelectedTitle) {
    plat::Button b;
    b.setTitle("删除");
    b.setTitle("取消", plat::Button::Selected);
    b.setTitleColor(Qt::red);
    EXPECT_EQ(b.currentTitle(), "删除");
    EXPECT_EQ(b.title(plat::Button::Highlighted), "删除");
    b.setSelected(true);
    EXPECT_EQ(b.currentTitle(), "取消");
    EXPECT_EQ(b.titleColor(plat::Button::Selected), QColor(Qt::red));
    b.setEnabled(false);
    // Disabled is the state reported, even though the button is still selected.
    EXPECT_EQ(b.currentState(), plat::Button::Disabled);
}

TEST_F(ViewsTest, EdgeInsetsMoveACentredImageByHalfTheirDifference) {
    plat::Button b;
    b.resize(50, 45);
    QPixmap img(12, 20);
    img.fill(Qt::black);
    b.setImage(img);
    EXPECT_EQ(b.imageRect(), QRect(19, 12, 12, 20));
    // Insets run top, left, bottom, right. Here the right inset is 19.
    b.setImageEdgeInsets({0, 0, 0, 19});
    EXPECT_EQ(b.imageRect().x(), 19 - 10); // 19 / 2 rounded
    b.setContentHorizontalAlignment(Qt::AlignLeft);
    b.setImageEdgeInsets({0, 5, 0, 0});
    // Left-aligned, the left inset alone places the image: x=5.
    EXPECT_EQ(b.imageRect().x(), 5);
}

// In "合计: 12.50元", red covers indices 4..8 ("12.50") and the font covers index 9. The later blue
// run overrides index 8 only, so index 4 stays red.
TEST_F(ViewsTest, LabelRunsApplyToTheirRangeAndLaterRunsWin) {
    plat::AttributedString a("合计: 12.50元");
    a.addColor(4, 5, Qt::red);
    a.addFont(9, 1, plat::systemFont(9));
    a.addColor(8, 1, Qt::blue);
    EXPECT_EQ(a.colorAt(3, Qt::black), QColor(Qt::black));
    EXPECT_EQ(a.colorAt(4, Qt::black), QColor(Qt::red));
    EXPECT_EQ(a.colorAt(8, Qt::black), QColor(Qt::blue));
    EXPECT_EQ(a.fontAt(9, plat::systemFont(15)).pixelSize(), 9);

    plat::Label label;
    label.setFont(plat::systemFont(15));
    label.setAttributedText(a);
    label.setText("plain");
    // setText replaces attributed text entirely, so no earlier runs remain.
    EXPECT_TRUE(label.attributedText().runs.isEmpty()) << "plain text drops the attributes";
    const QSize one = label.sizeThatFits(QSize(0, 0));
    label.setNumberOfLines(0);
    // Forty copies of one character, with no line limit, wrapped into 100 px. The result must be
    // more than three single lines high.
    label.setText(QString(40, QChar(0x4E2D)));
    const QSize wrapped = label.sizeThatFits(QSize(100, 0));
    EXPECT_LE(wrapped.width(), 100);
    EXPECT_GT(wrapped.height(), 3 * one.height());
}

TEST_F(ViewsTest, LabelBreaksLinesAtNewlinesPlainAndAttributed) {
    const QString first = QStringLiteral("5秒后将自动跳转至提货页面。");
    const QString second = QStringLiteral("或者可以查看订单详情。");
    plat::AttributedString coloured(first + "\n" + second);
    // The red run starts just after the newline, at first.size()+1, and covers all of the second
    // sentence.
    coloured.addColor(first.size() + 1, second.size(), Qt::red);
    struct Case {
        const char* name;
        std::function<void(plat::Label&)> set;
    };
    const std::vector<Case> cases = {
        {"plain", [&](plat::Label& l) { l.setText(first + "\n" + second); }},
        {"attributed", [&](plat::Label& l) { l.setAttributedText(coloured); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Label label;
        label.setFont(plat::systemFont(15));
        label.setText(first);
        const QSize one = label.sizeThatFits(QSize(0, 0));
        label.setNumberOfLines(0);
        c.set(label);
        const QSize two = label.sizeThatFits(QSize(375, 0));
        // Each sentence fits 375 px alone. The newline alone must force the second line, so the
        // height is two lines.
        EXPECT_EQ(two.height(), 2 * one.height()) << "one line each, though both fit the width";
        EXPECT_EQ(two.width(), one.width()) << "as wide as the longer line, not both run together";
        label.resize(375, 0);
        // After resizing to 375 wide, sizeHint must give the same measurement as sizeThatFits at
        // that width.
        EXPECT_EQ(label.sizeHint(), two);
        label.setNumberOfLines(1);
        // Back at one line, the newline no longer adds height.
        EXPECT_EQ(label.sizeThatFits(QSize(0, 0)).height(), one.height());
    }
}

TEST_F(ViewsTest, APaintedLabelShowsAndMeasuresItsNewTextFontAndLines) {
    plat::Label label;
    label.setFont(plat::systemFont(14));
    label.setText(QStringLiteral("待提货"));
    label.resize(300, 60);
    const QImage before = label.grab().toImage();
    const QSize small = label.sizeHint();

    label.setText(QStringLiteral("待提货订单"));
    EXPECT_GT(label.sizeHint().width(), small.width());
    // Changing the text must both re-measure and repaint. A stale layout would leave the hint and
    // the picture as before.
    EXPECT_NE(label.grab().toImage(), before);

    label.setFont(plat::systemFont(20));
    EXPECT_GT(label.sizeHint().height(), small.height());
    const QImage larger = label.grab().toImage();
    EXPECT_NE(larger, before);

    // Set again unchanged: nothing to lay out anew, the same picture.
    label.setText(QStringLiteral("待提货订单"));
    label.setFont(plat::systemFont(20));
    // Setting the same text and font again must leave the rendering identical to `larger`.
    EXPECT_EQ(label.grab().toImage(), larger);

    label.setText(QStringLiteral("第一行\n第二行"));
    const int oneLine = label.sizeHint().height();
    label.setNumberOfLines(0);
    // One line shows only up to the newline. With no line limit, both lines show and the height
    // doubles.
    EXPECT_EQ(label.sizeHint().height(), 2 * oneLine);
}

TEST_F(ViewsTest, TextFieldSignalsChangesAndHonoursItsCheck) {
    plat::TextField field;
    QSignalSpy spy(&field, &plat::TextField::textDidChange);
    field.setKeyboardType(plat::TextField::NumberPad);
    field.setShouldChangeText([](const QString& t) { return t.size() <= 4; });
    // The number pad drops 'a', and the check refuses '5' as a fifth character. That leaves "1234"
    // with one signal per accepted character: 4.
    QTest::keyClicks(&field, "12a345");
    EXPECT_EQ(field.text(), "1234");
    EXPECT_EQ(spy.count(), 4);
    field.setText("9");
    // setText also signals, carrying the new text as its argument.
    EXPECT_EQ(spy.last().first().toString(), "9");

    plat::TextView view;
    QSignalSpy viewSpy(&view, &plat::TextView::textDidChange);
    view.setText("多行\n文本");
    // One signal for the whole setText, not one per character.
    EXPECT_EQ(viewSpy.count(), 1);
    EXPECT_EQ(view.text(), "多行\n文本");
}

// Rows of a sample list for the rendered screen.
class SampleRows : public QObject, public plat::TableViewDataSource {
public:
    // One section of 12 rows in the sample list.
    int numberOfRowsInSection(plat::TableView*, int) override { return 12; }
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* table, const plat::IndexPath& path) override {
        // "row" is the identifier registered by the test below. The label is found by its object
        // name "text", set in that factory.
        auto* cell = table->dequeueReusableCellWithIdentifier("row", path);
        if (auto* label = cell->findChild<plat::Label*>("text"))
            label->setText(QString("订单 %1 · 沙发安装").arg(path.row + 1));
        return cell;
    }
};

TEST_F(ViewsTest, RendersASampleScreenWithBarTableAlertAndToast) {
    auto* home = new plat::ViewController;
    home->setTitle("首页");
    auto* nav = new plat::NavigationController(home);
    window->setRootViewController(nav);
    auto* screen = new plat::ViewController;
    screen->setTitle("订单大厅");
    nav->pushViewController(screen, false);
    auto* table = new plat::TableView(screen->view());
    table->setGeometry(screen->view()->rect());
    table->registerCell("row", [] {
        auto* cell = new plat::TableViewCell("row");
        auto* label = new plat::Label(cell);
        label->setObjectName("text");
        label->setFont(plat::systemFont(15));
        label->setGeometry(15, 0, 300, 44);
        return cell;
    });
    SampleRows rows;
    table->setDataSource(&rows);
    table->reloadData();
    table->show();
    // An alert with a cancel button and one other button, shown over the table.
    auto* alert = new plat::AlertView("提示", "确定要抢这个订单吗？", "取消", {"确定"});
    alert->show();
    auto* toast = plat::ProgressOverlay::showOn(window, plat::ProgressOverlay::Text);
    toast->setDetailsText("网络无法连接");
    toast->setDetailsFont(plat::systemFont(15));
    toast->setMargin(10);
    // Moves the toast a quarter of the screen height (166 px) from where it would otherwise be
    // drawn.
    toast->setVerticalOffset(667 / 4);
    // Kept where TESSALY_SCREENSHOT_DIR says (to look at it), else in the test's temporary cache.
    const QByteArray dir = qgetenv("TESSALY_SCREENSHOT_DIR");
    // The file goes to the directory in the environment variable when it is set and non-empty,
    // else to the cache location.
    const QString path = QDir(dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                            : QString::fromLocal8Bit(dir))
                             .filePath("sample-screen.png");
    ASSERT_TRUE(plat::renderKeyWindowToPng(path));
    const QImage image(path);
    // The PNG is exactly the screen size, 375x667.
    EXPECT_EQ(image.size(), QSize(375, 667));
}

// A screen presented before the window's first exposure is painted with that exposure only, not a second
// time when Qt's own requests for its newly shown widgets arrive afterwards.
TEST_F(ViewsTest, AScreenPresentedBeforeTheFirstExposureIsPaintedOnce) {
    // Counts paint events, which is all the test checks.
    struct Counting : QWidget {
        using QWidget::QWidget;
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    auto* layer = new QWidget;
    auto* child = new Counting(layer);
    child->setGeometry(10, 10, 100, 40);
    // As at a start: the screen is presented from the event loop while the window's exposure is pending.
    QTimer::singleShot(0, window, [this, layer] { window->addPresentationLayer(layer); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    testsupport::waitUntil([&] { return child->paints > 0; });
    // After the first paint, a further 100 ms lets any late repaint requests arrive before
    // counting.
    testsupport::spin(100);
    EXPECT_EQ(child->paints, 1);
}

TEST_F(ViewsTest, TheWindowKeepsTheScreenSizeItWasStartedWith) {
    plat::Application::resetKeyWindow();
    // Starts the application with a --screen argument, so the window is 320x480 instead of the
    // fixture's 375x667.
    plat::Application::setup({"tessaly", "--screen", "320x480"});
    plat::Window* phone = plat::Application::keyWindow();
    phone->makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(phone));
    EXPECT_EQ(phone->size(), QSize(320, 480));
    // The program cannot give it another size, and the desktop is told it has none other (minimum and
    // maximum are the same), so dragging the window's edge does nothing.
    phone->resize(800, 600);
    // Gives the window system time to apply any resize before the size is checked.
    testsupport::spin(50);
    EXPECT_EQ(phone->size(), QSize(320, 480));
    EXPECT_EQ(phone->minimumSize(), QSize(320, 480));
    EXPECT_EQ(phone->maximumSize(), QSize(320, 480));
    plat::Application::setScreenSize(QSize(375, 667));
    // setScreenSize still changes the window, unlike a plain resize. It also resets the size the
    // fixture expects for later tests.
    EXPECT_EQ(phone->size(), QSize(375, 667));
}

} // namespace
