// Tessaly worker client — "我的资金": the worker's money movements and the "提现" hand-over.
#include "settings/MyMoneyRecordViewController.h"

#include "app/QXWebViewController.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/Toast.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "settings/CashCouponTableViewCell.h"
#include "settings/MyMoneyRecordDetailViewController.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMoney, "tessaly.settings.money")

namespace {
const QString kCellIdentifier = QStringLiteral("CashCouponTableViewCell");
// Grey used for the background of even rows.
const QColor kEvenRowGrey = plat::rgba(0.94, 0.94, 0.94);
constexpr int kWithdrawWidth = 60;
constexpr int kWithdrawHeight = 30;
// Record type whose rows open the detail screen; selecting a row of any other type does nothing.
constexpr quint64 kOrderCompleted = 1;
} // namespace

MyMoneyRecordViewController::MyMoneyRecordViewController(QObject* parent) : SuperViewController(parent) {}

// tableView_ is a QPointer, so if the view already destroyed the table it reads null and the
// delete does nothing.
MyMoneyRecordViewController::~MyMoneyRecordViewController() {
    delete tableView_.data();
}

void MyMoneyRecordViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("我的资金"));
    // The list is reset and the table built before page 1 is requested, because takePage uses
    // tableView_ when the answer arrives.
    records_.reset();
    configView();
    requestData(1);
}

void MyMoneyRecordViewController::configView() {
    tableView_ = new plat::TableView(view());
    tableView_->setObjectName(QStringLiteral("tableView"));
    tableView_->setGeometry(view()->rect());
    tableView_->registerClass<CashCouponTableViewCell>(kCellIdentifier);
    tableView_->setRowHeight(CashCouponTableViewCell::kRowHeight);
    tableView_->setTableFooterView(new QWidget);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    // Pull-to-refresh clears the footer's no-more-data state, then reloads from page 1.
    tableView_->setRefreshHeader([this] {
        tableView_->resetNoMoreData();
        requestData(1);
    });
    tableView_->setLoadMoreFooter([this] { loadMore(); });
    tableView_->show();

    // The button goes into the navigation bar as a custom view; a click opens the finance
    // hand-over.
    withdrawButton_ = new plat::Button(QStringLiteral("提现"));
    withdrawButton_->setObjectName(QStringLiteral("withdrawButton"));
    withdrawButton_->setFixedSize(kWithdrawWidth, kWithdrawHeight);
    withdrawButton_->setBackgroundColor(plat::rgba(0.82, 0.15, 0.15));
    withdrawButton_->setTitleColor(Qt::white);
    connect(withdrawButton_, &plat::Button::clicked, this, [this] { openKZFinance(); });
    navigationItem()->setRightBarButtonItem(plat::BarButtonItem::withCustomView(withdrawButton_));
}

// Keeps the table covering the whole view after each layout pass.
void MyMoneyRecordViewController::viewDidLayoutSubviews() {
    if (tableView_)
        tableView_->setGeometry(view()->rect());
}

void MyMoneyRecordViewController::loadMore() {
    // A page-1 load on its way decides what the list holds; the next page waits for it.
    if (records_.nextPageWaits()) {
        // Stops the footer spinner, so a load-more that is put off does not keep spinning.
        if (tableView_->isLoadingMore())
            tableView_->endLoadingMore();
        return;
    }
    requestData(records_.nextPage());
}

void MyMoneyRecordViewController::requestData(int page) {
    // begin() returns a serial for this request; isCurrent() accepts an answer only while that
    // serial is still the newest one.
    const quint64 serial = records_.begin(page);
    QPointer<MyMoneyRecordViewController> self(this);
    QXNetAPIManager::sharedManager().reques_MoneyRecords(
        page, kPageSize, QXUser::sharedUser().uid,
        [self, serial, page](const QList<MoneyRecord>& records, const QXNetAPIManager::Error& error) {
            // An answer overtaken by a newer request is dropped, so pages are never mixed or doubled.
            if (!self || !self->records_.isCurrent(serial))
                return;
            self->takePage(page, records, error.has_value());
        });
}

// The page goes to the PagedList first. Only on success is the table redrawn; a failure logs and
// shows a toast. endLoading runs in both cases, so the refresh header and the load-more footer
// always stop.
void MyMoneyRecordViewController::takePage(int page, const QList<MoneyRecord>& records, bool failed) {
    records_.take(page, records, failed);
    if (!failed) {
        tableView_->reloadData();
    } else {
        qCDebug(lcMoney) << "page" << page << "failed; the list stays at page" << records_.curPage();
        showToast(QStringLiteral("加载失败，请重试"));
    }
    records_.endLoading(tableView_, page);
}

// The app address is used only if it can be opened and opening succeeds. Otherwise the configured
// "finance/base_url" page is pushed, and without a navigation controller the unused web controller
// is deleted.
void MyMoneyRecordViewController::openKZFinance() {
    const QUrl app(QString::fromLatin1(kFinanceAppUrl));
    if (plat::UrlOpener::canOpenUrl(app) && plat::UrlOpener::openUrl(app))
        return;
    auto* web = new QXWebViewController;
    web->setWebUrl(config::value("finance/base_url"));
    web->setHidesBottomBarWhenPushed(true);
    if (auto* nav = navigationController())
        nav->pushViewController(web, true);
    else
        delete web;
}

int MyMoneyRecordViewController::numberOfRowsInSection(plat::TableView*, int) {
    // One row per record loaded so far, across all pages taken.
    return int(records_.items().size());
}

plat::TableViewCell* MyMoneyRecordViewController::cellForRowAtIndexPath(plat::TableView* tableView,
                                                                        const plat::IndexPath& indexPath) {
    // A null from the queue means no reusable cell was found, so a new one is made.
    auto* cell = tableView->dequeueReusableCell<CashCouponTableViewCell>(kCellIdentifier);
    if (!cell)
        cell = new CashCouponTableViewCell;
    // A row index outside the loaded records leaves the cell's content as it was.
    if (indexPath.row >= 0 && indexPath.row < records_.items().size())
        cell->setMRecord(records_.items().at(indexPath.row));
    // Even rows are grey, odd rows keep the cell's own background (also when a cell is reused).
    cell->setBackgroundColor(indexPath.row % 2 == 0 ? kEvenRowGrey : QColor(Qt::white));
    return cell;
}

qreal MyMoneyRecordViewController::heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) {
    // The same fixed height given to setRowHeight in configView.
    return CashCouponTableViewCell::kRowHeight;
}

void MyMoneyRecordViewController::didSelectRowAtIndexPath(plat::TableView*,
                                                          const plat::IndexPath& indexPath) {
    // Rows outside the loaded records are ignored.
    if (indexPath.row < 0 || indexPath.row >= records_.items().size())
        return;
    const MoneyRecord& record = records_.items().at(indexPath.row);
    if (record.type != kOrderCompleted)
        return;
    // The detail screen gets only the record id and loads the rest itself when its view loads.
    auto* detail = new MyMoneyRecordDetailViewController;
    detail->setRecordId(record.recordId);
    detail->setHidesBottomBarWhenPushed(true);
    if (auto* nav = navigationController())
        nav->pushViewController(detail, true);
    else
        delete detail;
}

void MyMoneyRecordViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    // The "我的" tab hides the bar; this screen shows it.
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}
