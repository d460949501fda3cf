// Tessaly worker client — an endless horizontal pager on three recycled page slots, with an
// auto-advance timer that pauses while the user drags or holds a page.
#pragma once

#include "platform/foundation/Timer.h"
#include "platform/widgets/ScrollView.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class AutoSlideScrollView : public QWidget, public plat::ScrollViewDelegate {
    Q_OBJECT
public:
    // How long a press must be held to count as a long press (it holds the pager still).
    static constexpr int kLongPressMs = 500;
    // A page view with this property set to true belongs to its data source, which hands it out again:
    // the pager hides it when it leaves its slot instead of deleting it.
    static constexpr const char* kRecycledProperty = "tessalyRecycledPage";

    // Without a timer.
    explicit AutoSlideScrollView(QWidget* parent = nullptr);
    // With a duration above 0, a repeating auto-advance timer of that period, paused until pages load.
    AutoSlideScrollView(const QRect& frame, double animationDuration, QWidget* parent = nullptr);
    ~AutoSlideScrollView() override;

    // Data source: the number of pages (setting it reloads) and the view of a page (setting it lays the
    // slots out). The pager takes the views it is given.
    void setTotalPagesCount(std::function<int()> block);
    void setFetchContentViewAtIndex(std::function<QWidget*(int)> block);
    // Told the current page on a tap, and every new current page.
    void setTapActionBlock(std::function<void(int)> block) { tapActionBlock_ = std::move(block); }
    void setCurrentPageIndexChangeBlock(std::function<void(int)> block) {
        currentPageIndexChangeBlock_ = std::move(block);
    }

    void reloadData();
    int currentPageIndex() const { return currentPageIndex_; }
    void setCurrentPageIndex(int index);
    int totalPageCount() const { return totalPageCount_; }
    double animationDuration() const { return animationDuration_; }

    plat::ScrollView* scrollView() const { return scrollView_; }
    const QList<QWidget*>& contentViews() const { return contentViews_; }
    plat::Timer* animationTimer() const { return animationTimer_; }

    // The timer's tick: one page on.
    void animationTimerDidFired();

    void scrollViewDidScroll(plat::ScrollView* scrollView) override;
    void scrollViewWillBeginDragging(plat::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(plat::ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(plat::ScrollView* scrollView) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Scroller;
    friend class Scroller;

    void initScrollView();
    void configContentViews();
    void setScrollViewContentDataSource();
    int getValidNextPageIndexWithPageIndex(int index) const;
    void longTapBegan();
    void longTapEnded();
    void contentViewTapAction();
    void pauseTimer();
    void resumeTimerAfter(double seconds);

    plat::ScrollView* scrollView_ = nullptr;
    int currentPageIndex_ = 0;
    int totalPageCount_ = 0;
    QList<QWidget*> contentViews_;
    QPointer<plat::Timer> animationTimer_;
    double animationDuration_ = 0;
    double scrollViewStartContentOffsetX_ = 0;
    std::function<int()> totalPagesCount_;
    std::function<QWidget*(int)> fetchContentViewAtIndex_;
    std::function<void(int)> tapActionBlock_;
    std::function<void(int)> currentPageIndexChangeBlock_;
};
