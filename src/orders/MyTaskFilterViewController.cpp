// Tessaly worker client — the worker's own orders of one state, 20 a page.
#include "orders/MyTaskFilterViewController.h"

#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/Toast.h"
#include "orders/MyTaskFilterTableViewCell.h"
#include "orders/TaskDetailViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"

#include <QLoggingCategory>
#include <QPointer>

// Logs page loads that failed, together with the page the list stays at.
Q_LOGGING_CATEGORY(lcMyOrders, "tessaly.orders.mine")

namespace {
// Any notification with this name makes every list that has loaded its view reload from page 1.
const QString kNotifyRefreshOrderList = QStringLiteral("kNotifyRefreshOrderList");
const QString kCellIdentifier = QStringLiteral("MyTaskFilterTableViewCell");
} // namespace

MyTaskFilterViewController::MyTaskFilterViewController(QObject* parent) : SuperViewController(parent) {}

// Removing the observer keeps the notification lambda, which captures this, from running after
// destruction.
MyTaskFilterViewController::~MyTaskFilterViewController() {
    plat::NotificationCenter::defaultCenter().removeObserver(this);
    // The table calls back into this screen; it goes first.
    delete layoutTableView_.data();
}

void MyTaskFilterViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    // The table must exist before configView, which dereferences layoutTableView_ without a check.
    layoutTableView();
    tasks_.reset();
    configView();
    plat::NotificationCenter::defaultCenter().addObserver(
        this, kNotifyRefreshOrderList, [this](const plat::Notification&) { reloadFirstPage(); });
}

// Creates the table lazily on the first call; each later call returns the same table.
plat::TableView* MyTaskFilterViewController::layoutTableView() {
    if (!layoutTableView_) {
        layoutTableView_ = new plat::TableView(view());
        layoutTableView_->setObjectName(QStringLiteral("layoutTableView"));
        layoutTableView_->setGeometry(view()->rect());
        layoutTableView_->registerClass<MyTaskFilterTableViewCell>(kCellIdentifier);
        layoutTableView_->setRowHeight(MyTaskFilterTableViewCell::cellHeight());
        layoutTableView_->setSectionHeaderHeight(kSectionHeaderHeight);
        layoutTableView_->setSectionFooterHeight(0);
        layoutTableView_->setShowsVerticalScrollIndicator(false);
        layoutTableView_->setTableFooterView(new QWidget);
        layoutTableView_->setDataSource(this);
        layoutTableView_->setDelegate(this);
        layoutTableView_->show();
    }
    return layoutTableView_;
}

void MyTaskFilterViewController::configView() {
    // Pulling down reloads page 1, and the footer asks for the next page.
    layoutTableView_->setRefreshHeader([this] { reloadFirstPage(); });
    layoutTableView_->setLoadMoreFooter([this] { loadMore(); });
}

void MyTaskFilterViewController::viewDidLayoutSubviews() {
    if (layoutTableView_)
        layoutTableView_->setGeometry(view()->rect());
}

void MyTaskFilterViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    // The "我的" tab hides the bar; this screen shows it.
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
    // "全部" and a list of its own are always fresh; any list is after the detail it opened, which may
    // have changed the order's state.
    if (oState_ == Order::kStateAll || taskType_ == kTaskTypeAlone || returningFromDetail_)
        reloadFirstPage();
    // Cleared on every appearance, so coming back to a state tab reloads it only once after a
    // detail screen.
    returningFromDetail_ = false;
}

void MyTaskFilterViewController::reloadFirstPage() {
    // Re-arms the load-more footer after an earlier load ended it.
    if (layoutTableView_)
        layoutTableView_->resetNoMoreData();
    requestData(1);
}

// Called by the container when this tab is chosen.
void MyTaskFilterViewController::loadIfEmpty() {
    if (tasks_.items().isEmpty())
        reloadFirstPage();
}

void MyTaskFilterViewController::noDataAction(QObject*) {
    reloadFirstPage();
}

void MyTaskFilterViewController::loadMore() {
    // A page-1 load on its way decides what the list holds; the next page waits for it.
    if (tasks_.nextPageWaits()) {
        if (layoutTableView_ && layoutTableView_->isLoadingMore())
            layoutTableView_->endLoadingMore();
        return;
    }
    // The page to ask for comes from tasks_, which tracks the pages already taken.
    requestData(tasks_.nextPage());
}

void MyTaskFilterViewController::requestData(int page) {
    const QString workerId = QXUser::sharedUser().uid;
    // Ends both spinners, so a pull or load-more gesture does not spin forever.
    if (workerId.isEmpty()) {
        // Nobody is logged in (the "我的" tab is guarded): nothing to ask for.
        if (layoutTableView_) {
            layoutTableView_->endRefreshing();
            layoutTableView_->endLoadingMore();
        }
        return;
    }
    // begin hands out a serial for this request. The callback keeps its answer only while
    // isCurrent still holds for that serial.
    const quint64 serial = tasks_.begin(page);
    // The callback does nothing if the screen was destroyed before the answer came.
    QPointer<MyTaskFilterViewController> self(this);
    QXNetAPIManager::sharedManager().request_MyOrderList(
        workerId, page, kPageSize, oState_, QXNetAPIManager::kAnyType, QString(), QXNetAPIManager::kNoLimit,
        QXNetAPIManager::kNoLimit, QXNetAPIManager::kAnyCounty,
        [self, serial, page](const QList<Order>& orders, const QXNetAPIManager::Error& error) {
            // An answer overtaken by a newer request (a pull, a tab change, an appearance) is dropped, so
            // pages are never mixed, skipped or doubled.
            if (!self || !self->tasks_.isCurrent(serial))
                return;
            self->takePage(page, orders, error.has_value());
        });
}

// The page goes into tasks_ first. Then the table is reloaded or a toast is shown, the no-data
// view follows the item count, and endLoading stops the spinner for that page.
void MyTaskFilterViewController::takePage(int page, const QList<Order>& orders, bool failed) {
    tasks_.take(page, orders, failed);
    if (!failed) {
        // On a failure the table is not reloaded, so the rows already shown stay.
        layoutTableView_->reloadData();
    } else {
        qCDebug(lcMyOrders) << "page" << page << "failed; the list stays at page" << tasks_.curPage();
        showToast(QStringLiteral("加载失败，请重试"));
    }
    if (tasks_.items().isEmpty())
        showNoDataView(navigationHeight_);
    else
        hideNoDataView();
    tasks_.endLoading(layoutTableView_, page);
}

// Each order gets its own section with one row, so the section index is the order index and every
// order gets a kSectionHeaderHeight gap above it.
int MyTaskFilterViewController::numberOfSectionsInTableView(plat::TableView*) {
    return int(tasks_.items().size());
}

int MyTaskFilterViewController::numberOfRowsInSection(plat::TableView*, int) {
    return 1;
}

plat::TableViewCell* MyTaskFilterViewController::cellForRowAtIndexPath(plat::TableView* tableView,
                                                                       const plat::IndexPath& indexPath) {
    // A reusable cell may be missing, in which case a new one is made.
    auto* cell = tableView->dequeueReusableCell<MyTaskFilterTableViewCell>(kCellIdentifier);
    if (!cell)
        cell = new MyTaskFilterTableViewCell;
    // The range check keeps a stale index path from reading past the list; such a cell keeps its
    // previous content.
    if (indexPath.section >= 0 && indexPath.section < tasks_.items().size())
        cell->setOrder(tasks_.items().at(indexPath.section));
    return cell;
}

qreal MyTaskFilterViewController::heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) {
    return MyTaskFilterTableViewCell::cellHeight();
}

qreal MyTaskFilterViewController::heightForHeaderInSection(plat::TableView*, int) {
    return kSectionHeaderHeight;
}

qreal MyTaskFilterViewController::heightForFooterInSection(plat::TableView*, int) {
    return 0;
}

void MyTaskFilterViewController::didSelectRowAtIndexPath(plat::TableView*, const plat::IndexPath& indexPath) {
    if (indexPath.section < 0 || indexPath.section >= tasks_.items().size())
        return;
    const Order& order = tasks_.items().at(indexPath.section);
    auto* detail = new TaskDetailViewController;
    detail->setOState(order.state);
    detail->setOrderId(order.idStr);
    detail->setHidesBottomBarWhenPushed(true);
    if (auto* nav = navigationController()) {
        // The flag is set only when the detail is pushed. Without a navigation controller the
        // detail is deleted and the flag stays unset.
        returningFromDetail_ = true;
        nav->pushViewController(detail, true);
    } else {
        delete detail;
    }
}
