// Tessaly worker client — a banner strip: one picture per notice on an endless auto-sliding pager,
// with page dots, an optional caption bar, and the tapped notice reported.
#pragma once

#include "app/AutoSlideScrollView.h"
#include "core/model/OrderRecords.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PageControl.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QXBannarsView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSlideSeconds = 5.0;
    static constexpr int kTitleTag = 999;
    static constexpr int kTitleHeight = 40;

    explicit QXBannarsView(QWidget* parent = nullptr);
    ~QXBannarsView() override;

    // Builds the strip for these banners (picture `imgUrl`, caption `title`); an empty list keeps the
    // banners shown so far.
    void setBannerList(const QList<MessageItem>& bannerList);
    const QList<MessageItem>& bannerList() const { return bannerList_; }
    // Hidden without banners; else the dots and the pager follow the current list.
    void reloadData();

    void setShowTitleView(bool show) {
        showTitleView_ = show;
        layoutPageControl();
    }
    bool showTitleView() const { return showTitleView_; }
    void setTapActionBlock(std::function<void(const MessageItem&)> block) {
        tapActionBlock_ = std::move(block);
    }
    // The picture shown until (and unless) a banner's picture arrives.
    void setPlaceholderImageName(const QString& name) { placeholderName_ = name; }
    void setPageIndicatorColors(const QColor& current, const QColor& other);

    plat::PageControl* pageControl() const { return pageControl_; }
    AutoSlideScrollView* mySlideView() const { return mySlideView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* bannerViewForIndex(int index);
    plat::ImageView* p_reuseViewForIndex(int index);
    void layoutPageControl();

    QList<MessageItem> bannerList_;
    bool showTitleView_ = false;
    std::function<void(const MessageItem&)> tapActionBlock_;
    QList<QPointer<plat::ImageView>> imageViewList_;
    QPointer<plat::PageControl> pageControl_;
    QPointer<AutoSlideScrollView> mySlideView_;
    QString placeholderName_ = QStringLiteral("bnaner_none");
    QColor currentDotColor_ = Qt::white;
    QColor dotColor_ = Qt::lightGray;
};
