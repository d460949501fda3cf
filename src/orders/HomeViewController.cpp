// Tessaly worker client — the home page, the root screen of the "首页" tab.
#include "orders/HomeViewController.h"

#include "app/MessageCell.h"
#include "app/QXBannarsView.h"
#include "app/SelectPlacesViewController.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIClient.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/Money.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "core/util/ViewCategories.h"
#include "messages/NoticeViewController.h"
#include "messages/NoticeWebDetailViewController.h"
#include "orders/Countdown.h"
#include "orders/GrabAtOnceCell.h"
#include "orders/HomeCell.h"
#include "orders/zpScanQCodeViewController.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Tags.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"
#include "settings/HomeLessionViewController.h"
#include "settings/QXShareView.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QVBoxLayout>

// This file's debug output, the outcome of each grab, goes under this category.
Q_LOGGING_CATEGORY(lcHome, "tessaly.orders.home")

namespace {

// Banner height as a share of the screen's width, and ticker height as a share of the height left
// between the bars; getViewHeightByIndex splits the rest between the order row and the tiles.
constexpr double kBannerRatio = 0.375;
constexpr double kTickerRatio = 0.09;
// Old small phones (320 points wide, system before 8) lay the banner 14 points lower and the tiles 15
// points higher.
constexpr int kSmallScreenWidth = 320;
constexpr int kOldSystemMajor = 8;
constexpr qreal kSmallBannerShrink = 14;
constexpr qreal kSmallTilesGrowth = 15;

// Reuse identifiers: the message, grab and tile cells are registered in configTableView, while the
// banner and no-order cells are built by hand the first time a dequeue returns none.
const QString kBannerCellId = QStringLiteral("ImageViewCell");
const QString kNoOrderCellId = QStringLiteral("nodatacell");
const QString kMessageCellId = QStringLiteral("MessageCell");
const QString kGrabCellId = QStringLiteral("GrabAtOnceCell");
const QString kHomeCellId = QStringLiteral("HomeCell");

// Tile indices: the positions in homeItems_ set by viewDidLoad, and the index HomeCell reports on
// a tap, which homeIconAction switches on.
enum Tile { OrdersTile = 0, InviteTile = 1, ProfitTile = 2, LessonTile = 3 };

// True only when the width is exactly 320 and the system's major version is also below 8.
bool isOldSmallPhone() {
    return plat::Device::screenSize().width() == kSmallScreenWidth &&
           plat::Device::systemMajorVersion() < kOldSystemMajor;
}

// Whether two banner lists show the same pictures for the same notices (a reload then keeps the
// carousel where it is).
bool sameBanners(const QList<MessageItem>& a, const QList<MessageItem>& b) {
    // Position counts: the same items in another order make a different list, and the carousel is
    // reset.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].idStr != b[i].idStr || a[i].imgUrl != b[i].imgUrl)
            return false;
    return true;
}

} // namespace

HomeViewController::HomeViewController(QObject* parent) : plat::ViewController(parent) {}

HomeViewController::~HomeViewController() = default;

// The table is the root's only widget, in a layout without margins, so it fills the whole view.
QWidget* HomeViewController::loadView() {
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    tbView_ = new plat::TableView(root);
    tbView_->setObjectName("tbView");
    layout->addWidget(tbView_);
    return root;
}

void HomeViewController::viewDidLoad() {
    // Entries must stay in Tile order, since takeHomeMessage and requestData overwrite the titles
    // at OrdersTile and ProfitTile by index; the figures start at zero and the other two titles
    // never change.
    homeItems_ = {
        {QStringLiteral("orders"), QStringLiteral("0"), QStringLiteral("可接单")},
        {QStringLiteral("invitation"), QStringLiteral("+"), QStringLiteral("邀请好友")},
        {QStringLiteral("profit"), QStringLiteral("0元"), QStringLiteral("综合收益")},
        {QStringLiteral("classroom"), QStringLiteral("新手帮助"), QStringLiteral("知识课堂")},
    };
    configView();
}

void HomeViewController::configView() {
    configNavBar();
    configTableView();
}

void HomeViewController::configNavBar() {
    auto* titleLabel = new plat::Label(QStringLiteral("Tessaly"));
    titleLabel->setObjectName("homeTitleLabel");
    titleLabel->resize(100, 40);
    titleLabel->setFont(plat::systemFont(18));
    titleLabel->setTextColor(plat::rgba(0.33, 0.33, 0.33));
    titleLabel->setAlignment(Qt::AlignCenter);
    navigationItem()->setTitleView(titleLabel);

    // Builds one image button of a fixed size; a click calls the given member function through a
    // QPointer, so a click after the controller is gone does nothing.
    auto makeBarButton = [this](const char* name, const QString& image, const QSize& size,
                                void (HomeViewController::*action)()) {
        auto* button = new plat::Button;
        button->setObjectName(name);
        button->setFixedSize(size);
        button->setImage(plat::imageNamed(image, size));
        QPointer<HomeViewController> self(this);
        connect(button, &QAbstractButton::clicked, this, [self, action] {
            if (self)
                (self.data()->*action)();
        });
        return plat::BarButtonItem::withCustomView(button);
    };
    navigationItem()->setRightBarButtonItems({
        makeBarButton("scanButton", QStringLiteral("scan"), QSize(22, 20),
                      &HomeViewController::scanTapAction),
        plat::BarButtonItem::fixedSpace(15),
        makeBarButton("newsButton", QStringLiteral("news"), QSize(20, 20),
                      &HomeViewController::newsTapAction),
    });
}

void HomeViewController::configTableView() {
    tbView_->setSeparatorColor(plat::rgba(0.88, 0.88, 0.88));
    tbView_->setSeparatorInset(0);
    // An empty footer: no separators under the last row.
    tbView_->setTableFooterView(new QWidget);
    tbView_->registerClass<MessageCell>(kMessageCellId);
    tbView_->registerClass<GrabAtOnceCell>(kGrabCellId);
    tbView_->registerClass<HomeCell>(kHomeCellId);
    tbView_->setDataSource(this);
    tbView_->setDelegate(this);
    QPointer<HomeViewController> self(this);
    // A pull reloads the whole page through requestData; the QPointer keeps a late pull from
    // reaching a deleted controller.
    tbView_->setRefreshHeader([self] {
        if (self)
            self->requestData();
    });
    tbView_->reloadData();
}

void HomeViewController::viewWillAppear(bool animated) {
    plat::ViewController::viewWillAppear(animated);
    // Every appearance asks for the page again, not only the first.
    requestData();
}

void HomeViewController::viewDidAppear(bool animated) {
    plat::ViewController::viewDidAppear(animated);
    // firstLanuch_ is set on the first appearance and never cleared here, so the login choice
    // below runs once per controller.
    if (firstLanuch_)
        return;
    firstLanuch_ = true;
    // The first appearance decides how the worker logs in: silently with stored credentials, else on
    // the login screen.
    const plat::UserDefaults& defaults = plat::UserDefaults::standard();
    if (!defaults.stringValue(kUserNameDefaultsKey).isEmpty() &&
        !defaults.stringValue(kUserPwdDefaultsKey).isEmpty()) {
        auto* login = new UserLoginViewController;
        login->setDelegate(this);
        // Silent login: this controller is the delegate, and userLoginComplete reloads the page
        // once the login succeeds.
        login->userLogin();
    } else {
        UserLoginViewController::showLoginView(this);
    }
}

void HomeViewController::userLoginComplete(bool success, const QString&) {
    if (success)
        requestData();
}

void HomeViewController::requestData() {
    if (QXUser::sharedUser().uid.isEmpty()) {
        // "home/index" needs a worker; a pull while nobody is logged in ends at once instead of spinning.
        if (tbView_ && tbView_->isRefreshing())
            tbView_->endRefreshing();
        // After a logout nothing of the previous worker's figures stays on the page.
        if (hMessage_) {
            // Only when an answer is held, so a page that never loaded is not reloaded; the titles
            // go back to the values viewDidLoad set.
            hMessage_.reset();
            homeItems_[OrdersTile].title = QStringLiteral("0");
            homeItems_[ProfitTile].title = QStringLiteral("0元");
            if (tbView_)
                tbView_->reloadData();
        }
        return;
    }
    // A load also when it follows a login, a pull or a grab: the tab bar stays a way out meanwhile.
    plat::ViewController::LoadScope load(this);
    QPointer<HomeViewController> self(this);
    // Only the optional answer is passed on; the error argument is not read.
    QXNetAPIManager::sharedManager().request_HomeMessage(
        [self](const std::optional<HomeMessage>& message, const QXNetAPIManager::Error&) {
            if (self)
                self->takeHomeMessage(message);
        });
}

void HomeViewController::takeHomeMessage(const std::optional<HomeMessage>& message) {
    // An empty answer replaces the stored one too, so the banner, ticker and order rows fall back
    // to their empty forms on the reload below.
    hMessage_ = message;
    const QString wagesSum = message ? message->wagesSum : QString();
    // Without an answer the orders tile gets an empty title and the profit tile is built from an
    // empty wages string.
    homeItems_[OrdersTile].title = message ? message->orderCount : QString();
    homeItems_[ProfitTile].title = money::yuanText(money::readAmount(wagesSum));
    // The wages figure is also copied to the shared user, empty when the answer is missing, before
    // the early return for a missing table.
    QXUser::sharedUser().WAGES_SUM = wagesSum;
    if (!tbView_)
        return;
    tbView_->reloadData();
    tbView_->endRefreshing();
    // An emptied page must not look like a service with nothing on offer.
    if (!message)
        showToast(QStringLiteral("加载失败，请下拉刷新重试"));
}

void HomeViewController::acceptOrderAction(const Order& order) {
    // The grab is a GET to center/grabOrder carrying the order id, the logged-in worker's uid and
    // state "0".
    QVariantMap params;
    params.insert(QStringLiteral("orderId"), order.idStr);
    params.insert(QStringLiteral("workerId"), QXUser::sharedUser().uid);
    params.insert(QStringLiteral("state"), QStringLiteral("0"));
    QPointer<HomeViewController> self(this);
    QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(
        QStringLiteral("center/grabOrder"), params, QXNetAPIClient::Get,
        [self](const QJsonValue& answer, const std::optional<NetError>& error) {
            if (!self)
                return;
            // A transport error and an answer that is not a JSON object both end in the same
            // failure toast.
            if (error || !answer.isObject()) {
                showToast(QStringLiteral("抢单失败"));
            } else {
                const std::optional<int> outcome = orders::grabOutcome(answer.toObject());
                qCDebug(lcHome) << "grab outcome" << outcome.value_or(-1);
                // The toast text comes from the parsed outcome; an answer without one is logged as
                // -1.
                showToast(orders::grabOutcomeText(outcome));
            }
            // The page reloads after every answer, success or not, so the order row shows what the
            // server now offers.
            self->requestData();
        });
}

// index is the tile's position from HomeCell; values outside Tile do nothing.
void HomeViewController::homeIconAction(int index) {
    switch (index) {
    case OrdersTile:
        // The orders and profit tiles switch tabs, to indices 1 and 2, instead of pushing a
        // screen.
        if (plat::TabBarController* tabs = tabBarController())
            tabs->setSelectedIndex(1);
        break;
    case ProfitTile:
        if (plat::TabBarController* tabs = tabBarController())
            tabs->setSelectedIndex(2);
        break;
    case InviteTile:
        (new QXShareView)->showInWindow();
        break;
    case LessonTile:
        if (auto* nav = navigationController()) {
            auto* help = new HomeLessionViewController;
            help->setHidesBottomBarWhenPushed(true);
            nav->pushViewController(help, true);
        }
        break;
    default:
        break;
    }
}

void HomeViewController::newsTapAction() {
    auto* notices = new NoticeViewController;
    notices->setHidesBottomBarWhenPushed(true);
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(notices, true);
}

void HomeViewController::scanTapAction() {
    auto* scan = new zpScanQCodeViewController;
    scan->setHidesBottomBarWhenPushed(true);
    navigationController()->pushViewController(scan, true);
}

void HomeViewController::selectCityAction() {
    // Nested, from the provinces; without a delegate the picks stay in PlaceData only.
    auto* picker = new SelectPlacesViewController;
    picker->setSType(0);
    picker->setIsNest(true);
    picker->setHidesBottomBarWhenPushed(true);
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(picker, true);
}

void HomeViewController::openNotice(const QString& nId) {
    auto* page = new NoticeWebDetailViewController;
    page->setNId(nId);
    page->setHidesBottomBarWhenPushed(true);
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(page, true);
}

// All heights come from the screen, not from the table: w is its width and a is the height left
// after the tab bar and the top bars. With w 375 and, say, a 554: banner 0.375 * 375 = 140.625,
// ticker 0.09 * 554 = 49.86, and the order row and the tiles each (554 - 49.86 - 140.625) / 2 =
// 181.76.
qreal HomeViewController::getViewHeightByIndex(int row) const {
    const QSize screen = plat::Device::screenSize();
    const qreal w = screen.width();
    const qreal a = screen.height() - kTabBarHeight - kTopBarsHeight;
    const qreal banner = kBannerRatio * w;
    const qreal ticker = kTickerRatio * a;
    const qreal lower = (a - ticker - banner) / 2;
    switch (row) {
    case BannerRow:
        // On an old small phone the banner is 14 shorter and the tiles 15 taller, so the rows
        // together come to one point more than a.
        return isOldSmallPhone() ? banner - kSmallBannerShrink : banner;
    case TickerRow:
        return ticker;
    case OrderRow:
        return lower;
    case TilesRow:
        return isOldSmallPhone() ? lower + kSmallTilesGrowth : lower;
    default:
        return 0;
    }
}

int HomeViewController::numberOfRowsInSection(plat::TableView*, int) {
    // The page always has RowCount rows, whether or not an answer has arrived; missing data only
    // changes what each row shows.
    return RowCount;
}

qreal HomeViewController::heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath& indexPath) {
    return getViewHeightByIndex(indexPath.row);
}

plat::TableViewCell* HomeViewController::cellForRowAtIndexPath(plat::TableView* tableView,
                                                               const plat::IndexPath& indexPath) {
    // The tap block captures a QPointer, so a HomeCell that outlives this controller cannot call
    // into it.
    QPointer<HomeViewController> self(this);
    switch (indexPath.row) {
    case BannerRow:
        return bannerCell(tableView);
    case TickerRow: {
        auto* cell = tableView->dequeueReusableCell<MessageCell>(kMessageCellId, indexPath);
        cell->setMessages(hMessage_ ? hMessage_->MESSAGE_LIST : QList<MessageItem>());
        return cell;
    }
    case OrderRow:
        return orderCell(tableView);
    default: {
        // Every row not named above gets the tile grid; its tap block and the four items are set
        // again each time the cell is handed out, and setDatas reloads the grid.
        auto* cell = tableView->dequeueReusableCell<HomeCell>(kHomeCellId, indexPath);
        cell->setSelectionStyle(plat::TableViewCell::SelectionStyle::None);
        cell->setTapActionBlock([self](int index) {
            if (self)
                self->homeIconAction(index);
        });
        cell->setDatas(homeItems_);
        return cell;
    }
    }
}

plat::TableViewCell* HomeViewController::bannerCell(plat::TableView* tableView) {
    // kBannerCellId is not among the classes configTableView registers, so a null answer here
    // means the cell is built below.
    plat::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kBannerCellId);
    // The banner's size is recomputed on every call from the screen width and the banner row's
    // height, rounded to whole pixels.
    const QSize bannerSize(plat::Device::screenSize().width(), qRound(getViewHeightByIndex(BannerRow)));
    if (!cell) {
        cell = new plat::TableViewCell(kBannerCellId);
        auto* carousel = new QXBannarsView(cell->contentView());
        carousel->setObjectName("bannerCarousel");
        // Both views are found again by tag on reuse, so the two tags must stay distinct within
        // the cell.
        plat::setTag(carousel, kCarouselTag);
        carousel->setPlaceholderImageName(QStringLiteral("banner"));
        carousel->setPageIndicatorColors(plat::rgba(0.83, 0.04, 0.13), Qt::white);
        auto* still = new plat::ImageView(cell->contentView());
        still->setObjectName("bannerImage");
        plat::setTag(still, kBannerImageTag);
        still->setContentMode(plat::ImageView::ContentMode::ScaleToFill);
        still->setImageNamed(QStringLiteral("banner"));
        QPointer<HomeViewController> self(this);
        carousel->setTapActionBlock([self](const MessageItem& item) {
            if (self)
                self->openNotice(item.idStr);
        });
    }
    auto* carousel = static_cast<QXBannarsView*>(plat::viewWithTag(cell, kCarouselTag));
    auto* still = static_cast<plat::ImageView*>(plat::viewWithTag(cell, kBannerImageTag));
    // Geometry is set on reused cells too, not only on new ones.
    carousel->setGeometry(QRect(QPoint(0, 0), bannerSize));
    still->setGeometry(QRect(QPoint(0, 0), bannerSize));

    // Only carousel items with a picture URL count; with none, the still placeholder image shows
    // instead of the carousel.
    QList<MessageItem> banners;
    if (hMessage_)
        for (const MessageItem& item : hMessage_->CAROUSEL_LIST)
            if (!item.imgUrl.isEmpty())
                banners.append(item);
    if (!banners.isEmpty()) {
        still->hide();
        carousel->show();
        // Only a changed list is handed over and reloaded; otherwise the carousel is left
        // untouched.
        if (!sameBanners(banners, carousel->bannerList())) {
            carousel->setBannerList(banners);
            carousel->reloadData();
        }
    } else {
        carousel->hide();
        still->show();
    }
    return cell;
}

plat::TableViewCell* HomeViewController::orderCell(plat::TableView* tableView) {
    // An order counts only when the answer has one whose id is not null; an empty but non-null id
    // still counts.
    const bool hasOrder = hMessage_ && hMessage_->order && !hMessage_->order->idStr.isNull();
    if (!hasOrder) {
        plat::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kNoOrderCellId);
        // The placeholder's colour and text are set once, when it is built; reuse returns it
        // unchanged.
        if (!cell) {
            cell = new plat::TableViewCell(kNoOrderCellId);
            cell->setSelectionStyle(plat::TableViewCell::SelectionStyle::None);
            QLabel* text = cell->textLabel();
            text->setObjectName("noOrderLabel");
            text->setAlignment(Qt::AlignCenter);
            QPalette palette = text->palette();
            palette.setColor(QPalette::WindowText, plat::rgba(0.68, 0.67, 0.68));
            text->setPalette(palette);
            text->setText(QStringLiteral("暂无订单，刷新试下~"));
        }
        return cell;
    }
    auto* cell =
        tableView->dequeueReusableCell<GrabAtOnceCell>(kGrabCellId, plat::IndexPath::forRow(OrderRow, 0));
    cell->setSelectionStyle(plat::TableViewCell::SelectionStyle::None);
    cell->setOrder(*hMessage_->order);
    QPointer<HomeViewController> self(this);
    // The grab takes the order of the newest answer, not the one the cell was given.
    cell->setTapAction([self](const Order&) {
        // Nothing happens if the stored answer no longer holds an order at the time of the tap.
        if (self && self->hMessage_ && self->hMessage_->order)
            self->acceptOrderAction(*self->hMessage_->order);
    });
    return cell;
}

void HomeViewController::didSelectRowAtIndexPath(plat::TableView* tableView,
                                                 const plat::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row != TickerRow)
        return;
    auto* ticker = dynamic_cast<MessageCell*>(tableView->cellForRowAtIndexPath(indexPath));
    // The notice opened is the one the ticker shows at the moment of the tap; an empty ticker, or
    // one with no current item, opens nothing.
    if (ticker && !ticker->messages().isEmpty() && ticker->currentItem())
        openNotice(ticker->currentItem()->idStr);
}
