// Tessaly tests — paging scroll view and page control, the grid view, and the lazily made web view.
#include "Gestures.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/PageControl.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/WebView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using plat::IndexPath;
using testsupport::waitUntil;

namespace {

// Counts each end of deceleration and records the page the view reports at that moment, so a test
// can wait for one more end and then read where that drag settled.
struct PageWatcher : plat::ScrollViewDelegate {
    int endedDecelerating = 0;
    int lastPage = -1;
    void scrollViewDidEndDecelerating(plat::ScrollView* view) override {
        ++endedDecelerating;
        lastPage = view->currentPage();
    }
};

// With a 300 px view and 900 px of content there are three pages, at offsets 0, 300 and 600.
TEST(ScrollViewPaging, DragsSettleOnWholePages) {
    plat::ScrollView view;
    view.resize(300, 200);
    view.setPagingEnabled(true);
    view.setContentSize(QSizeF(900, 200));
    for (int i = 0; i < 3; ++i)
        (new QWidget(view.contentView()))->setGeometry(i * 300, 0, 300, 200);
    PageWatcher watcher;
    view.setDelegate(&watcher);
    view.show();

    struct Case {
        const char* name;
        int fromX;
        int toX;
        int page;
    };
    // The cases run in order, each starting on the page the last one left. For example, 250 to 70
    // is 180 px left, more than half of 300, so the view moves from page 0 to page 1. Then 50 px
    // springs back to page 1. Then 260 px reaches page 2, and 200 px right returns to page 1.
    const Case cases[] = {
        {"more than half a page left", 250, 70, 1},
        {"a short drag springs back", 200, 150, 1},
        {"past the last page stays on it", 280, 20, 2},
        {"back right", 50, 250, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is taken before the drag, so the wait matches this drag's own end and not an
        // earlier one.
        const int ended = watcher.endedDecelerating;
        widgetstest::drag(&view, QPoint(c.fromX, 100), QPoint(c.toX, 100));
        ASSERT_TRUE(waitUntil([&] { return watcher.endedDecelerating == ended + 1; }));
        EXPECT_EQ(watcher.lastPage, c.page);
        EXPECT_EQ(view.contentOffset(), QPointF(300.0 * c.page, 0));
    }
}

// The three dots share 120 px, and a tap at x 100 lies on the right side. The test expects each
// such tap to step one page forward. The third tap finds page 2 already current, so it changes
// nothing and sends no signal, which leaves two signals.
TEST(PageControl, ClicksStepOnePageAndCurrentPageIsClamped) {
    plat::PageControl dots;
    dots.resize(120, 30);
    dots.setNumberOfPages(3);
    QSignalSpy changed(&dots, &plat::PageControl::currentPageChanged);
    widgetstest::tap(&dots, QPoint(100, 15));
    widgetstest::tap(&dots, QPoint(100, 15));
    widgetstest::tap(&dots, QPoint(100, 15)); // already on the last page
    EXPECT_EQ(dots.currentPage(), 2);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 2);
    // Setting page 7 clamps to the last page, 2. Cutting the count to one page then clamps the
    // current page to 0.
    dots.setCurrentPage(7);
    EXPECT_EQ(dots.currentPage(), 2);
    dots.setNumberOfPages(1);
    EXPECT_EQ(dots.currentPage(), 0);
}

// Four items, each half of the view less one pixel each way. In a 301 by 201 grid that is 150 by
// 100, so two fit on a line with the 1 px spacing between them.
struct Tiles : plat::GridViewDataSource, plat::GridViewDelegate {
    QList<IndexPath> selected;
    int numberOfItemsInSection(plat::GridView*, int) override { return 4; }
    plat::GridViewCell* cellForItemAtIndexPath(plat::GridView* grid, const IndexPath& path) override {
        return grid->dequeueReusableCellWithIdentifier("cell", path);
    }
    QSizeF sizeForItemAtIndexPath(plat::GridView* grid, const IndexPath&) override {
        return QSizeF((grid->width() - 1) * 0.5, (grid->height() - 1) * 0.5);
    }
    void didSelectItemAtIndexPath(plat::GridView*, const IndexPath& path) override { selected.append(path); }
};

TEST(GridView, FlowsItemsIntoLinesAndReportsTheTappedOne) {
    plat::GridView grid;
    grid.resize(301, 201);
    grid.setMinimumInteritemSpacing(1);
    grid.setMinimumLineSpacing(1);
    Tiles tiles;
    grid.setDataSource(&tiles);
    grid.setDelegate(&tiles);
    grid.show();
    grid.reloadData();
    EXPECT_EQ(grid.visibleCells().size(), 4);
    // Item 1 starts at 150 + 1 = 151. Item 2 wraps to the next line at 100 + 1 = 101.
    EXPECT_EQ(grid.rectForItemAtIndexPath({0, 1}), QRectF(151, 0, 150, 100));
    EXPECT_EQ(grid.rectForItemAtIndexPath({0, 2}), QRectF(0, 101, 150, 100));
    // The point (200, 150) lies inside item 3's rect, 151 to 301 across and 101 to 201 down.
    widgetstest::tap(&grid, QPoint(200, 150));
    ASSERT_EQ(tiles.selected.size(), 1);
    EXPECT_EQ(tiles.selected.first(), (IndexPath{0, 3}));
    grid.reloadData();
    // A second reload must reuse cells rather than add four more beside the old ones.
    EXPECT_LE(grid.liveCellCount(), 4 + plat::GridView::kMaxSpareCells);
}

// No engine exists before the first load. Each case must start once and then end in exactly one of
// finish or fail. Port 1 on the loopback address is expected to refuse, so that case fails.
TEST(WebView, MadeOnFirstLoadThenReportsFinishAndFailure) {
    plat::WebView web;
    web.resize(375, 500);
    web.show();
    EXPECT_FALSE(web.hasEngine());
    EXPECT_FALSE(web.isLoading());

    QTemporaryDir dir;
    QFile page(dir.filePath("page.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>关于</p></body></html>");
    page.close();

    struct Case {
        const char* name;
        QUrl url;
        bool finishes;
    };
    for (const Case& c : {Case{"local page", QUrl::fromLocalFile(page.fileName()), true},
                          Case{"unreachable host", QUrl("http://127.0.0.1:1/"), false}}) {
        SCOPED_TRACE(c.name);
        QSignalSpy started(&web, &plat::WebView::didStartLoad);
        QSignalSpy finished(&web, &plat::WebView::didFinishLoad);
        QSignalSpy failed(&web, &plat::WebView::didFailLoad);
        web.load(c.url);
        EXPECT_TRUE(web.hasEngine());
        ASSERT_TRUE(
            waitUntil([&] { return finished.count() + failed.count() > 0; }, testsupport::machineTime(8000)));
        EXPECT_EQ(started.count(), 1);
        EXPECT_EQ(finished.count(), c.finishes ? 1 : 0);
        EXPECT_EQ(failed.count(), c.finishes ? 0 : 1);
        EXPECT_FALSE(web.isLoading());
    }
}

// With a 1500 ms limit, both answers are still open when it runs out. The view then has to stop
// the load itself and report a single failure.
TEST(WebView, ALoadOutlivingItsLimitIsStoppedAndFailsOnce) {
    testsupport::ScriptedServer server;
    struct Case {
        const char* name;
        testsupport::ScriptedAnswer answer;
    };
    // Headers and then nothing until the client leaves; a body that trickles in a byte a second.
    const Case cases[] = {
        {"stalled", testsupport::ScriptedAnswer::stalled()},
        {"dripping", testsupport::ScriptedAnswer::dripping({{"code", 0}, {"pad", "0123456789"}}, 1000)}};
    plat::WebView web;
    web.resize(375, 500);
    web.show();
    web.setLoadTimeout(1500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer(c.name, c.answer);
        QSignalSpy finished(&web, &plat::WebView::didFinishLoad);
        QSignalSpy failed(&web, &plat::WebView::didFailLoad);
        web.load(QUrl(server.baseUrl() + c.name));
        // The wait is longer than the limit, so the failure it sees comes from the limit and not
        // from the server.
        ASSERT_TRUE(waitUntil([&] { return failed.count() > 0; }, testsupport::machineTime(5000)));
        EXPECT_FALSE(web.isLoading());
        // The stopped load's own end reports nothing more.
        testsupport::spin(1000);
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(finished.count(), 0);
    }

    // Within the limit a page loads as ever, and the limit does not fire afterwards.
    QTemporaryDir dir;
    QFile page(dir.filePath("page.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>关于</p></body></html>");
    page.close();
    QSignalSpy finished(&web, &plat::WebView::didFinishLoad);
    QSignalSpy failed(&web, &plat::WebView::didFailLoad);
    // How long the page takes is not under test: its limit is a loaded machine's time. What is, is that the
    // limit ends with the load, so no timer of the view still runs once the load has ended.
    web.setLoadTimeout(testsupport::machineTime(5000));
    web.load(QUrl::fromLocalFile(page.fileName()));
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }, testsupport::machineTime(5000)));
    // Only the view's direct child timers are checked. Any one of them still running after the
    // finish counts as the limit outliving the load.
    for (const QTimer* timer : web.findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(timer->isActive()) << "the limit outlives the load";
    testsupport::spin(1000);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(finished.count(), 1);
}

} // namespace
