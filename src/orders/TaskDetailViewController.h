// Tessaly worker client — the order detail: one order in full, loaded from the server, with the one
// action bar its state allows (grab; cancel or pick up; start the completion).
#pragma once

#include "app/SuperViewController.h"
#include "core/model/OrderRecords.h"
#include "platform/widgets/TableView.h"

#include <QJsonValue>
#include <QPointer>
#include <functional>
#include <optional>

namespace plat {
class Button;
class Label;
} // namespace plat
class CancelOrderTipView;
class OrderInputCodeView;

// Opened by the order hall, the map and a push with the provisional state, by the order lists with the
// row's state, and by the QR pick-up with state 1 and isComeFromQRcode:
//
//     auto* detail = new TaskDetailViewController;
//     detail->setOrderId(order.idStr);
//     detail->setOState(Order::kStateProvisional);
//     navigationController()->pushViewController(detail);
//
// The loaded order's state replaces the opener's before any action is offered.
class TaskDetailViewController : public SuperViewController,
                                 private plat::TableViewDataSource,
                                 private plat::TableViewDelegate {
    Q_OBJECT
public:
    // The bottom container's height while it holds a bar.
    static constexpr int kBarHeight = 50;
    static constexpr double kGoodsRowHeight = 149;
    static constexpr double kSectionGap = 15;

    explicit TaskDetailViewController(QObject* parent = nullptr);
    ~TaskDetailViewController() override;

    void setOrderId(const QString& orderId) { orderId_ = orderId; }
    QString orderId() const { return orderId_; }
    void setOState(quint64 state) { oState_ = state; }
    quint64 oState() const { return oState_; }
    void setIsComeFromQRcode(bool fromQRcode) { isComeFromQRcode_ = fromQRcode; }
    bool isComeFromQRcode() const { return isComeFromQRcode_; }

    // The loaded order (none before the answer, or after a failed load).
    const std::optional<Order>& order() const { return order_; }
    int sectionCount() const { return sectionCount_; }
    // Names and phone numbers are masked while the order is open for grabbing.
    bool hideProcess() const;

    // Loads the order ("center/orderDetails"); a failure shows the no-data view with its reload.
    void requestDetailData();
    // Places the action bar for oState().
    void refreshBotttomView();

    // The action of all four bar buttons.
    void buttonAction(QObject* sender);
    void acceptOrderAction();
    void deliveryAction();
    void showTakeDeliveryView();
    void showCancelOrderTipView();
    void showInputCodeView();
    void backAction() override;
    void noDataAction(QObject* sender) override;

    plat::TableView* tbView() const { return tbView_; }
    QWidget* bottomContainerView() const { return bottomContainerView_; }
    int bottomContainerHeight() const;
    // The bar now placed in the container (null when none).
    QWidget* currentBarView() const;
    QWidget* orderView() const { return orderView_; }
    QWidget* backOrderView() const { return backOrderView_; }
    QWidget* completeInstallView() const { return completeInstallView_; }
    QWidget* deliveryView() const { return deliveryView_; }
    plat::Button* acceptOrderButton() const { return acceptOrderButton_; }
    plat::Button* backOrderButton() const { return backOrderButton_; }
    plat::Button* deliveryButton() const { return deliveryButton_; }
    plat::Button* completeInstallButton() const { return completeInstallButton_; }
    plat::Label* priceLabel() const { return priceLabel_; }

protected:
    void viewDidLoad() override;

private:
    void configView();
    void buildBars();
    void orderLoaded(const std::optional<Order>& order, bool failed);
    void grabFinished(const QJsonValue& answer, bool failed);
    // Shows the yes-or-no popup (with its pick-up texts when takeDelivery); a confirm hides it and, while
    // this screen is alive, runs confirmed.
    void showTipView(bool takeDelivery, std::function<void()> confirmed);
    void openProofPhotos();
    void popThisScreen();
    bool isOnStack() const;

    // Table.
    int numberOfSectionsInTableView(plat::TableView* tableView) override;
    int numberOfRowsInSection(plat::TableView* tableView, int section) override;
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;
    qreal heightForHeaderInSection(plat::TableView* tableView, int section) override;
    QWidget* viewForHeaderInSection(plat::TableView* tableView, int section) override;

    QString orderId_;
    quint64 oState_ = Order::kStateProvisional;
    bool isComeFromQRcode_ = false;
    std::optional<Order> order_;
    int sectionCount_ = 0;

    plat::TableView* tbView_ = nullptr;
    QWidget* bottomContainerView_ = nullptr;
    // Keeps the bar views that are not placed.
    QWidget* barHolder_ = nullptr;
    QWidget* orderView_ = nullptr;
    QWidget* backOrderView_ = nullptr;
    QWidget* completeInstallView_ = nullptr;
    QWidget* deliveryView_ = nullptr;
    plat::Button* acceptOrderButton_ = nullptr;
    plat::Button* backOrderButton_ = nullptr;
    plat::Button* deliveryButton_ = nullptr;
    plat::Button* completeInstallButton_ = nullptr;
    plat::Label* priceLabel_ = nullptr;
};
