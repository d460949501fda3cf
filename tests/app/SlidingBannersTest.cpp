// Tessaly tests — the endless pager and the banner strip: slots, paging by timer, drag and long press,
// taps and list changes.
#include "app/AutoSlideScrollView.h"
#include "app/FrameProbes.h"
#include "app/QXBannarsView.h"

#include "platform/foundation/Timer.h"
#include "platform/widgets/PageControl.h"
#include "support/Wait.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds `count` banner items through frameprobes::notices, with "banner %1" as the title pattern.
// The tap tests below expect the banner on page index i to report idStr i + 1.
QList<MessageItem> banners(int count) {
    return frameprobes::notices(count, "banner %1");
}

// Builds a 375×141 window with one banner view that fills it, loads `count` banners and shows the
// window. Every offset check of 375 below relies on this width being exactly one page.
struct Strip {
    QWidget window;
    QXBannarsView* view = nullptr;
    explicit Strip(int count) {
        window.resize(375, 141);
        view = new QXBannarsView(&window);
        view->resize(375, 141);
        view->setBannerList(banners(count));
        window.show();
    }
    // Returns the view's slide view; each test reads paging state through it rather than through
    // the banner view.
    AutoSlideScrollView* pager() const { return view->mySlideView(); }
};

TEST(SlidingBanners, SlotsPerPageCount) {
    struct Case {
        int pages;
        int slotCount;
        bool scrolls;
        bool timerPaused;
    };
    // The cases are one page (one slot, no scrolling, timer paused), two pages and three pages.
    // Two pages still get three slots, with the first and last slot holding the same view.
    for (const Case& c : std::vector<Case>{{1, 1, false, true}, {2, 3, true, false}, {3, 3, true, false}}) {
        SCOPED_TRACE(c.pages);
        Strip strip(c.pages);
        AutoSlideScrollView* pager = strip.pager();
        ASSERT_NE(pager, nullptr);
        EXPECT_EQ(pager->totalPageCount(), c.pages);
        EXPECT_EQ(pager->contentViews().size(), c.slotCount);
        EXPECT_EQ(pager->scrollView()->isScrollEnabled(), c.scrolls);
        EXPECT_EQ(pager->animationTimer()->isPaused(), c.timerPaused);
        EXPECT_EQ(strip.view->pageControl()->numberOfPages(), c.pages);
        if (c.pages == 2) {
            EXPECT_EQ(pager->contentViews().first(), pager->contentViews().last());
        }
        // With two or more pages the scroll view rests on the middle slot, so the offset equals
        // one page width and a neighbour lies on each side.
        if (c.pages >= 2) {
            EXPECT_EQ(pager->scrollView()->contentOffset().x(), 375);
        }
    }
}

TEST(SlidingBanners, TimerAdvancesEndlesslyAndTapsReportTheBanner) {
    Strip strip(3);
    QString tapped;
    strip.view->setTapActionBlock([&](const MessageItem& item) { tapped = item.idStr; });
    AutoSlideScrollView* pager = strip.pager();
    // With three pages, starting on page 0, each timer fire moves one page forward: 1, then 2,
    // then it wraps to 0, then 1 again.
    for (int expected : {1, 2, 0, 1}) {
        SCOPED_TRACE(expected);
        pager->animationTimerDidFired();
        ASSERT_TRUE(testsupport::waitUntil([&] { return pager->currentPageIndex() == expected; },
                                           testsupport::machineTime(2000)));
        // After every step the offset is back at 375, so the pager recentres its slots instead of
        // scrolling on without end.
        ASSERT_TRUE(testsupport::waitUntil([&] { return pager->scrollView()->contentOffset().x() == 375; },
                                           testsupport::machineTime(2000)));
        EXPECT_EQ(strip.view->pageControl()->currentPage(), expected);
    }
    // The tap lands on the middle slot, which shows page 1, so the reported idStr is "2".
    QTest::mouseClick(pager->scrollView(), Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(tapped, "2");
}

TEST(SlidingBanners, LongPressHoldsThePagerAndReleaseResumesAtOnce) {
    Strip strip(3);
    AutoSlideScrollView* pager = strip.pager();
    QTest::mousePress(pager->scrollView(), Qt::LeftButton, {}, QPoint(100, 60));
    // The pause can come some time after the press rather than at it, so the test polls for it;
    // the release then has to clear it at once, with no wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return pager->animationTimer()->isPaused(); },
                                       testsupport::machineTime(2000)));
    QTest::mouseRelease(pager->scrollView(), Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_FALSE(pager->animationTimer()->isPaused());
    EXPECT_TRUE(testsupport::waitUntil([&] { return pager->currentPageIndex() == 1; }, 2000));
}

TEST(SlidingBanners, AHeldPressThatTurnsIntoADragLeavesTheNextTapATap) {
    Strip strip(3);
    QString tapped;
    strip.view->setTapActionBlock([&](const MessageItem& item) { tapped = item.idStr; });
    AutoSlideScrollView* pager = strip.pager();
    plat::ScrollView* scroller = pager->scrollView();
    QTest::mousePress(scroller, Qt::LeftButton, {}, QPoint(200, 60));
    ASSERT_TRUE(testsupport::waitUntil([&] { return pager->animationTimer()->isPaused(); },
                                       testsupport::machineTime(2000)));
    // Moves 50 px to the left in two steps while the button stays held, so the held press becomes
    // a drag.
    for (int x : {180, 150}) {
        const QPoint local(x, 60);
        // Built by hand so that the move carries Qt::LeftButton as the held button, which a drag
        // needs.
        QMouseEvent move(QEvent::MouseMove, local, scroller->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(scroller, &move);
    }
    QTest::mouseRelease(scroller, Qt::LeftButton, {}, QPoint(150, 60));
    // Waits until deceleration has ended and the pager has recentred. Whether the drag changed the
    // page is not assumed.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !scroller->isDecelerating() && scroller->contentOffset().x() == 375; },
        testsupport::machineTime(3000)));
    // Lets queued events run out before the tap, so the tap is not taken as part of the drag.
    testsupport::spin(50);
    QTest::mouseClick(scroller, Qt::LeftButton, {}, QPoint(100, 60));
    // The page after the drag is read back, and the expected idStr is that index plus one.
    EXPECT_EQ(tapped, QString::number(pager->currentPageIndex() + 1));
}

TEST(SlidingBanners, AnEmptyListKeepsTheOldBanners) {
    Strip strip(2);
    AutoSlideScrollView* before = strip.pager();
    // An empty list is ignored: the two banners and the same pager object stay, and a reload after
    // it still leaves the view visible.
    strip.view->setBannerList({});
    EXPECT_EQ(strip.view->bannerList().size(), 2);
    EXPECT_EQ(strip.pager(), before);
    strip.view->reloadData();
    EXPECT_TRUE(strip.view->isVisible());
}

} // namespace

TEST(SlidingBanners, PageDotsNeverCoverTheCaptions) {
    for (bool captions : {false, true}) {
        SCOPED_TRACE(captions ? "with captions" : "without captions");
        QWidget window;
        window.resize(375, 141);
        auto* view = new QXBannarsView(&window);
        view->resize(375, 141);
        view->setShowTitleView(captions);
        // A caption long enough to fill its bar, so any overlap with the dots would show.
        view->setBannerList(frameprobes::notices(3, "一条相当长的公告标题，几乎占满了整条说明栏 %1"));
        window.show();
        // Lets the layout run before any geometry is read.
        testsupport::spin(10);
        plat::PageControl* dots = view->pageControl();
        ASSERT_NE(dots, nullptr);
        // Maps the dots into the strip's coordinates so they can be compared with the strip's rect
        // and the captions.
        const QRect dotsRect(dots->mapTo(view, QPoint(0, 0)), dots->size());
        EXPECT_TRUE(view->rect().contains(dotsRect));
        EXPECT_EQ(dotsRect.width(), view->width()) << "centred across the strip";
        int shownCaptions = 0;
        // Captions are found by the object name "bannerTitle"; hidden ones are skipped and do not
        // count as shown.
        for (QWidget* caption : view->findChildren<QWidget*>("bannerTitle")) {
            if (!caption->isVisibleTo(view))
                continue;
            ++shownCaptions;
            const QRect captionRect(caption->mapTo(view, QPoint(0, 0)), caption->size());
            // Compare in the strip's frame: the caption of the picture in view.
            if (captionRect.intersects(view->rect())) {
                EXPECT_FALSE(captionRect.intersects(dotsRect));
            }
        }
        // Captions show exactly when they are turned on.
        EXPECT_EQ(shownCaptions > 0, captions);
        if (!captions) {
            // Without captions the dots sit on the strip's bottom edge.
            EXPECT_EQ(dotsRect.bottom(), view->rect().bottom()) << "at the bottom edge";
        }
    }
}
