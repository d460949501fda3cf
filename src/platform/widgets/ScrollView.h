// Tessaly worker client — scroll view: drag, wheel, bounce, paging and scroll callbacks.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QMargins>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

class QTimer;
class QVariantAnimation;

namespace plat {

class ScrollView;

// Scroll callbacks. Every method has an empty default, so a screen overrides only what it needs.
// A table view's delegate (TableViewDelegate) is one of these as well.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* /*scrollView*/) {}
    virtual void scrollViewWillBeginDragging(ScrollView* /*scrollView*/) {}
    virtual void scrollViewDidEndDragging(ScrollView* /*scrollView*/, bool /*willDecelerate*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView* /*scrollView*/) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView* /*scrollView*/) {}
};

// A viewport onto contentView(), which is as large as contentSize() and moved by contentOffset().
// Put subviews into contentView() at content coordinates. The content is dragged with the mouse (or a
// touch turned into mouse events) or scrolled with the wheel; with bounces() a drag may pull the content
// past its ends, and it springs back on release. With paging the content settles on whole pages of the
// viewport's size. Callbacks go to the delegate and, as Qt signals, to anyone connected.
class ScrollView : public QWidget {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    QWidget* contentView() const { return content_; }

    void setContentSize(const QSizeF& size);
    QSizeF contentSize() const { return contentSize_; }

    // Offset of the viewport's top-left corner in content coordinates. Not animated: didScroll at once.
    // Animated: didScroll on every step and didEndScrollingAnimation at the end.
    void setContentOffset(const QPointF& offset, bool animated = false);
    QPointF contentOffset() const { return offset_; }

    // Extra scrollable room around the content (the pull-to-refresh header uses the top).
    void setContentInset(const QMargins& inset);
    QMargins contentInset() const { return inset_; }

    void setDelegate(ScrollViewDelegate* delegate) { scrollDelegate_ = delegate; }
    ScrollViewDelegate* scrollDelegate() const { return scrollDelegate_; }

    void setPagingEnabled(bool on) { paging_ = on; }
    bool isPagingEnabled() const { return paging_; }
    void setScrollEnabled(bool on);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setBounces(bool on) { bounces_ = on; }
    bool bounces() const { return bounces_; }
    // Lets a drag bounce vertically even when the content is shorter than the viewport (tables do).
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    void setShowsVerticalScrollIndicator(bool on);
    void setShowsHorizontalScrollIndicator(bool on);
    void setBackgroundColor(const QColor& color);

    // The page in view: horizontal offset over width (or vertical over height when the content only
    // scrolls vertically), rounded.
    int currentPage() const;
    // Scrolls to page `page` (animated or not).
    void scrollToPage(int page, bool animated = true);

    bool isDragging() const { return dragging_; }
    bool isDecelerating() const;

    // Offset bounds with the inset applied.
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;

signals:
    void didScroll();
    void willBeginDragging();
    void didEndDragging(bool willDecelerate);
    void didEndDecelerating();
    void didEndScrollingAnimation();

protected:
    // Called after every change of the offset, before the delegate hears of it.
    virtual void contentOffsetChanged() {}
    // Called when a drag ends, before the view springs back or decelerates (the table's pull controls
    // decide here whether they start).
    virtual void dragWillEnd() {}
    // Called for a click that did not become a drag, at a point in this widget's coordinates.
    virtual void tapped(const QPoint& /*pos*/) {}
    // Called when the press of a possible tap starts or is cancelled (rows show their highlight).
    virtual void pressStarted(const QPoint& /*pos*/) {}
    virtual void pressCancelled() {}
    // Called when the viewport changes size.
    virtual void viewportResized() {}

    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

private:
    void applyOffset(const QPointF& offset);
    void animateTo(const QPointF& target, int durationMs, bool decelerating);
    void stopAnimation();
    void settleAfterRelease(const QPointF& velocity);
    QPointF clamped(const QPointF& offset) const;
    void updateIndicators();
    // Sees every release in the application (a drag's end may be delivered to another view).
    void watchReleases(bool on);

    QWidget* content_ = nullptr;
    QColor background_ = Qt::transparent;
    QTimer* indicatorTimer_ = nullptr;
    QWidget* vIndicator_ = nullptr;
    QWidget* hIndicator_ = nullptr;
    QSizeF contentSize_;
    QPointF offset_;
    QMargins inset_;
    ScrollViewDelegate* scrollDelegate_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    bool animationDecelerates_ = false;
    QPointF animatedOffset_; // the offset the running animation set last
    bool stoppingAnimation_ = false;
    bool paging_ = false;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool showsV_ = true;
    bool showsH_ = true;

    // Drag state.
    bool pressed_ = false;
    bool dragging_ = false;
    bool pressStoppedMotion_ = false; // the press caught a moving view: it is no tap
    bool gaveUp_ = false;             // this view handed the current drag to the views around it
    bool tookOver_ = false;           // this view continues a drag that a view inside it was pressed for
    bool watchingReleases_ = false;   // the application event filter is installed
    QPointF pressPos_;                // global
    QPointF pressOffset_;
    QPointF lastPos_;  // global
    QPointF velocity_; // content points per second
    QElapsedTimer moveClock_;
};

} // namespace plat
