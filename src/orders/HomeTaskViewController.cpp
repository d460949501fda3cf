// Tessaly worker client — the order hall: the open orders offered to the worker, 20 a page, filtered by
// order type and by county of the worker's service city.
#include "orders/HomeTaskViewController.h"

#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "core/util/ViewCategories.h"
#include "orders/TaskCell.h"
#include "orders/TaskDetailViewController.h"
#include "orders/TaskMapViewController.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/DropDownMenu.h"
#include "platform/widgets/EmptyDataView.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TableView.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcOrderHall, "tessaly.orders.hall")

namespace {

const QString kNotifyCityDidChange = QStringLiteral("kNotifyCityDidChange");
constexpr int kMenuHeight = 50;

// The type column: row r sends order type r - 1; row 0 sends none.
const QStringList& typeRows() {
    static const QStringList rows = {QStringLiteral("全部"),   QStringLiteral("仅配送"),
                                     QStringLiteral("仅安装"), QStringLiteral("配送一体"),
                                     QStringLiteral("保养"),   QStringLiteral("维修")};
    return rows;
}

// What the hall shows while it has no orders.
QWidget* makeOrderNoneDataView(QObject*) {
    auto* view = new QWidget;
    view->setObjectName("OrderNoneDataView");
    auto* layout = new QVBoxLayout(view);
    layout->addStretch(1);
    auto* image = new plat::ImageView(view);
    image->setImageNamed("order_none");
    image->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
    image->setFixedSize(100, 100);
    layout->addWidget(image, 0, Qt::AlignHCenter);
    auto* label = new plat::Label(QStringLiteral("暂无订单"), view);
    label->setObjectName("noneLabel");
    label->setFont(plat::systemFont(15));
    label->setTextColor(QColor(150, 150, 150));
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    layout->addStretch(2);
    return view;
}

} // namespace

// The table's, the menu's and the placeholder's answers.
class HomeTaskViewController::Source : public plat::TableViewDataSource,
                                       public plat::TableViewDelegate,
                                       public plat::DropDownMenuDataSource,
                                       public plat::DropDownMenuDelegate,
                                       public plat::EmptyDataViewDelegate {
public:
    explicit Source(HomeTaskViewController* vc) : vc_(vc) {}

    int numberOfRowsInSection(plat::TableView*, int) override { return int(vc_->tasks_.items().size()); }
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tv, const plat::IndexPath& ip) override {
        auto* cell = tv->dequeueReusableCell<TaskCell>(CellCategory::cellIdentify<TaskCell>());
        if (!cell)
            cell = new TaskCell;
        cell->setOrder(vc_->tasks_.items().at(ip.row));
        return cell;
    }
    qreal heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) override {
        return TaskCell::kRowHeight;
    }
    void didSelectRowAtIndexPath(plat::TableView*, const plat::IndexPath& ip) override {
        vc_->openOrder(ip.row);
    }

    int numberOfColumnsInMenu(plat::DropDownMenu*) override { return 2; }
    int numberOfRowsInColumn(plat::DropDownMenu*, int column) override {
        return int(column == 0 ? vc_->data1_.size() : vc_->data2_.size());
    }
    QString titleForRowAtIndexPath(plat::DropDownMenu*, const plat::DropDownIndexPath& ip) override {
        const QStringList& rows = ip.column == 0 ? vc_->data1_ : vc_->data2_;
        return ip.row >= 0 && ip.row < rows.size() ? rows.at(ip.row) : QString();
    }
    // A rebuilt menu names the filters still in force, so it never hides an active one.
    QString titleForColumn(plat::DropDownMenu* menu, int column) override {
        const int current = currentSelectedRowInColumn(menu, column);
        if (current > 0)
            return titleForRowAtIndexPath(menu, {column, current});
        return column == 0 ? QStringLiteral("按任务") : QStringLiteral("按区域");
    }
    int currentSelectedRowInColumn(plat::DropDownMenu*, int column) override {
        return column == 0 ? vc_->currentData1Index_ : vc_->currentData2Index_;
    }
    void menuDidSelectRowAtIndexPath(plat::DropDownMenu*, const plat::DropDownIndexPath& ip) override {
        vc_->didSelectFilter(ip.column, ip.row);
    }

    QWidget* customViewForEmptyDataView(plat::EmptyDataView*) override {
        return QXHelper::getCustomerView(QStringLiteral("OrderNoneDataView"), nullptr);
    }

private:
    HomeTaskViewController* vc_;
};

HomeTaskViewController::HomeTaskViewController(QObject* parent)
    : SuperViewController(parent), source_(new Source(this)) {
    setTitle(QStringLiteral("订单"));
    static const bool registered = [] {
        QXHelper::registerView(QStringLiteral("OrderNoneDataView"), makeOrderNoneDataView);
        return true;
    }();
    Q_UNUSED(registered);
}

HomeTaskViewController::~HomeTaskViewController() {
    plat::NotificationCenter::defaultCenter().removeObserver(this);
    // The widgets that call back into the source go first.
    if (auto* v = viewIfLoaded())
        delete v;
    delete source_;
}

void HomeTaskViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    plat::NotificationCenter::defaultCenter().addObserver(
        this, kNotifyCityDidChange, [this](const plat::Notification&) { workerCityDidChange(); });
    // Left by the tab bar while the counties were on their way: they are asked for on the next appearance.
    connect(this, &plat::ViewController::loadsAbandoned, this, [this] {
        if (!placesPending_)
            return;
        placesPending_ = false;
        placesCityId_.clear();
        ++placesSerial_;
    });
    tasks_.reset();
    configView();
    // The first list load comes from viewWillAppear; the menu is built on a later turn of the loop.
    QPointer<HomeTaskViewController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->rebuildMenu(false);
    });
    oType_ = kAllTypes;
    countryId_ = kAllCounties;
    currentData1Index_ = 0;
    currentData2Index_ = 0;
}

void HomeTaskViewController::configView() {
    tbView_ = new plat::TableView(view());
    tbView_->setObjectName("tbView");
    tbView_->setGeometry(0, kMenuHeight, view()->width(), std::max(0, view()->height() - kMenuHeight));
    tbView_->registerClass<TaskCell>(CellCategory::cellIdentify<TaskCell>());
    tbView_->setRowHeight(TaskCell::kRowHeight);
    tbView_->setDataSource(source_);
    tbView_->setDelegate(source_);
    tbView_->setEmptyView(new plat::EmptyDataView(source_));
    tbView_->setRefreshHeader([this] { reloadFirstPage(); });
    tbView_->setLoadMoreFooter([this] { loadMore(); });
    auto* mapItem = BarButtonItemCategory::barButtonItemWithLeftTitle(
        QStringLiteral("地图"), QStringLiteral("map"), [this] { mapViewAction(); });
    mapItem->customView()->setObjectName(QStringLiteral("mapButton"));
    navigationItem()->setRightBarButtonItem(mapItem);
    tbView_->show();
}

void HomeTaskViewController::viewDidLayoutSubviews() {
    if (tbView_)
        tbView_->setGeometry(0, kMenuHeight, view()->width(), std::max(0, view()->height() - kMenuHeight));
}

void HomeTaskViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    // The worker may have logged in, or changed city, since the counties were fetched.
    const QString city = QXUser::sharedUser().CITY_ID;
    if (!city.isEmpty() && city != placesCityId_) {
        if (!placesCityId_.isEmpty()) {
            countryId_ = kAllCounties;
            currentData2Index_ = 0;
            if (auto* m = menu())
                m->reloadData();
        }
        requestPlacesData();
    }
    reloadFirstPage();
}

void HomeTaskViewController::reloadFirstPage() {
    if (tbView_)
        tbView_->resetNoMoreData();
    requestData(1);
}

void HomeTaskViewController::loadMore() {
    // A page-1 load on its way decides what the list holds; the next page waits for it.
    if (tasks_.nextPageWaits()) {
        if (tbView_ && tbView_->isLoadingMore())
            tbView_->endLoadingMore();
        return;
    }
    requestData(tasks_.nextPage());
}

void HomeTaskViewController::requestData(int page) {
    const quint64 serial = tasks_.begin(page);
    // The hall is open to a worker not yet logged in as well: the server answers an empty "workerId".
    QString workerId = QXUser::sharedUser().uid;
    if (workerId.isNull())
        workerId = QString(0, QChar());
    // A load whichever way it starts (appearing, a pull, a filter, the next page): the tab bar stays a
    // way out meanwhile, and leaving abandons it.
    plat::ViewController::LoadScope load(this);
    QPointer<HomeTaskViewController> self(this);
    QXNetAPIManager::sharedManager().request_CommonOrderList(
        workerId, page, kPageSize, QXNetAPIManager::kAnyState, oType_, countryId_,
        [self, serial, page](const QList<Order>& orders, const QXNetAPIManager::Error& error) {
            // An answer to a request that a newer one replaced (another filter, a pull, a later page) is
            // dropped, so pages are never mixed, skipped or doubled.
            if (!self || !self->tasks_.isCurrent(serial))
                return;
            self->takePage(page, orders, error.has_value());
        });
}

void HomeTaskViewController::takePage(int page, const QList<Order>& orders, bool failed) {
    tasks_.take(page, orders, failed);
    if (!failed) {
        tbView_->reloadData();
    } else {
        qCDebug(lcOrderHall) << "page" << page << "failed; the list stays at page" << tasks_.curPage();
        showToast(QStringLiteral("加载失败，请重试"));
    }
    tasks_.endLoading(tbView_, page);
}

void HomeTaskViewController::didSelectFilter(int column, int row) {
    if (column == 0) {
        currentData1Index_ = row;
        oType_ = row == 0 ? kAllTypes : quint64(row - 1);
    } else {
        currentData2Index_ = row;
        if (row >= 1 && row - 1 < placeList_.size()) {
            countryId_ = model::leadingInteger(placeList_.at(row - 1).idStr);
        } else {
            countryId_ = kAllCounties;
            currentData2Index_ = 0;
        }
    }
    requestData(1);
}

plat::DropDownMenu* HomeTaskViewController::menu() const {
    return viewIfLoaded() ? qobject_cast<plat::DropDownMenu*>(plat::viewWithTag(viewIfLoaded(), kMenuTag))
                          : nullptr;
}

void HomeTaskViewController::workerCityDidChange() {
    // Always on a later turn of the main loop, whoever posted.
    QPointer<HomeTaskViewController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->rebuildMenu(true);
    });
}

void HomeTaskViewController::rebuildMenu(bool reloadList) {
    if (QWidget* old = plat::viewWithTag(view(), kMenuTag))
        delete old;
    data1_ = typeRows();
    // The counties of the earlier city mean nothing in the new one.
    if (reloadList) {
        countryId_ = kAllCounties;
        currentData2Index_ = 0;
    }
    if (data2_.isEmpty())
        data2_ = {QStringLiteral("全部")};
    auto* menu = new plat::DropDownMenu(view(), QPoint(0, 0), kMenuHeight);
    plat::setTag(menu, kMenuTag);
    menu->setIndicatorColor(plat::rgba(0.82, 0.15, 0.15));
    menu->setSeparatorColor(QColor(210, 210, 210));
    menu->setTextColor(QColor(83, 83, 83));
    menu->setDataSource(source_);
    menu->setDelegate(source_);
    menu->show();
    menu->raise();
    const QString city = QXUser::sharedUser().CITY_ID;
    if (reloadList || city != placesCityId_)
        requestPlacesData();
    if (reloadList)
        requestData(1);
}

void HomeTaskViewController::requestPlacesData() {
    const QString city = QXUser::sharedUser().CITY_ID;
    const quint64 serial = ++placesSerial_;
    placesCityId_ = city;
    placeList_.clear();
    data2_ = {QStringLiteral("全部")};
    placesPending_ = !city.isEmpty();
    if (city.isEmpty())
        return;
    plat::ViewController::LoadScope load(this);
    QPointer<HomeTaskViewController> self(this);
    QXNetAPIManager::sharedManager().request_Places(
        QXNetAPIManager::kCounties, city,
        [self, serial](const QList<Places>& places, const QXNetAPIManager::Error& error) {
            if (!self || serial != self->placesSerial_)
                return;
            self->placesPending_ = false;
            if (error) {
                // Asked again on the next appearance.
                self->placesCityId_.clear();
                return;
            }
            self->placeList_ = places;
            self->data2_ = {QStringLiteral("全部")};
            for (const Places& p : places)
                self->data2_ << p.name;
        });
}

void HomeTaskViewController::openOrder(int row) {
    if (row < 0 || row >= tasks_.items().size())
        return;
    auto* detail = new TaskDetailViewController;
    detail->setOrderId(tasks_.items().at(row).idStr);
    detail->setOState(Order::kStateProvisional);
    detail->setHidesBottomBarWhenPushed(true);
    if (auto* nav = navigationController())
        nav->pushViewController(detail, true);
}

void HomeTaskViewController::mapViewAction() {
    auto* map = new TaskMapViewController;
    map->setOrderList(tasks_.items());
    map->setHidesBottomBarWhenPushed(true);
    if (auto* nav = navigationController())
        nav->pushViewController(map, true);
}
