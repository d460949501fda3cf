// Tessaly worker client — the order detail: one order in full, loaded from the server, with the one
// action bar its state allows (grab; cancel or pick up; start the completion).
#include "orders/TaskDetailViewController.h"

#include "account/UserLoginViewController.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIClient.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/MainButton.h"
#include "core/util/Money.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "core/util/ViewCategories.h"
#include "orders/CancelOrderTipView.h"
#include "orders/Countdown.h"
#include "orders/GoodsTableCell.h"
#include "orders/OrderInputCodeView.h"
#include "orders/TaskDetailCell.h"
#include "orders/TaskHeaderCell.h"
#include "orders/TaskImageDetailViewController.h"
#include "orders/TaskResultViewController.h"
#include "orders/UpLoadImageViewController.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupPresenter.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcOrderDetail, "tessaly.orders.detail")

namespace {
// These are order states as the order's state field carries them. refreshBotttomView() maps them
// to bars: Order::kStateProvisional or 6 gives grab, 0 or 7 gives cancel/pick-up, and 1 gives
// completion.
constexpr quint64 kStateOpen = 6;
constexpr quint64 kStateAwaitingPickup = 0;
constexpr quint64 kStateAwaitingPickupToo = 7;
constexpr quint64 kStateAwaitingCompletion = 1;

const QColor kSeparatorGrey = plat::rgba(0.88, 0.88, 0.88);
const QColor kSectionGrey = plat::rgba(0.94, 0.94, 0.94);
const QColor kRed = mainbutton::red();

plat::Button* makeActionButton(QWidget* parent, const char* name, const QString& title,
                               const QColor& background) {
    auto* button = new plat::Button(parent);
    button->setObjectName(QLatin1String(name));
    button->setTitle(title);
    mainbutton::style(button);
    // A red button keeps the colours mainbutton::style() gave it. Any other colour replaces only
    // the background.
    if (background != mainbutton::red())
        button->setBackgroundColor(background);
    button->setCornerRadius(4);
    button->setMinimumHeight(36);
    return button;
}

// Each bar has an opaque white background and starts hidden under barHolder_ until
// refreshBotttomView() moves it into the container.
QWidget* makeBar(QWidget* holder, const char* name) {
    auto* bar = new QWidget(holder);
    bar->setObjectName(QLatin1String(name));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, Qt::white);
    bar->setPalette(palette);
    bar->hide();
    return bar;
}
} // namespace

TaskDetailViewController::TaskDetailViewController(QObject* parent) : SuperViewController(parent) {}

TaskDetailViewController::~TaskDetailViewController() = default;

void TaskDetailViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    configView();
    requestDetailData();
}

void TaskDetailViewController::configView() {
    setTitle(QStringLiteral("订单"));
    // With no sections the table stays empty until the order arrives.
    sectionCount_ = 0;
    QWidget* root = view();
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tbView_ = new plat::TableView(root);
    tbView_->setObjectName(QStringLiteral("tbView"));
    tbView_->setSeparatorColor(kSeparatorGrey);
    tbView_->setSeparatorInset(0);
    // An empty footer: no separator lines below the last row.
    tbView_->setTableFooterView(new QWidget);
    tbView_->registerClass<TaskHeaderCell>(CellCategory::cellIdentify<TaskHeaderCell>());
    tbView_->registerClass<TaskDetailCell>(CellCategory::cellIdentify<TaskDetailCell>());
    tbView_->registerClass<GoodsTableCell>(CellCategory::cellIdentify<GoodsTableCell>());
    tbView_->setDataSource(this);
    tbView_->setDelegate(this);
    // The table takes all the height above the bar container.
    layout->addWidget(tbView_, 1);

    bottomContainerView_ = new QWidget(root);
    bottomContainerView_->setObjectName(QStringLiteral("bottomContainerView"));
    bottomContainerView_->setLayout(new QVBoxLayout);
    bottomContainerView_->layout()->setContentsMargins(0, 0, 0, 0);
    // Nothing is offered until the order has loaded.
    bottomContainerView_->setFixedHeight(0);
    layout->addWidget(bottomContainerView_);

    // barHolder_ is hidden and parents every bar not on show, so a bar moved back here stays alive
    // and out of sight.
    barHolder_ = new QWidget(root);
    barHolder_->hide();
    buildBars();
}

void TaskDetailViewController::buildBars() {
    // Grab: the pay and the grab button.
    orderView_ = makeBar(barHolder_, "orderView");
    auto* orderLayout = new QHBoxLayout(orderView_);
    orderLayout->setContentsMargins(15, 7, 15, 7);
    auto* payCaption = new plat::Label(QStringLiteral("报酬:"), orderView_);
    payCaption->setFont(plat::systemFont(15));
    priceLabel_ = new plat::Label(orderView_);
    priceLabel_->setObjectName(QStringLiteral("priceLabel"));
    priceLabel_->setFont(plat::boldSystemFont(17));
    priceLabel_->setTextColor(kRed);
    acceptOrderButton_ = makeActionButton(orderView_, "acceptOrderButton", QStringLiteral("立即抢单"), kRed);
    acceptOrderButton_->setMinimumWidth(140);
    orderLayout->addWidget(payCaption);
    orderLayout->addWidget(priceLabel_, 1);
    orderLayout->addWidget(acceptOrderButton_);

    // Awaiting pick-up: cancel and pick-up side by side.
    backOrderView_ = makeBar(barHolder_, "backOrderView");
    auto* backLayout = new QHBoxLayout(backOrderView_);
    backLayout->setContentsMargins(15, 7, 15, 7);
    backLayout->setSpacing(15);
    backOrderButton_ = makeActionButton(backOrderView_, "backOrderButton", QStringLiteral("取消订单"),
                                        QColor(150, 150, 150));
    deliveryButton_ = makeActionButton(backOrderView_, "deliveryButton", QStringLiteral("确认提货"), kRed);
    backLayout->addWidget(backOrderButton_, 1);
    backLayout->addWidget(deliveryButton_, 1);

    // Awaiting completion.
    completeInstallView_ = makeBar(barHolder_, "completeInstallView");
    auto* completeLayout = new QHBoxLayout(completeInstallView_);
    completeLayout->setContentsMargins(15, 7, 15, 7);
    completeInstallButton_ =
        makeActionButton(completeInstallView_, "completeInstallButton", QStringLiteral("完成订单"), kRed);
    completeLayout->addWidget(completeInstallButton_);

    // Held but never placed.
    deliveryView_ = makeBar(barHolder_, "deliveryView");

    // One slot serves all four buttons; buttonAction() tells them apart by pointer.
    for (plat::Button* button :
         {acceptOrderButton_, backOrderButton_, deliveryButton_, completeInstallButton_}) {
        connect(button, &QAbstractButton::clicked, this, [this, button] { buttonAction(button); });
    }
}

// --- Loading ---

void TaskDetailViewController::requestDetailData() {
    plat::ViewController::LoadScope load(this); // a load: the screen can be left meanwhile
    // An empty order id takes the failure path directly, without a request.
    if (orderId_.isEmpty()) {
        orderLoaded(std::nullopt, true);
        return;
    }
    QPointer<TaskDetailViewController> self(this);
    QXNetAPIManager::sharedManager().request_OrderDetail(
        orderId_, [self](const std::optional<Order>& order, const QXNetAPIManager::Error& error) {
            // The callback also ignores answers that arrive after the screen has left the
            // navigation stack, not only after it is destroyed.
            if (!self || !self->isOnStack())
                return;
            self->orderLoaded(order, error.has_value());
        });
}

void TaskDetailViewController::orderLoaded(const std::optional<Order>& order, bool failed) {
    if ((failed || !order) && order_) {
        // A refresh after a change (the pick-up) that did not come back: the order shown is still the
        // worker's, and its bar still leads on; the server answers any action from there.
        qCDebug(lcOrderDetail) << "order" << orderId_ << "did not refresh; keeping what is shown";
        return;
    }
    if (failed || !order) {
        // Without an order there is nothing to act on: no bar, and a way to try again.
        qCDebug(lcOrderDetail) << "order" << orderId_ << "did not load";
        order_.reset();
        sectionCount_ = 0;
        refreshBotttomView();
        tbView_->reloadData();
        // The no-data view is placed below the navigation bar's inset, or at 0 when there is no
        // navigation controller.
        showNoDataView(navigationController() ? navigationController()->topInset() : 0);
        showToast(QStringLiteral("加载失败"));
        return;
    }
    hideNoDataView();
    order_ = order;
    // The pay and state are stored before the bar is rebuilt, so the grab bar shows the new amount
    // when it appears.
    priceLabel_->setText(money::yuanText(money::readAmount(order->wages)));
    oState_ = order->state;
    refreshBotttomView();
    // Order types 1, 3 and 4 get 3 sections (header, goods, customer) and drop the logistics
    // section. Example: type 2 gets all 4.
    sectionCount_ = (order->type == 1 || order->type == 3 || order->type == 4) ? 3 : 4;
    tbView_->reloadData();
}

void TaskDetailViewController::noDataAction(QObject*) {
    hideNoDataView();
    requestDetailData();
}

// --- Action bar ---

void TaskDetailViewController::refreshBotttomView() {
    if (!bottomContainerView_)
        return;
    // Whichever bar is in the container goes back to the holder first, so at most one bar is ever
    // in the container.
    for (QWidget* bar : {orderView_, backOrderView_, completeInstallView_, deliveryView_}) {
        if (bar->parentWidget() == bottomContainerView_) {
            bottomContainerView_->layout()->removeWidget(bar);
            bar->setParent(barHolder_);
            bar->hide();
        }
    }
    QWidget* bar = nullptr;
    if (order_) {
        // Any state without a case, or no loaded order, leaves bar null and collapses the
        // container to 0 height.
        switch (oState_) {
        case Order::kStateProvisional:
        case kStateOpen:
            bar = orderView_;
            break;
        case kStateAwaitingPickup:
        case kStateAwaitingPickupToo:
            bar = backOrderView_;
            break;
        case kStateAwaitingCompletion:
            bar = completeInstallView_;
            break;
        default:
            break;
        }
    }
    if (!bar) {
        bottomContainerView_->setFixedHeight(0);
        return;
    }
    bar->setParent(bottomContainerView_);
    bottomContainerView_->layout()->addWidget(bar);
    bar->show();
    bottomContainerView_->setFixedHeight(kBarHeight);
}

// setFixedHeight() sets both the minimum and maximum heights, so the maximum reads back as
// kBarHeight while a bar shows and 0 otherwise.
int TaskDetailViewController::bottomContainerHeight() const {
    return bottomContainerView_ ? bottomContainerView_->maximumHeight() : 0;
}

QWidget* TaskDetailViewController::currentBarView() const {
    if (!bottomContainerView_)
        return nullptr;
    // This returns the one bar now in the container, or null when none shows.
    for (QWidget* bar : {orderView_, backOrderView_, completeInstallView_, deliveryView_})
        if (bar && bar->parentWidget() == bottomContainerView_)
            return bar;
    return nullptr;
}

bool TaskDetailViewController::hideProcess() const {
    // Names, phone numbers and the street are masked while the order is still open for grabbing
    // (provisional or state 6).
    return oState_ == Order::kStateProvisional || oState_ == kStateOpen;
}

void TaskDetailViewController::buttonAction(QObject* sender) {
    if (sender == deliveryButton_)
        deliveryAction();
    else if (sender == backOrderButton_)
        showCancelOrderTipView();
    else if (sender == completeInstallButton_)
        showInputCodeView();
    else if (sender == acceptOrderButton_)
        acceptOrderAction();
}

// --- Grab ---

void TaskDetailViewController::acceptOrderAction() {
    const QString workerId = QXUser::sharedUser().uid;
    // An empty uid means no worker is logged in; the login screen is shown instead of sending the
    // grab.
    if (workerId.isEmpty()) {
        // The hall and a push reach this screen without a login; a grab needs a worker.
        UserLoginViewController::showLoginView(this);
        return;
    }
    const QVariantMap params{{QStringLiteral("orderId"), orderId_},
                             {QStringLiteral("workerId"), workerId},
                             {QStringLiteral("state"), QStringLiteral("0")}};
    QPointer<TaskDetailViewController> self(this);
    QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(
        QStringLiteral("center/grabOrder"), params, QXNetAPIClient::Get,
        [self](const QJsonValue& answer, const std::optional<NetError>& error) {
            if (!self || !self->isOnStack())
                return;
            // A network error or a non-object answer both count as failure and only produce the
            // "抢单失败" toast.
            self->grabFinished(answer, error.has_value() || !answer.isObject());
        });
}

void TaskDetailViewController::grabFinished(const QJsonValue& answer, bool failed) {
    if (failed) {
        showToast(QStringLiteral("抢单失败"));
        return;
    }
    const std::optional<int> outcome = orders::grabOutcome(answer.toObject());
    // An outcome that cannot be read (nullopt) equals none of 0, 1 or 2, so the screen stays put
    // and only the outcome text, if any, is shown.
    if (outcome == 1) {
        // Too late: the result page says so and leads back to the hall.
        auto* result = new TaskResultViewController;
        result->setSuccess(false);
        result->setHidesBottomBarWhenPushed(true);
        navigationController()->pushViewController(result, true);
        return;
    }
    const QString text = orders::grabOutcomeText(outcome);
    if (!text.isEmpty())
        showToast(text);
    // Taken, by this worker or another: nothing is left to do here.
    if (outcome == 0 || outcome == 2)
        popThisScreen();
}

// --- Pick-up ---

void TaskDetailViewController::deliveryAction() {
    showTakeDeliveryView();
}

void TaskDetailViewController::showTipView(bool takeDelivery, std::function<void()> confirmed) {
    // The tip view is built by name; if it is not a CancelOrderTipView, nothing is shown and
    // confirmed is never run.
    auto* tip =
        qobject_cast<CancelOrderTipView*>(QXHelper::getCustomerView(QStringLiteral("CancelOrderTipView")));
    if (!tip)
        return;
    // Without the pick-up flag the tip keeps the wording it was created with, which the cancel
    // path uses.
    if (takeDelivery)
        tip->setTakeDeliveryTip(true);
    plat::PopupPresenter::present(tip);
    QPointer<CancelOrderTipView> popup(tip);
    QPointer<TaskDetailViewController> self(this);
    // The popup is dismissed on either answer. confirmed runs only on "yes" and only while this
    // screen still exists, which is what lets the callers dereference self inside it.
    tip->setBlock([popup, self, confirmed = std::move(confirmed)](bool yes) {
        if (popup)
            plat::PopupPresenter::dismiss(popup);
        if (yes && self)
            confirmed();
    });
}

void TaskDetailViewController::showTakeDeliveryView() {
    QPointer<TaskDetailViewController> self(this);
    showTipView(true, [self] {
        QXNetAPIManager::sharedManager().request_UpdateCargoTime(
            QXUser::sharedUser().uid, self->orderId_,
            [self](const std::optional<qint64>& result, const QXNetAPIManager::Error&) {
                if (!self || !self->isOnStack())
                    return;
                // A missing result gives "更新失败". 0 means success, 5 means the worker's account is
                // closed, and any other value shows nothing.
                if (!result) {
                    showToast(QStringLiteral("更新失败"));
                    return;
                }
                if (*result == 0) {
                    showToast(QStringLiteral("更新成功"));
                    // The order now awaits completion: show it so the worker can go on.
                    self->requestDetailData();
                } else if (*result == 5) {
                    showToast(QStringLiteral("师傅账号已关闭不能进行订单操作"));
                }
            });
    });
}

// --- Cancel ---

void TaskDetailViewController::showCancelOrderTipView() {
    QPointer<TaskDetailViewController> self(this);
    showTipView(false, [self] {
        QXNetAPIManager::sharedManager().request_CancelOrder(
            QXUser::sharedUser().uid, self->orderId_,
            [self](const QJsonValue& answer, const std::optional<NetError>& error) {
                if (!self || !self->isOnStack())
                    return;
                if (error || !answer.isObject()) {
                    showToast(QStringLiteral("取消失败"));
                    return;
                }
                const QJsonObject object = answer.toObject();
                // An outcome that cannot be read is no cancellation: it falls to "未知原因".
                switch (QXHelper::outcomeUnreadable(object, QStringLiteral("RESULT"))
                            ? -1
                            : QXHelper::validResult(object)) {
                // 0 leaves the screen, because the order is no longer the worker's. 1 and 2 keep
                // the screen with their reasons.
                case 0:
                    showToast(QStringLiteral("取消成功"));
                    self->popThisScreen();
                    break;
                case 1:
                    showToast(QStringLiteral("取消失败"));
                    break;
                case 2:
                    showToast(QStringLiteral("订单已提货，不能取消"));
                    break;
                default:
                    showToast(QStringLiteral("未知原因"));
                    break;
                }
            });
    });
}

// --- Completion ---

void TaskDetailViewController::showInputCodeView() {
    // The code popup carries the order id. Whenever it calls its block, the popup is dismissed
    // and, if this screen is still on the stack, the proof-photo screen opens; the string passed
    // to the block is not used.
    auto* codeView =
        qobject_cast<OrderInputCodeView*>(QXHelper::getCustomerView(QStringLiteral("OrderInputCodeView")));
    if (!codeView)
        return;
    codeView->setOId(orderId_);
    plat::PopupPresenter::present(codeView);
    QPointer<OrderInputCodeView> popup(codeView);
    QPointer<TaskDetailViewController> self(this);
    codeView->setBlock([popup, self](const QString&) {
        if (popup)
            plat::PopupPresenter::dismiss(popup);
        if (self && self->isOnStack())
            self->openProofPhotos();
    });
}

void TaskDetailViewController::openProofPhotos() {
    // This does nothing until an order has loaded, since the photo screen needs the whole order.
    if (!order_)
        return;
    auto* photos = new UpLoadImageViewController;
    photos->setOrder(*order_);
    photos->setHidesBottomBarWhenPushed(true);
    navigationController()->pushViewController(photos, true);
}

// --- Leaving ---

void TaskDetailViewController::backAction() {
    plat::NavigationController* nav = navigationController();
    if (!nav)
        return;
    // When the screen was reached by scanning a code, back returns to the first screen of the tab
    // instead of the one beneath.
    if (isComeFromQRcode_)
        nav->popToRootViewController(true);
    else
        popThisScreen();
}

void TaskDetailViewController::popThisScreen() {
    plat::NavigationController* nav = navigationController();
    if (!nav)
        return;
    // This works whether or not the screen is on top. Example: with [hall, detail, photos], the
    // detail is removed without animation, leaving [hall, photos]. A screen not on the stack is
    // left alone.
    QList<plat::ViewController*> stack = nav->viewControllers();
    if (!stack.contains(this))
        return;
    if (nav->topViewController() == this) {
        nav->popViewController(true);
    } else {
        stack.removeAll(this);
        nav->setViewControllers(stack, false);
    }
}

// Every asynchronous callback here checks this, so answers that arrive after the worker has left
// are dropped.
bool TaskDetailViewController::isOnStack() const {
    plat::NavigationController* nav = navigationController();
    return nav && nav->viewControllers().contains(const_cast<TaskDetailViewController*>(this));
}

// --- Table ---

int TaskDetailViewController::numberOfSectionsInTableView(plat::TableView*) {
    return sectionCount_;
}

int TaskDetailViewController::numberOfRowsInSection(plat::TableView*, int) {
    // Each section holds exactly one row.
    return 1;
}

plat::TableViewCell* TaskDetailViewController::cellForRowAtIndexPath(plat::TableView* tableView,
                                                                     const plat::IndexPath& indexPath) {
    // An unloaded order is given to the cells as a default Order. The section count is 0 until a
    // load, so this is the only fallback.
    const Order order = order_.value_or(Order{});
    switch (indexPath.section) {
    case 0: {
        auto* cell =
            tableView->dequeueReusableCell<TaskHeaderCell>(CellCategory::cellIdentify<TaskHeaderCell>());
        cell->setOrder(order);
        return cell;
    }
    case 1: {
        auto* cell =
            tableView->dequeueReusableCell<GoodsTableCell>(CellCategory::cellIdentify<GoodsTableCell>());
        QPointer<TaskDetailViewController> self(this);
        // Tapping a goods picture opens it full size, but only while this screen is still on the
        // stack.
        cell->setImageBlock([self](const QString& imageUrl) {
            if (!self || !self->isOnStack())
                return;
            auto* picture = new TaskImageDetailViewController;
            picture->setImageUrl(imageUrl);
            self->navigationController()->pushViewController(picture, true);
        });
        cell->setOrder(order);
        return cell;
    }
    case 2:
    case 3: {
        auto* cell =
            tableView->dequeueReusableCell<TaskDetailCell>(CellCategory::cellIdentify<TaskDetailCell>());
        // The type comes before the order: the cell fills its values by its type.
        cell->setHideProcess(hideProcess());
        cell->setCType(indexPath.section == 2 ? TaskDetailCell::Customer : TaskDetailCell::Logistics);
        cell->setOrder(order);
        return cell;
    }
    default:
        // Any section past 3 gets a cell dequeued under the "empty" identifier.
        return tableView->dequeueReusableCellWithIdentifier(QStringLiteral("empty"), indexPath);
    }
}

// Each height matches the cell built for that section; the detail rows are measured from the same
// order the cells display.
qreal TaskDetailViewController::heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath& indexPath) {
    const Order order = order_.value_or(Order{});
    switch (indexPath.section) {
    case 0:
        return TaskHeaderCell::cellHeightByOrder(order);
    case 1:
        return kGoodsRowHeight;
    case 2:
        return TaskDetailCell::cellHeightByOrder(order, TaskDetailCell::Customer);
    case 3:
        return TaskDetailCell::cellHeightByOrder(order, TaskDetailCell::Logistics);
    default:
        return 0;
    }
}

qreal TaskDetailViewController::heightForHeaderInSection(plat::TableView*, int section) {
    // There is no gap above the first section; every later section is separated by kSectionGap.
    return section == 0 ? 0 : kSectionGap;
}

QWidget* TaskDetailViewController::viewForHeaderInSection(plat::TableView*, int) {
    // A new grey widget is made for each header and fills the gap between sections.
    auto* header = new QWidget;
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, kSectionGrey);
    header->setPalette(palette);
    return header;
}
