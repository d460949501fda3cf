// Tessaly worker client — a banner strip on the auto-sliding pager.
#include "app/QXBannarsView.h"

#include "app/AutoSlideScrollView.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PageControl.h"

#include <QResizeEvent>
#include <QUrl>

namespace {
// Height of the dot row. layoutPageControl sets its bottom on the strip's bottom edge, or on the
// top of the caption bar when captions are shown.
constexpr int kPageControlHeight = 20;
}

QXBannarsView::QXBannarsView(QWidget* parent) : QWidget(parent) {}

QXBannarsView::~QXBannarsView() = default;

// The colours are stored so that a page control built later by setBannerList uses them. A page
// control that already exists is recoloured at once.
void QXBannarsView::setPageIndicatorColors(const QColor& current, const QColor& other) {
    currentDotColor_ = current;
    dotColor_ = other;
    if (pageControl_) {
        pageControl_->setCurrentPageIndicatorTintColor(current);
        pageControl_->setPageIndicatorTintColor(other);
    }
}

void QXBannarsView::setBannerList(const QList<MessageItem>& bannerList) {
    // An empty list returns before anything is torn down, so the previous pager, dots and banner
    // list stay as they were.
    if (bannerList.isEmpty())
        return;
    // A new list rebuilds everything: the old dots and pager are deleted outright. Both members
    // are QPointers, so they are null on the first call.
    delete pageControl_;
    delete mySlideView_;
    // The recycled picture views lived on the old pager.
    imageViewList_.clear();
    bannerList_ = bannerList;

    pageControl_ = new plat::PageControl(this);
    pageControl_->setObjectName("pageControl");
    pageControl_->setNumberOfPages(int(bannerList_.size()));
    pageControl_->setPageIndicatorTintColor(dotColor_);
    pageControl_->setCurrentPageIndicatorTintColor(currentDotColor_);
    pageControl_->setCurrentPage(0);
    layoutPageControl();
    pageControl_->show();

    // The pager fills the whole strip and is created after the page control, so it covers the dots
    // until the raise at the end of this method.
    mySlideView_ = new AutoSlideScrollView(rect(), kSlideSeconds, this);
    mySlideView_->setObjectName("mySlideView");
    mySlideView_->show();
    // The pager's callbacks hold a QPointer to this strip rather than a raw pointer. Once the
    // strip is destroyed, they report 0 pages and no content, and they ignore page changes and
    // taps.
    QPointer<QXBannarsView> self(this);
    mySlideView_->setTotalPagesCount([self] { return self ? int(self->bannerList_.size()) : 0; });
    mySlideView_->setFetchContentViewAtIndex(
        [self](int index) -> QWidget* { return self ? self->bannerViewForIndex(index) : nullptr; });
    mySlideView_->setCurrentPageIndexChangeBlock([self](int index) {
        if (self && self->pageControl_)
            self->pageControl_->setCurrentPage(index);
    });
    mySlideView_->setTapActionBlock([self](int index) {
        // The index is checked against the list before at(), so a stray index from the pager never
        // reaches the tap block.
        if (self && self->tapActionBlock_ && index >= 0 && index < self->bannerList_.size())
            self->tapActionBlock_(self->bannerList_.at(index));
    });
    // Puts the dots back above the pager, which was created after them and covers the same area.
    pageControl_->raise();
}

void QXBannarsView::reloadData() {
    if (bannerList_.isEmpty()) {
        hide();
        return;
    }
    show();
    if (pageControl_) {
        pageControl_->setNumberOfPages(int(bannerList_.size()));
        // Clamps the pager's page to the new list. For example, page 4 with 3 banners left gives
        // min(4, 2) = 2.
        const int current = mySlideView_ ? mySlideView_->currentPageIndex() : 0;
        pageControl_->setCurrentPage(std::min(current, int(bannerList_.size()) - 1));
    }
    if (mySlideView_)
        mySlideView_->reloadData();
}

QWidget* QXBannarsView::bannerViewForIndex(int index) {
    // An index outside the list gets a blank widget rather than null.
    if (index < 0 || index >= bannerList_.size())
        return new QWidget;
    const MessageItem& banner = bannerList_.at(index);
    // The picture view is one of three recycled views. A caption is found again by its tag, so
    // each view gets at most one caption label.
    plat::ImageView* view = p_reuseViewForIndex(index);
    view->setImageWithURL(QUrl(banner.imgUrl), placeholderName_);
    if (showTitleView_) {
        auto* title = qobject_cast<plat::Label*>(plat::viewWithTag(view, kTitleTag));
        if (!title) {
            title = new plat::Label(view);
            plat::setTag(title, kTitleTag);
            title->setObjectName("bannerTitle");
            title->setTextColor(Qt::white);
            title->setBackgroundColor(plat::rgba(0.6, 0.6, 0.6, 0.5));
            // The caption's geometry comes from the view's size when the caption is first created.
            title->setGeometry(0, view->height() - kTitleHeight, view->width(), kTitleHeight);
            title->show();
        }
        // The two leading spaces inset the caption text from the left edge.
        title->setText(QStringLiteral("  %1").arg(banner.title));
    }
    return view;
}

plat::ImageView* QXBannarsView::p_reuseViewForIndex(int index) {
    // All three views are rebuilt unless exactly three live ones exist, for example after
    // setBannerList cleared the list. They go onto the pager's content view, or onto this strip if
    // there is no pager yet, and are flagged with kRecycledProperty.
    if (imageViewList_.size() != 3 || !imageViewList_[0] || !imageViewList_[1] || !imageViewList_[2]) {
        imageViewList_.clear();
        for (int i = 0; i < 3; ++i) {
            auto* view = new plat::ImageView(mySlideView_ ? mySlideView_->scrollView()->contentView() : this);
            view->setObjectName(QStringLiteral("bannerImage%1").arg(i));
            view->setProperty(AutoSlideScrollView::kRecycledProperty, true);
            view->resize(size());
            view->setContentMode(plat::ImageView::ContentMode::ScaleAspectFill);
            imageViewList_.append(view);
        }
    }
    // Slot 1 holds the current page, slot 2 the next page and slot 0 the previous one, with
    // wrap-around. With 3 banners and c = 2: index 2 goes to slot 1, index 0 (c - index = 2) to
    // slot 2, and index 1 to slot 0.
    const int c = mySlideView_ ? mySlideView_->currentPageIndex() : 0;
    if (index == c)
        return imageViewList_[1];
    if (index == c + 1 || (index < c && c - index >= 2))
        return imageViewList_[2];
    return imageViewList_[0];
}

void QXBannarsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the recycled pictures, the pager and the dots sized to the strip.
    for (const QPointer<plat::ImageView>& view : imageViewList_)
        if (view)
            view->resize(size());
    if (mySlideView_)
        mySlideView_->setGeometry(rect());
    layoutPageControl();
}

void QXBannarsView::layoutPageControl() {
    // With captions the dots sit just above the caption bar, so they never cover its text.
    const int bottom = showTitleView_ ? height() - kTitleHeight : height();
    // For example, height 180 with captions gives a bottom of 140, so the dots span y 120 to 140.
    if (pageControl_)
        pageControl_->setGeometry(0, bottom - kPageControlHeight, width(), kPageControlHeight);
}
