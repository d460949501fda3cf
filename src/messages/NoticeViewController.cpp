// Tessaly worker client — the notice list.
#include "messages/NoticeViewController.h"

#include "app/QXBannarsView.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/Toast.h"
#include "messages/NoticeCell.h"
#include "messages/NoticeWebDetailViewController.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TableView.h"

#include <QPointer>

namespace {

const QString kHeadCellId = QStringLiteral("cellhead");
const QString kNoticeCellId = QStringLiteral("NoticeCell");
constexpr double kBannerRatio = 0.375;

} // namespace

class NoticeViewController::Source : public plat::TableViewDataSource, public plat::TableViewDelegate {
public:
    explicit Source(NoticeViewController* vc) : vc_(vc) {}

    int numberOfRowsInSection(plat::TableView*, int) override {
        // One row more than the notices for the banner row at 0, so an empty or not yet loaded
        // list still has one row and shows the banner.
        return int(vc_->notices_.items().size()) + 1;
    }
    qreal heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath& ip) override {
        const qreal w = plat::Application::screenSize().width();
        // The banner row is the banner height plus a 10-point gap, and notice rows scale 44 points
        // by the screen width over 320. With width 320 that gives 130 and 44; with width 375 it
        // gives 150.625 and 51.5625.
        return ip.row == 0 ? w * kBannerRatio + 10 : w / 320.0 * 44;
    }
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tv, const plat::IndexPath& ip) override {
        if (ip.row == 0)
            return headCell(tv);
        auto* cell = tv->dequeueReusableCell<NoticeCell>(kNoticeCellId);
        if (!cell)
            cell = new NoticeCell;
        // Row r shows notice r - 1, because row 0 is taken by the banner row.
        cell->setMItem(vc_->notices_.items().at(ip.row - 1));
        return cell;
    }
    void didSelectRowAtIndexPath(plat::TableView* tv, const plat::IndexPath& ip) override {
        // Row 0 is refused, and so is any row past the current items (for example, after a reload
        // has shortened the list).
        tv->deselectRowAtIndexPath(ip, true);
        // The banner row's carousel handles its own taps.
        if (ip.row >= 1 && ip.row - 1 < vc_->notices_.items().size())
            vc_->openNotice(vc_->notices_.items().at(ip.row - 1).idStr);
    }

private:
    plat::TableViewCell* headCell(plat::TableView* tv) {
        plat::TableViewCell* cell = tv->dequeueReusableCellWithIdentifier(kHeadCellId);
        // A new head cell gets both views at once: the carousel and the still picture. They are
        // found again by tag on every use, reused cells included, and only one of them is shown at
        // a time.
        if (!cell) {
            cell = new plat::TableViewCell(kHeadCellId);
            cell->setSelectionStyle(plat::TableViewCell::SelectionStyle::None);
            auto* carousel = new QXBannarsView(cell->contentView());
            carousel->setObjectName("noticeCarousel");
            plat::setTag(carousel, kCarouselTag);
            carousel->setPlaceholderImageName(QStringLiteral("banner"));
            carousel->setPageIndicatorColors(plat::rgba(0.83, 0.04, 0.13), Qt::white);
            carousel->setShowTitleView(true);
            // Held weakly, so a tap that comes after the screen is gone does nothing.
            QPointer<NoticeViewController> screen(vc_);
            carousel->setTapActionBlock([screen](const MessageItem& item) {
                if (screen)
                    screen->openNotice(item.idStr);
            });
            auto* still = new plat::ImageView(cell->contentView());
            still->setObjectName("noticeBannerImage");
            plat::setTag(still, kBannerImageTag);
            still->setContentMode(plat::ImageView::ContentMode::ScaleToFill);
            still->setImageNamed(QStringLiteral("banner"));
        }
        // Frames are set on every call, for new cells and reused ones alike, so both views always
        // fill the banner area of the current width.
        const qreal w = plat::Application::screenSize().width();
        const QRect frame(0, 0, int(w), int(w * kBannerRatio));
        auto* carousel = static_cast<QXBannarsView*>(plat::viewWithTag(cell, kCarouselTag));
        auto* still = static_cast<plat::ImageView*>(plat::viewWithTag(cell, kBannerImageTag));
        carousel->setGeometry(frame);
        still->setGeometry(frame);
        const QList<MessageItem>& items = vc_->carouselList_;
        if (!items.isEmpty()) {
            still->hide();
            carousel->show();
            // The carousel is fed again only when the list differs in count, or in any item's id,
            // picture or title, in order. Calling it again with the same three items leaves the
            // carousel running as it is.
            if (carousel->bannerList().size() != items.size() ||
                !std::equal(items.begin(), items.end(), carousel->bannerList().begin(),
                            [](const MessageItem& a, const MessageItem& b) {
                                return a.idStr == b.idStr && a.imgUrl == b.imgUrl && a.title == b.title;
                            })) {
                carousel->setBannerList(items);
                carousel->reloadData();
            }
        } else {
            // With no banner items, for example before page 1 has arrived or after a failed one,
            // the fixed picture stands in.
            carousel->hide();
            still->show();
        }
        return cell;
    }

    NoticeViewController* vc_;
};

NoticeViewController::NoticeViewController(QObject* parent)
    : SuperViewController(parent), source_(new Source(this)) {}

NoticeViewController::~NoticeViewController() {
    if (auto* v = viewIfLoaded())
        delete v;
    delete source_;
}

void NoticeViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("公告"));
    // Each load of the view starts from empty lists and asks for page 1.
    notices_.reset();
    carouselList_.clear();
    haveCarouse_ = true;
    configView();
    requestData(1);
}

void NoticeViewController::configView() {
    tbView_ = new plat::TableView(view());
    tbView_->setObjectName("tbView");
    tbView_->setGeometry(view()->rect());
    tbView_->registerClass<NoticeCell>(kNoticeCellId);
    tbView_->setDataSource(source_);
    tbView_->setDelegate(source_);
    tbView_->setRefreshHeader([this] {
        // The no-more-data state is cleared before page 1 is asked for, so the footer can load
        // again after a pull-down.
        tbView_->resetNoMoreData();
        requestData(1);
    });
    tbView_->setLoadMoreFooter([this] {
        // A page 1 on its way decides what the list holds; the next page waits for it.
        if (notices_.nextPageWaits()) {
            tbView_->endLoadingMore();
            return;
        }
        // Asks for the page after the ones already taken; the footer is ended when the answer is
        // handled in takePage.
        requestData(notices_.nextPage());
    });
    tbView_->show();
}

void NoticeViewController::viewDidLayoutSubviews() {
    if (tbView_)
        tbView_->setGeometry(view()->rect());
}

void NoticeViewController::requestData(int page) {
    // The serial tells this request apart from later ones. The callback compares it with the
    // newest before anything is taken.
    const quint64 serial = notices_.begin(page);
    // A weak pointer, so an answer that comes after the screen is gone is ignored.
    QPointer<NoticeViewController> self(this);
    QXNetAPIManager::sharedManager().request_NoticeList(
        page, kPageSize,
        [self, serial, page](const QList<MessageItem>& carousel, const QList<MessageItem>& notices,
                             const QXNetAPIManager::Error& error) {
            // Only the answer to the newest request counts, so pages are never mixed or doubled.
            if (self && self->notices_.isCurrent(serial))
                self->takePage(page, carousel, notices, error.has_value());
        });
}

void NoticeViewController::takePage(int page, const QList<MessageItem>& carousel,
                                    const QList<MessageItem>& notices, bool failed) {
    // The page goes into the list before reloadData, so the row count and the cells see the new
    // items.
    notices_.take(page, notices, failed);
    if (!failed) {
        // The banner list changes only on a page 1 that succeeds. Items without a picture are
        // skipped, so three banner items with one empty imgUrl give two carousel pages.
        if (page == 1) {
            // The banner row shows page 1's items; each needs a picture, and keeps its own title and id.
            carouselList_.clear();
            for (const MessageItem& item : carousel)
                if (!item.imgUrl.isEmpty())
                    carouselList_.append(item);
        }
        tbView_->reloadData();
    } else {
        // The list keeps what it had; one never shown yet shows its head row, with the fixed picture.
        if (tbView_->totalNumberOfRows() == 0)
            tbView_->reloadData();
        // An empty list must not pass for "no notices".
        if (page == 1)
            showToast(QStringLiteral("加载失败"));
    }
    // Ends the pull-down or load-more state whether or not the page arrived.
    notices_.endLoading(tbView_, page);
}

void NoticeViewController::openNotice(const QString& nId) {
    // The notice opens as its web page. The id must be set before the page's view loads, because
    // that is when its address is built.
    auto* page = new NoticeWebDetailViewController;
    page->setNId(nId);
    page->setHidesBottomBarWhenPushed(true);
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(page, true);
}
