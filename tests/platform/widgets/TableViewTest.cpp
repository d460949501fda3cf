// Tessaly tests — table view: reuse while scrolling, variable heights and taps, headers and footers, pull
// controls.
#include "platform/widgets/TableView.h"
#include "Gestures.h"
#include "support/Wait.h"

#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using plat::IndexPath;
using plat::TableView;
using plat::TableViewCell;
using testsupport::spin;
using testsupport::waitUntil;

namespace {

// Serves as both data source and delegate, with one section of 1000 rows by default. It counts a
// widget as created only when the table has no spare to hand back, so the count equals the number
// of distinct cell widgets ever made. Each section header gets an object name, so tests can find
// it under the table.
struct Rows : plat::TableViewDataSource, plat::TableViewDelegate {
    std::vector<int> sections{1000};
    std::function<qreal(const IndexPath&)> height; // unset: the table's row height
    qreal headerHeight = 0;
    qreal footerHeight = 0;
    int created = 0;
    QList<IndexPath> selections;

    int numberOfSectionsInTableView(TableView*) override { return int(sections.size()); }
    int numberOfRowsInSection(TableView*, int section) override { return sections[section]; }
    TableViewCell* cellForRowAtIndexPath(TableView* table, const IndexPath& path) override {
        TableViewCell* cell = table->dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = new TableViewCell("Row");
            ++created;
        }
        cell->textLabel()->setText(QString("%1-%2").arg(path.section).arg(path.row));
        return cell;
    }
    qreal heightForRowAtIndexPath(TableView* table, const IndexPath& path) override {
        return height ? height(path) : table->rowHeight();
    }
    qreal heightForHeaderInSection(TableView*, int) override { return headerHeight; }
    qreal heightForFooterInSection(TableView*, int) override { return footerHeight; }
    QWidget* viewForHeaderInSection(TableView*, int section) override {
        auto* view = new QLabel(QString("H%1").arg(section));
        view->setObjectName(QString("sectionHeader%1").arg(section));
        return view;
    }
    void didSelectRowAtIndexPath(TableView*, const IndexPath& path) override { selections.append(path); }
};

// The fixture uses a 375 by 667 table. The rows member is declared before the table, so the table
// is destroyed first and never outlives the data source and delegate it points to.
class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.resize(375, 667);
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.show();
    }
    // Cell widgets that exist under the table (in view or spare).
    int cellWidgets() const { return int(table.findChildren<TableViewCell*>().size()); }
    int visibleRows() const { return int(table.indexPathsForVisibleRows().size()); }
    // Turns a rect in content coordinates into a point on the widget by subtracting the vertical
    // offset. For example, a row centred at y 2000 with offset 1800 is tapped at y 200.
    QPoint onScreen(const QRect& contentRect) const {
        return QPoint(contentRect.center().x(), contentRect.center().y() - int(table.contentOffset().y()));
    }

    Rows rows;
    TableView table;
};

// At the 44 px default row height, 667 px shows at least 15 rows. The loop then steps 37 px at a
// time through the whole range. At every step it checks that both the table's live cells and the
// cell widgets under it stay within the visible rows plus the spare limit.
TEST_F(TableViewTest, ScrollingThroughAThousandRowsReusesAFewCells) {
    table.reloadData();
    const int firstScreen = visibleRows();
    ASSERT_GE(firstScreen, 15);
    QSet<TableViewCell*> seen;
    int maxVisible = firstScreen;
    for (qreal y = 0; y <= table.maximumContentOffset().y(); y += 37) {
        table.setContentOffset(QPointF(0, y));
        maxVisible = qMax(maxVisible, visibleRows());
        ASSERT_LE(table.liveCellCount(), visibleRows() + TableView::kMaxSpareCells) << "at " << y;
        ASSERT_LE(cellWidgets(), visibleRows() + TableView::kMaxSpareCells) << "at " << y;
        for (TableViewCell* cell : table.visibleCells())
            seen.insert(cell);
    }
    EXPECT_EQ(table.indexPathsForVisibleRows().last(), (IndexPath{0, 999}));

    // The wheel scrolls too, and stops at the ends.
    table.setContentOffset(QPointF(0, 0));
    widgetstest::wheel(&table, QPoint(100, 100), 3);
    EXPECT_GT(table.contentOffset().y(), 100);
    widgetstest::wheel(&table, QPoint(100, 100), -30);
    EXPECT_EQ(table.contentOffset().y(), 0);
    // At most one widget beyond the largest screenful may ever be made.
    EXPECT_LE(rows.created, maxVisible + 1);
    // Every created widget was shown at some point, so the set of seen widgets and the created
    // count agree.
    EXPECT_EQ(seen.size(), rows.created); // every row was shown by one of the same few widgets

    // A far jump and a reload hand the same widgets out again.
    table.scrollToRowAtIndexPath({0, 500}, TableView::ScrollPosition::Top);
    EXPECT_EQ(table.indexPathsForVisibleRows().first(), (IndexPath{0, 500}));
    table.reloadData();
    // Jumping to row 500 and reloading create nothing new, and every cell on screen is one already
    // seen.
    EXPECT_EQ(rows.created, int(seen.size()));
    for (TableViewCell* cell : table.visibleCells())
        EXPECT_TRUE(seen.contains(cell));
    EXPECT_LE(cellWidgets(), visibleRows() + TableView::kMaxSpareCells);
}

// Heights cycle 30, 45, 60, 75 by row mod 4, which is 210 per four rows. For row 9 the expected
// top is two full cycles plus row 8, 420 + 30 = 450, and its height is 45.
TEST_F(TableViewTest, VariableHeightsPlaceRowsAndTapsSelectTheRowUnderTheFinger) {
    rows.sections = {200};
    rows.height = [](const IndexPath& p) { return 30.0 + (p.row % 4) * 15; };
    table.reloadData();
    struct Case {
        const char* name;
        int row;
        TableView::ScrollPosition position;
    };
    const std::vector<Case> cases{
        {"first row", 0, TableView::ScrollPosition::None},
        {"row further down the first screen", 9, TableView::ScrollPosition::None},
        {"row in the middle", 120, TableView::ScrollPosition::Middle},
        {"row at the bottom edge", 150, TableView::ScrollPosition::Bottom},
        {"last row", 199, TableView::ScrollPosition::Bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.scrollToRowAtIndexPath({0, c.row}, c.position);
        qreal top = 0;
        for (int r = 0; r < c.row; ++r)
            top += 30.0 + (r % 4) * 15;
        const QRect rect = table.rectForRowAtIndexPath({0, c.row});
        EXPECT_EQ(rect.top(), qRound(top));
        EXPECT_EQ(rect.height(), 30 + (c.row % 4) * 15);
        TableViewCell* cell = table.cellForRowAtIndexPath({0, c.row});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->height(), rect.height());

        widgetstest::tap(&table, onScreen(rect));
        ASSERT_FALSE(rows.selections.isEmpty());
        EXPECT_EQ(rows.selections.last(), (IndexPath{0, c.row}));
        // The tapped row becomes the table's selection and the cell is marked selected.
        // Deselecting must clear both.
        EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{0, c.row}));
        EXPECT_TRUE(cell->isSelected());
        table.deselectRowAtIndexPath({0, c.row});
        EXPECT_FALSE(cell->isSelected());
        EXPECT_FALSE(table.indexPathForSelectedRow().has_value());
    }
    // Each tap must have been reported exactly once.
    EXPECT_EQ(rows.selections.size(), int(cases.size()));
}

// Here the table header is 100, section headers 20, rows 44 and section footers 10. Row {0,0}
// starts at 100 + 20 = 120. Section 0 takes 20 + 132 + 10 = 162, so section 1's header sits at 262
// and its first row at 282. Section 1 takes 20 + 88 + 10 = 118, which puts the footer at 380 and
// the content height at 440.
TEST_F(TableViewTest, HeaderFooterAndSectionViewsTakeTheirPlaces) {
    rows.sections = {3, 2};
    rows.headerHeight = 20;
    rows.footerHeight = 10;
    auto* header = new QWidget;
    header->resize(10, 100);
    auto* footer = new QWidget;
    footer->resize(10, 60);
    table.setTableHeaderView(header);
    table.setTableFooterView(footer);
    table.reloadData();

    EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).top(), 120);
    EXPECT_EQ(table.rectForRowAtIndexPath({1, 0}).top(), 120 + 3 * 44 + 10 + 20);
    EXPECT_EQ(table.contentSize().height(), 100 + (20 + 3 * 44 + 10) + (20 + 2 * 44 + 10) + 60);
    EXPECT_EQ(header->geometry(), QRect(0, 0, 375, 100));
    EXPECT_EQ(footer->geometry(), QRect(0, 380, 375, 60));
    auto* sectionHeader = table.findChild<QLabel*>("sectionHeader1");
    ASSERT_NE(sectionHeader, nullptr);
    EXPECT_EQ(sectionHeader->geometry(), QRect(0, 262, 375, 20));

    // Taps on the section header or the table header select nothing.
    widgetstest::tap(&table, QPoint(100, 270));
    widgetstest::tap(&table, QPoint(100, 50));
    EXPECT_TRUE(rows.selections.isEmpty());

    // A taller header moves every row down; a bare widget as footer takes no room.
    header->resize(10, 150);
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).top(), 170);
    table.setTableFooterView(new QWidget);
    // 150 + 162 + 118 = 430, with nothing added for the footer.
    EXPECT_EQ(table.contentSize().height(), 150 + (20 + 3 * 44 + 10) + (20 + 2 * 44 + 10));
}

// A pull of 80 px must spring back and one of 260 px must start a refresh. The handler count is
// read only after a short spin. While refreshing, the list rests at minus the refresh header's
// height, and it returns to 0 once the refresh ends.
TEST_F(TableViewTest, PullingPastTheHeaderRefreshesUntilTheOwnerEndsIt) {
    rows.sections = {30};
    int refreshes = 0;
    table.setRefreshHeader([&] { ++refreshes; });
    table.reloadData();
    EXPECT_EQ(table.refreshHeaderText(), "下拉刷新");

    struct Case {
        const char* name;
        int pull;
        bool refreshes;
    };
    for (const Case& c :
         {Case{"short pull springs back", 80, false}, Case{"long pull refreshes", 260, true}}) {
        SCOPED_TRACE(c.name);
        refreshes = 0;
        widgetstest::drag(&table, QPoint(180, 100), QPoint(180, 100 + c.pull));
        EXPECT_EQ(table.isRefreshing(), c.refreshes);
        spin(20);
        EXPECT_EQ(refreshes, c.refreshes ? 1 : 0);
        if (c.refreshes) {
            EXPECT_EQ(table.refreshHeaderText(), "正在刷新...");
            EXPECT_TRUE(
                waitUntil([&] { return table.contentOffset().y() == -TableView::kRefreshHeaderHeight; }));
            table.endRefreshing();
            EXPECT_EQ(table.refreshHeaderText(), "下拉刷新");
        }
        EXPECT_TRUE(waitUntil([&] { return table.contentOffset().y() == 0; }));
    }

    // Started by the program: the handler runs from the event loop, once.
    refreshes = 0;
    // The second call while already refreshing must not queue another run. The handler does not
    // run inside the call, only later from the event loop.
    table.beginRefreshing();
    table.beginRefreshing();
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(waitUntil([&] { return refreshes == 1; }));
    spin(20);
    EXPECT_EQ(refreshes, 1);
    table.endRefreshing();
    EXPECT_FALSE(table.isRefreshing());
}

// A load is expected on reaching the end, never from a reload alone. A second arrival while one
// load runs starts nothing. After the no more data state, neither scrolling nor an explicit begin
// calls the handler, until a reset.
TEST_F(TableViewTest, LoadMoreAtTheEndUntilNoMoreDataThenAgainAfterReset) {
    rows.sections = {30};
    int loads = 0;
    table.setLoadMoreFooter([&] { ++loads; });
    table.reloadData();
    auto* footer = table.findChild<QWidget*>("loadMoreFooter");
    ASSERT_NE(footer, nullptr);
    // The offset goes back to 0 first, so each call arrives at the end anew instead of setting the
    // offset it already has.
    auto scrollToEnd = [&] {
        table.setContentOffset(QPointF(0, 0));
        table.setContentOffset(table.maximumContentOffset());
        spin(10);
    };
    spin(10);
    EXPECT_EQ(loads, 0) << "a reload alone loads nothing";
    EXPECT_EQ(table.loadMoreFooterText(), "上拉加载更多");

    scrollToEnd();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(table.loadMoreFooterText(), "正在加载...");
    scrollToEnd(); // no second load while one runs
    EXPECT_EQ(loads, 1);

    // The data grows to 50 rows before the load is ended. The next trip to the new end is what
    // starts load 2.
    rows.sections = {50};
    table.reloadData();
    table.endLoadingMore();
    scrollToEnd();
    EXPECT_EQ(loads, 2);

    table.endRefreshingWithNoMoreData();
    EXPECT_TRUE(table.hasNoMoreData());
    EXPECT_EQ(table.loadMoreFooterText(), "没有更多数据了");
    scrollToEnd();
    table.beginLoadingMore();
    spin(10);
    EXPECT_EQ(loads, 2);

    table.resetNoMoreData();
    EXPECT_EQ(table.loadMoreFooterText(), "上拉加载更多");
    scrollToEnd();
    EXPECT_EQ(loads, 3);
    table.endLoadingMore();

    // With no rows left, the footer is expected to hide.
    rows.sections = {0};
    table.reloadData();
    EXPECT_FALSE(footer->isVisible()) << "the footer hides while the list is empty";
}

TEST_F(TableViewTest, EmptyViewShowsOnlyWhileThereAreNoRows) {
    auto* empty = new QLabel("none");
    table.setEmptyView(empty);
    rows.sections = {0};
    table.reloadData();
    EXPECT_TRUE(empty->isVisible());
    rows.sections = {3};
    table.reloadData();
    EXPECT_FALSE(empty->isVisible());
}

// Only row 2 is reloaded after its height changes to 100. Row 3 must then move to 44 * 2 + 100 =
// 188, both in its rect and in its cell widget's position.
TEST_F(TableViewTest, ReloadingARowAsksForItsNewHeightAndCell) {
    rows.sections = {10};
    qreal third = 44;
    rows.height = [&](const IndexPath& p) { return p.row == 2 ? third : 44.0; };
    table.reloadData();
    third = 100;
    table.reloadRowsAtIndexPaths({IndexPath{0, 2}});
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 2}).height(), 100);
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 3}).top(), 44 * 2 + 100);
    TableViewCell* next = table.cellForRowAtIndexPath({0, 3});
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->y(), 44 * 2 + 100);
}

} // namespace

namespace {

// The header is a 150 px banner with three 375 px pages. A drag 100 px up that starts on it must
// scroll the list and leave the banner alone. A drag 240 px left, more than half a page, must page
// the banner to 375 while the list stays put.
TEST_F(TableViewTest, ABannerInTheListPagesSidewaysAndHandsVerticalDragsToTheList) {
    rows.sections = {30};
    auto* banner = new plat::ScrollView;
    banner->resize(375, 150);
    banner->setPagingEnabled(true);
    banner->setContentSize(QSizeF(3 * 375, 150));
    table.setTableHeaderView(banner);
    table.reloadData();

    widgetstest::drag(&table, QPoint(180, 140), QPoint(180, 40));
    EXPECT_GT(table.contentOffset().y(), 50);
    EXPECT_EQ(banner->contentOffset().x(), 0);

    table.setContentOffset(QPointF(0, 0));
    widgetstest::drag(&table, QPoint(300, 75), QPoint(60, 75));
    EXPECT_TRUE(waitUntil([&] { return banner->contentOffset().x() == 375; }));
    EXPECT_EQ(table.contentOffset().y(), 0);
}

// A header area that takes taps: it keeps the press and the release but lets moves go to the list.
class TapStrip : public QWidget {
public:
    using QWidget::QWidget;
    // Counts releases, one tap each. The press is accepted too, so the strip keeps the whole tap.
    int taps = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        ++taps;
    }
};

// The 300 px header puts the tap strip at 0 to 150 and the banner at 150 to 300, and rows start
// below 300. The drags go through the window in the given number of steps. Pulls of 260 px must
// refresh and 60 px must not, and 260 px sideways on the banner must reach page 1. In no case may
// a drag count as a tap on the strip.
TEST_F(TableViewTest, DragsThroughTheWindowEndWhereTheyStartedWhateverTheyStartOn) {
    rows.sections = {30};
    int refreshes = 0;
    table.setRefreshHeader([&] { ++refreshes; });
    auto* header = new QWidget;
    header->resize(375, 300);
    auto* strip = new TapStrip(header);
    strip->setGeometry(0, 0, 375, 150);
    auto* banner = new plat::ScrollView(header);
    banner->setGeometry(0, 150, 375, 150);
    banner->setPagingEnabled(true);
    banner->setContentSize(QSizeF(3 * 375, 150));
    table.setTableHeaderView(header);
    table.reloadData();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));

    struct Case {
        const char* name;
        QPoint from, to;
        int steps;
        bool refreshes;
        int bannerPage;
    };
    const Case cases[] = {
        {"sideways on a row: the list lets it go", {300, 400}, {40, 405}, 9, false, 0},
        {"a pull on a tap area refreshes, and is no tap", {180, 40}, {180, 300}, 9, true, 0},
        {"a pull on the banner, odd moves", {180, 200}, {180, 460}, 9, true, 0},
        {"a pull on the banner, even moves", {180, 200}, {180, 460}, 10, true, 0},
        {"a short pull on the banner springs back", {180, 200}, {180, 260}, 7, false, 0},
        {"sideways on the banner pages it", {300, 220}, {40, 230}, 9, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refreshes = 0;
        widgetstest::windowDrag(&table, c.from, c.to, c.steps);
        EXPECT_EQ(table.isRefreshing(), c.refreshes);
        spin(20);
        EXPECT_EQ(refreshes, c.refreshes ? 1 : 0);
        EXPECT_EQ(strip->taps, 0);
        if (c.refreshes)
            table.endRefreshing();
        // After each case the list returns to the top and the banner to its expected page. The
        // banner is then put back on page 0, so the next case starts the same way.
        EXPECT_TRUE(waitUntil([&] { return table.contentOffset().y() == 0; }));
        EXPECT_TRUE(waitUntil([&] { return banner->contentOffset().x() == c.bannerPage * 375; }));
        banner->setContentOffset(QPointF(0, 0));
    }
    // A tap is still a tap.
    QTest::mouseClick(table.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    // A click inside the strip's 0 to 150 range, with no move, must reach it as exactly one tap.
    EXPECT_EQ(strip->taps, 1);
}

} // namespace

namespace {

// A form-like screen that keeps its first cell and its section header as members.
struct KeepingRows : Rows {
    // Row 0 always gets this same cell and every section gets the same header. Both are made by
    // the screen, not the table. The test watches them through guarded pointers to see that
    // scrolling them away does not delete them.
    TableViewCell* formCell = new TableViewCell(); // no reuse identifier: the screen keeps it
    QWidget* header = new QLabel("kept");
    int headerCalls = 0;
    TableViewCell* cellForRowAtIndexPath(TableView* table, const IndexPath& path) override {
        return path.row == 0 ? formCell : Rows::cellForRowAtIndexPath(table, path);
    }
    QWidget* viewForHeaderInSection(TableView*, int) override {
        ++headerCalls;
        return header;
    }
};

TEST(TableViewKeeping, CellsAndViewsAScreenKeepsSurviveScrollingAway) {
    KeepingRows rows;
    rows.sections = {300};
    rows.headerHeight = 30;
    QPointer<TableViewCell> formCell = rows.formCell;
    QPointer<QWidget> header = rows.header;
    TableView table;
    table.resize(375, 667);
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.show();
    table.reloadData();
    // Each pass goes to the last row and back to the top. The spins let any deferred deletions
    // happen before the kept widgets are checked.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        table.scrollToRowAtIndexPath({0, 299}, TableView::ScrollPosition::Bottom);
        testsupport::spin(10); // deferred deletions run
        table.setContentOffset(QPointF(0, 0));
        testsupport::spin(10);
        ASSERT_TRUE(formCell);
        ASSERT_TRUE(header);
        EXPECT_EQ(table.cellForRowAtIndexPath({0, 0}), formCell.data());
        EXPECT_TRUE(header->isVisible());
    }
    // The expected four is one ask at the reload plus one each time the header comes back, in each
    // of the three passes.
    EXPECT_EQ(rows.headerCalls, 4);
}

} // namespace
