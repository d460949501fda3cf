// Tessaly worker client — an endless horizontal pager on three recycled page slots.
#include "app/AutoSlideScrollView.h"

#include "platform/foundation/Timer.h"

#include <QResizeEvent>
#include <QTimer>
#include <cmath>

// The paging scroller; it turns the scroll view's taps and held presses into the pager's actions.
class AutoSlideScrollView::Scroller : public plat::ScrollView {
public:
    // The long-press timer is single-shot and armed on each press; if it fires before the press
    // ends, the press counts as held and the pager's auto-advance pauses.
    explicit Scroller(AutoSlideScrollView* owner) : plat::ScrollView(owner), owner_(owner) {
        longPress_.setSingleShot(true);
        longPress_.setInterval(kLongPressMs);
        QObject::connect(&longPress_, &QTimer::timeout, this, [this] {
            holding_ = true;
            owner_->longTapBegan();
        });
        // Starting a drag stops a pending long press, so a press that becomes a drag never counts
        // as held.
        QObject::connect(this, &plat::ScrollView::willBeginDragging, this, [this] { longPress_.stop(); });
    }

protected:
    void pressStarted(const QPoint&) override { longPress_.start(); }
    void pressCancelled() override {
        longPress_.stop();
        // A held press that turns into a drag (or is given up) has ended: the drag that may follow
        // pauses the timer again, and the next tap is a tap again.
        if (holding_) {
            holding_ = false;
            owner_->longTapEnded();
        }
    }
    // A release after a held press only resumes the timer and is not passed on as a tap on the
    // page.
    void tapped(const QPoint&) override {
        longPress_.stop();
        if (holding_) {
            holding_ = false;
            owner_->longTapEnded();
            return;
        }
        owner_->contentViewTapAction();
    }

private:
    AutoSlideScrollView* owner_;
    QTimer longPress_;
    bool holding_ = false;
};

// No timer is made here, so the pause and resume helpers do nothing for this pager.
AutoSlideScrollView::AutoSlideScrollView(QWidget* parent) : QWidget(parent) {
    initScrollView();
}

AutoSlideScrollView::AutoSlideScrollView(const QRect& frame, double animationDuration, QWidget* parent)
    : QWidget(parent) {
    setGeometry(frame);
    initScrollView();
    // The timer is created paused; reloadData resumes it after one period once there are two or
    // more pages. A duration of 0 or less leaves no timer at all.
    if (animationDuration > 0) {
        animationDuration_ = animationDuration;
        animationTimer_ = plat::Timer::scheduled(this, animationDuration, true,
                                                 [this](plat::Timer*) { animationTimerDidFired(); });
        animationTimer_->pause();
    }
}

AutoSlideScrollView::~AutoSlideScrollView() = default;

// The content is three widths wide, holding slots for the previous, current and next page at x 0,
// w and 2w; a 320-wide view gets 960 of content.
void AutoSlideScrollView::initScrollView() {
    scrollView_ = new Scroller(this);
    scrollView_->setObjectName("scrollView");
    scrollView_->setGeometry(rect());
    scrollView_->setContentSize(QSizeF(width() * 3.0, height()));
    scrollView_->setDelegate(this);
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    currentPageIndex_ = 0;
}

// Keeps the three slots matched to the new width and, when there are pages, lays them out again at
// the new positions.
void AutoSlideScrollView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scrollView_->setGeometry(rect());
    scrollView_->setContentSize(QSizeF(width() * 3.0, height()));
    if (totalPageCount_ > 0)
        configContentViews();
}

void AutoSlideScrollView::setTotalPagesCount(std::function<int()> block) {
    totalPagesCount_ = std::move(block);
    reloadData();
}

void AutoSlideScrollView::setFetchContentViewAtIndex(std::function<QWidget*(int)> block) {
    fetchContentViewAtIndex_ = std::move(block);
    configContentViews();
}

void AutoSlideScrollView::setCurrentPageIndex(int index) {
    currentPageIndex_ = index;
    if (currentPageIndexChangeBlock_)
        currentPageIndexChangeBlock_(index);
}

// Takes the page count from the data source; a count of 0 or less leaves everything as it was. One
// page turns scrolling off; two or more move to the middle slot and start the timer after one
// period.
void AutoSlideScrollView::reloadData() {
    totalPageCount_ = totalPagesCount_ ? totalPagesCount_() : 0;
    if (totalPageCount_ <= 0)
        return;
    if (totalPageCount_ == 1) {
        scrollView_->setScrollEnabled(false);
    } else {
        scrollView_->setScrollEnabled(true);
        scrollView_->setContentOffset(QPointF(scrollView_->width(), 0));
        resumeTimerAfter(animationDuration_);
    }
    configContentViews();
}

// Wraps only one step past either end: with 5 pages, -1 gives 4 and 5 gives 0, and every other
// value comes back unchanged.
int AutoSlideScrollView::getValidNextPageIndexWithPageIndex(int index) const {
    if (index == -1)
        return totalPageCount_ - 1;
    if (index == totalPageCount_)
        return 0;
    return index;
}

// Asks the data source for the previous, current and next pages in slot order, skipping indexes
// out of range and null views, so the list can hold fewer than three. With two pages, previous and
// next are the same index, so that index is asked for twice.
void AutoSlideScrollView::setScrollViewContentDataSource() {
    const int previous = getValidNextPageIndexWithPageIndex(currentPageIndex_ - 1);
    const int next = getValidNextPageIndexWithPageIndex(currentPageIndex_ + 1);
    contentViews_.clear();
    if (!fetchContentViewAtIndex_)
        return;
    QList<int> indexes;
    if (totalPageCount_ == 1)
        indexes = {currentPageIndex_};
    else
        indexes = {previous, currentPageIndex_, next};
    for (int index : indexes)
        if (index >= 0 && index < totalPageCount_) {
            QWidget* view = fetchContentViewAtIndex_(index);
            if (view)
                contentViews_.append(view);
        }
}

// Old views are hidden first, so a view reused in a new slot is shown again by the loop below
// while leftovers stay hidden.
void AutoSlideScrollView::configContentViews() {
    QWidget* content = scrollView_->contentView();
    // Views that a data source recycles (marked with kRecycledProperty) are only hidden until asked for
    // again; any other view that leaves its slot is deleted.
    const QList<QWidget*> old = content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : old)
        child->hide();
    setScrollViewContentDataSource();
    // Deletion waits for the event loop instead of happening during the relayout.
    for (QWidget* child : old)
        if (!contentViews_.contains(child) && !child->property(kRecycledProperty).toBool())
            child->deleteLater();
    // Each view goes to slot p at x = p * w; with two or more pages the offset returns to the
    // middle slot so the current page shows.
    const int w = scrollView_->width();
    for (int p = 0; p < contentViews_.size(); ++p) {
        QWidget* view = contentViews_.at(p);
        view->setParent(content);
        view->move(p * w, 0);
        view->show();
    }
    if (totalPageCount_ >= 2)
        scrollView_->setContentOffset(QPointF(w, 0));
}

// The offset at drag start decides, with two pages, which side scrollViewDidScroll moves the
// shared side view to.
void AutoSlideScrollView::scrollViewWillBeginDragging(plat::ScrollView* scrollView) {
    scrollViewStartContentOffsetX_ = scrollView->contentOffset().x();
    pauseTimer();
}

void AutoSlideScrollView::scrollViewDidEndDragging(plat::ScrollView*, bool) {
    resumeTimerAfter(animationDuration_);
}

// Reaching the right slot (x at or past 2w) moves the index one on with wraparound and relays the
// slots, which snaps back to the middle; x of 0 or less steps back. With w 320, x 640 on page 4 of
// 5 gives page 0.
void AutoSlideScrollView::scrollViewDidScroll(plat::ScrollView* scrollView) {
    const double x = scrollView->contentOffset().x();
    const double w = scrollView->width();
    if (w <= 0)
        return;
    // With two pages one view fills both side slots: move it to the side being scrolled to.
    if (totalPageCount_ == 2 && contentViews_.size() == 3) {
        if (x > scrollViewStartContentOffsetX_)
            contentViews_.last()->move(int(2 * w), 0);
        else if (x < scrollViewStartContentOffsetX_)
            contentViews_.first()->move(0, 0);
    }
    if (totalPageCount_ < 2)
        return;
    if (x >= 2 * w) {
        setCurrentPageIndex(getValidNextPageIndexWithPageIndex(currentPageIndex_ + 1));
        configContentViews();
    } else if (x <= 0) {
        setCurrentPageIndex(getValidNextPageIndexWithPageIndex(currentPageIndex_ - 1));
        configContentViews();
    }
}

// After a fling the pager animates back to the middle slot.
void AutoSlideScrollView::scrollViewDidEndDecelerating(plat::ScrollView* scrollView) {
    scrollView->setContentOffset(QPointF(scrollView->width(), 0), true);
}

// Rounds the offset to the nearest slot and animates one slot on. With w 320 and x 330, n is 1 and
// the target is 640, which scrollViewDidScroll turns into the next page.
void AutoSlideScrollView::animationTimerDidFired() {
    const double w = scrollView_->width();
    if (w <= 0 || totalPageCount_ < 2)
        return;
    const QPointF offset = scrollView_->contentOffset();
    const double n = std::round(offset.x() / w);
    scrollView_->setContentOffset(QPointF(w * (n + 1), offset.y()), true);
}

void AutoSlideScrollView::longTapBegan() {
    pauseTimer();
}

// Resumes at once, while the end of a drag waits one period.
void AutoSlideScrollView::longTapEnded() {
    if (animationTimer_ && animationTimer_->isValid())
        animationTimer_->resume();
}

// Reports the current page index, whichever slot was touched.
void AutoSlideScrollView::contentViewTapAction() {
    if (tapActionBlock_)
        tapActionBlock_(currentPageIndex_);
}

// Both timer helpers do nothing when there is no timer or it is no longer valid.
void AutoSlideScrollView::pauseTimer() {
    if (animationTimer_ && animationTimer_->isValid())
        animationTimer_->pause();
}

void AutoSlideScrollView::resumeTimerAfter(double seconds) {
    if (animationTimer_ && animationTimer_->isValid())
        animationTimer_->resumeAfter(seconds);
}
