// Tessaly tests — text measuring and trimming, entry limits, frames, label touches and bar buttons.
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/util/ViewCategories.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiFixture.h"

namespace {

// An empty Q_OBJECT type used only as the cell type argument below; the expected identifier
// "TaskCell" is its class name, and the moc output included at the end of the file supplies its
// meta-object.
class TaskCell : public QObject {
    Q_OBJECT
};

TEST(ViewCategoriesTest, CellsAndTexts) {
    EXPECT_EQ(CellCategory::cellIdentify<TaskCell>(), "TaskCell");
    // cellNib<TaskCell>() returns a callable, and calling it yields a new TaskCell; the unique_ptr
    // takes ownership so the test frees it.
    std::unique_ptr<TaskCell> made(CellCategory::cellNib<TaskCell>()());
    EXPECT_NE(made, nullptr);
    // Text made only of spaces and a newline counts as empty, while text with any other character
    // in it does not.
    EXPECT_TRUE(StringCategory::isEmpty("  \n "));
    EXPECT_FALSE(StringCategory::isEmpty(" a "));
    EXPECT_EQ(StringCategory::trimWhitespace("\t 订单 \n"), "订单");
    const QFont font = plat::systemFont(15);
    // Empty text measures to exactly zero by zero, whatever the bounds.
    EXPECT_EQ(StringCategory::getSizeWithFont("", font, QSizeF(100, 100)), QSizeF(0, 0));
    // Sixty copies of one wide character at a 15-pixel font cannot fit on a 100-wide line, so the
    // result must wrap: width stays within the bound, height passes three lines of 15, and the
    // last check requires the height to come back as a whole number.
    const QSizeF size = StringCategory::getSizeWithFont(QString(60, QChar(0x5B57)), font, QSizeF(100, 1000));
    EXPECT_LE(size.width(), 100);
    EXPECT_GT(size.height(), 3 * 15);
    EXPECT_EQ(size.height(), std::ceil(size.height()));
}

// Lengths count UTF-16 units, but a cut lands only on a character boundary. For example, 19 'a'
// plus the emoji is 21 units; the emoji would end past 20, so it is dropped whole and 19 remain,
// while with 18 'a' it ends at exactly 20 and stays.
TEST(ViewCategoriesTest, TruncationNeverSplitsACharacter) {
    struct Case {
        const char* name;
        QString text;
        int max;
        QString expected;
    };
    const QString face = QString::fromUtf8("😀");                    // one surrogate pair
    // Several emoji held together by joiners; a cut at 4 units would fall inside the sequence, so
    // all of it goes and only "ab" is left.
    const QString family = QString::fromUtf8("👨‍👩‍👧"); // a joined sequence
    const std::vector<Case> cases = {
        {"short stays", "abc", 20, "abc"},
        {"plain cut", QString(25, 'x'), 20, QString(20, 'x')},
        {"pair kept out whole", QString(19, 'a') + face, 20, QString(19, 'a')},
        {"pair fits", QString(18, 'a') + face, 20, QString(18, 'a') + face},
        {"sequence kept whole", "ab" + family, 4, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringCategory::truncateToLength(c.text, c.max), c.expected);
    }
}

// The limit also applies to a single paste: the first 20 of 25 characters are kept rather than the
// whole insert being refused. The same call works on a QPlainTextEdit whose text is set in code.
TEST(ViewCategoriesTest, EntryLimitKeepsTheFirstCharactersOfAPaste) {
    QLineEdit field;
    TextFieldCategory::limitTheLengthOfEntry(&field, 20);
    field.insert(QString("abcdefghijklmnopqrstuvwxy")); // a 25-character paste
    EXPECT_EQ(field.text(), "abcdefghijklmnopqrst");
    QPlainTextEdit view;
    TextFieldCategory::limitTheLengthOfEntry(&view, 5);
    view.setPlainText("一二三四五六七");
    EXPECT_EQ(view.toPlainText(), "一二三四五");
}

// Each setter changes one value and keeps size or position. setRight(100) with width 30 puts x at
// 70; setBottom(100) with height 40 puts y at 60; setCenterX(50) gives x = 50 − 30/2 = 35;
// setWidth(10) keeps x, so right() is 35 + 10 = 45.
TEST(ViewCategoriesTest, FrameSettersKeepTheRest) {
    QWidget parent;
    auto* v = new QWidget(&parent);
    v->setGeometry(10, 20, 30, 40);
    ViewFrame::setRight(v, 100);
    EXPECT_EQ(v->geometry(), QRect(70, 20, 30, 40));
    ViewFrame::setBottom(v, 100);
    EXPECT_EQ(v->geometry(), QRect(70, 60, 30, 40));
    ViewFrame::setCenterX(v, 50);
    EXPECT_EQ(ViewFrame::x(v), 35);
    ViewFrame::setWidth(v, 10);
    EXPECT_EQ(v->geometry(), QRect(35, 60, 10, 40));
    EXPECT_EQ(ViewFrame::right(v), 45);
}

// In "12元 / 共12元" the character "元" sits at indices 2 and 9. Only index 2 is coloured and set to 9
// pixels, and index 9 keeps the default black. A text that is not found adds no runs at all.
TEST(ViewCategoriesTest, LabelTouchesOnlyTheFirstOccurrence) {
    plat::Label label;
    label.setText("12元 / 共12元");
    LabelCategory::addAttributesText(&label, "不存在", Qt::red);
    EXPECT_TRUE(label.attributedText().runs.isEmpty());
    LabelCategory::addAttributesText(&label, "元", Qt::red, 9);
    const auto a = label.attributedText();
    ASSERT_EQ(a.runs.size(), 2);
    EXPECT_EQ(a.colorAt(2, Qt::black), QColor(Qt::red));
    EXPECT_EQ(a.fontAt(2, plat::systemFont(15)).pixelSize(), 9);
    EXPECT_EQ(a.colorAt(9, Qt::black), QColor(Qt::black));
}

using BarButtonTest = UiTest;

// The icon item's custom view is a Button sized to its 20×20 image, and a click runs the given
// callback once.
TEST_F(BarButtonTest, IconAndTitledButtons) {
    int taps = 0;
    plat::BarButtonItem* icon = BarButtonItemCategory::barButtonItemWithIcon("close", [&] { ++taps; });
    auto* button = qobject_cast<plat::Button*>(icon->customView());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(20, 20)) << "sized to its image";
    button->click();
    EXPECT_EQ(taps, 1);
    delete icon;

    // The titled item is a fixed 75×35 with the title laid out left of the image. The + 1 lets the
    // title's inclusive right edge reach the icon's left edge but not pass it, and both rects stay
    // inside the button.
    plat::BarButtonItem* map =
        BarButtonItemCategory::barButtonItemWithLeftTitle("地图", "map", [&] { ++taps; });
    auto* mapButton = qobject_cast<plat::Button*>(map->customView());
    ASSERT_NE(mapButton, nullptr);
    EXPECT_EQ(mapButton->size(), QSize(75, 35));
    EXPECT_LT(mapButton->titleRect().right(), mapButton->imageRect().left() + 1) << "title left of the icon";
    EXPECT_GE(mapButton->titleRect().left(), 0);
    EXPECT_LE(mapButton->imageRect().right(), 75);
    delete map;
}

} // namespace

#include "ViewCategoriesTest.moc"
