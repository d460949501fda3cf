// Tessaly tests — the drop-down filter menu: column titles, opening a column's rows, choosing and closing.
#include "platform/widgets/DropDownMenu.h"

#include "support/Wait.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Menus serves as both data source and delegate. A choice reported through
// menuDidSelectRowAtIndexPath is stored in current, and currentSelectedRowInColumn hands it back
// the next time a list opens. That is how the reopened list in the second test marks row 2.
struct Menus : plat::DropDownMenuDataSource, plat::DropDownMenuDelegate {
    // Column 0 has three row titles and column 1 has four, and both share the same title at row 0.
    QList<QStringList> columns = {{"全部", "仅配送", "仅安装"}, {"全部", "东城区", "西城区", "朝阳区"}};
    QList<int> current = {0, 0};
    // Each reported choice is kept in order, so tests can check both the count and each index
    // path. It stays empty when a list closes without a choice.
    QList<plat::DropDownIndexPath> chosen;

    int numberOfColumnsInMenu(plat::DropDownMenu*) override { return int(columns.size()); }
    int numberOfRowsInColumn(plat::DropDownMenu*, int column) override { return int(columns[column].size()); }
    QString titleForRowAtIndexPath(plat::DropDownMenu*, const plat::DropDownIndexPath& ip) override {
        return columns[ip.column][ip.row];
    }
    QString titleForColumn(plat::DropDownMenu*, int column) override {
        // Each column title differs from every row title, so the button text shows whether a
        // choice renamed the column.
        return column == 0 ? "按任务" : "按区域";
    }
    int currentSelectedRowInColumn(plat::DropDownMenu*, int column) override { return current[column]; }
    void menuDidSelectRowAtIndexPath(plat::DropDownMenu*, const plat::DropDownIndexPath& ip) override {
        chosen << ip;
        // Storing the choice as current is what makes the reopened list mark it instead of row 0.
        current[ip.column] = ip.row;
    }
};

struct Screen {
    QWidget host;
    Menus menus;
    plat::DropDownMenu* menu;
    Screen() {
        host.resize(375, 600);
        // The third argument is the bar height: the first test expects the menu to span 375 by 50
        // from the host's top-left corner.
        menu = new plat::DropDownMenu(&host, QPoint(0, 0), 50);
        menu->setDataSource(&menus);
        menu->setDelegate(&menus);
        host.show();
    }
    // Buttons are found by object name, "columnButton" followed by the column index.
    QPushButton* button(int column) {
        return menu->findChild<QPushButton*>(QString("columnButton%1").arg(column));
    }
    // The open list is looked up under host rather than the menu. It is null while no list is
    // open, and again once a closed list has been removed.
    QListWidget* list() { return host.findChild<QListWidget*>("dropDownList"); }
};

TEST(DropDownMenu, ShowsColumnTitlesSideBySideAcrossTheWidth) {
    Screen s;
    EXPECT_EQ(s.menu->geometry(), QRect(0, 0, 375, 50));
    ASSERT_EQ(s.menu->numberOfColumns(), 2);
    EXPECT_EQ(s.button(0)->text(), "按任务");
    EXPECT_EQ(s.button(1)->text(), "按区域");
    // QRect::right() is left + width - 1, so right() + 1 equal to the next left means the two
    // buttons touch with neither gap nor overlap.
    EXPECT_EQ(s.button(0)->geometry().right() + 1, s.button(1)->geometry().left());
}

TEST(DropDownMenu, TappingARowClosesTheListRenamesTheColumnAndTellsTheDelegate) {
    Screen s;
    QTest::mouseClick(s.button(1), Qt::LeftButton);
    ASSERT_NE(s.list(), nullptr);
    EXPECT_EQ(s.menu->openColumn(), 1);
    EXPECT_EQ(s.menu->visibleRowTitles(), s.menus.columns[1]);
    // current starts as {0, 0}, so the first opening marks row 0.
    EXPECT_EQ(s.list()->currentRow(), 0) << "the current row is marked";
    QListWidget* list = s.list();
    // Clicks the centre of the third item's rectangle in viewport coordinates, which chooses row 2
    // of column 1.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    ASSERT_EQ(s.menus.chosen.size(), 1);
    EXPECT_EQ(s.menus.chosen[0].column, 1);
    EXPECT_EQ(s.menus.chosen[0].row, 2);
    // The button now shows the chosen row's title, columns[1][2], in place of the column title.
    EXPECT_EQ(s.button(1)->text(), "西城区");
    // openColumn is -1 as soon as the choice is made, but the list widget may linger, so the next
    // line polls until findChild no longer finds it.
    EXPECT_EQ(s.menu->openColumn(), -1);
    EXPECT_TRUE(testsupport::waitUntil([&] { return s.list() == nullptr; }, testsupport::machineTime(1000)));

    // Opened again, the chosen row is the marked one.
    QTest::mouseClick(s.button(1), Qt::LeftButton);
    ASSERT_NE(s.list(), nullptr);
    // current[1] became 2 through the delegate, so the reopened list marks row 2.
    EXPECT_EQ(s.list()->currentRow(), 2);
}

TEST(DropDownMenu, ATapOnTheDimLayerOrOnTheOpenTitleClosesWithoutAChoice) {
    Screen s;
    QTest::mouseClick(s.button(0), Qt::LeftButton);
    QWidget* background = s.host.findChild<QWidget*>("dropDownBackground");
    ASSERT_NE(background, nullptr);
    // The dim layer starting at or below the 50-pixel bar leaves the title buttons tappable while
    // a list is open.
    EXPECT_GE(background->y(), 50) << "the bar stays uncovered";
    // Clicks 5 pixels above the layer's bottom edge, a point on the dim layer itself.
    QTest::mouseClick(background, Qt::LeftButton, {}, QPoint(10, background->height() - 5));
    EXPECT_EQ(s.menu->openColumn(), -1);

    QTest::mouseClick(s.button(0), Qt::LeftButton);
    // A second tap on the open column's title closes its list.
    QTest::mouseClick(s.button(0), Qt::LeftButton);
    EXPECT_EQ(s.menu->openColumn(), -1);
    // Another column's title switches lists.
    QTest::mouseClick(s.button(0), Qt::LeftButton);
    // With column 0 open, tapping column 1's title switches straight to column 1's four rows.
    QTest::mouseClick(s.button(1), Qt::LeftButton);
    EXPECT_EQ(s.menu->openColumn(), 1);
    EXPECT_EQ(s.menu->visibleRowTitles().size(), 4);
    // None of the closes or switches above reported a choice to the delegate.
    EXPECT_TRUE(s.menus.chosen.isEmpty());
}

TEST(DropDownMenu, ADeletedMenuTakesItsOpenListAlong) {
    Screen s;
    QTest::mouseClick(s.button(1), Qt::LeftButton);
    ASSERT_NE(s.list(), nullptr);
    // The menu is deleted while its list is open; the dim layer lives under host, so the wait
    // checks that it still goes away.
    delete s.menu;
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return s.host.findChild<QWidget*>("dropDownBackground") == nullptr; },
                               testsupport::machineTime(1000)));
}

} // namespace
