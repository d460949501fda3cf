// Tessaly worker client — the order map: the orders the hall has loaded as pins around the worker's own
// position; a pin's bubble opens the order's card, the card the order detail.
#pragma once

#include "app/SuperViewController.h"
#include "core/model/OrderRecords.h"
#include "orders/OrderView.h"
#include "platform/map/LocationService.h"
#include "platform/map/MapView.h"

#include <QList>
#include <QPointer>
#include <optional>

// Pushed by the order hall with its orders and the tab bar hidden:
//
//     auto* map = new TaskMapViewController;
//     map->setOrderList(taskList());
//     map->setHidesBottomBarWhenPushed(true);
//     navigationController()->pushViewController(map);
//
// The list is the screen's own copy, so the hall reloading underneath never changes which order a pin
// opens. The map opens at zoom level 18 on the pin nearest the middle of all pins and follows the worker
// once the first position arrives.
class TaskMapViewController : public SuperViewController,
                              private plat::MapViewDelegate,
                              private plat::LocationServiceDelegate {
    Q_OBJECT
public:
    static constexpr double kZoomLevel = 18;
    // The bottom container's height while it holds the card.
    static constexpr int kCardHeight = 72;

    explicit TaskMapViewController(QObject* parent = nullptr);
    ~TaskMapViewController() override;

    void setOrderList(const QList<Order>& orderList) { orderList_ = orderList; }
    const QList<Order>& orderList() const { return orderList_; }

    // True when the order has a usable position: both coordinates present (an absent one reads 0), finite
    // and within range.
    static bool hasPosition(const Order& order);

    plat::MapView* mapView() const { return mapView_; }
    QWidget* bottomViewContainer() const { return bottomViewContainer_; }
    OrderView* oView() const { return oView_; }
    const std::optional<Order>& curOrder() const { return curOrder_; }
    plat::LocationService* locationService() const { return locationService_; }
    // The worker's last reported position (none before the first).
    const plat::UserLocation& bLocation() const { return bLocation_; }

    // One pin per order with a position, in list order, each knowing its order's place in the list.
    void addAnimatedAnnotation();
    // Shows the card of curOrder() at the bottom (made on first use), or takes it away.
    void showOrderView(bool show);
    // The card's tap: the order detail of curOrder().
    void goToOrderDetail();
    // "列表": back to the hall.
    void rightBarItemAction();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    plat::AnnotationView* viewForAnnotation(plat::MapView* mapView,
                                            plat::PointAnnotation* annotation) override;
    void annotationViewForBubble(plat::MapView* mapView, plat::AnnotationView* view) override;
    void didUpdateUserHeading(const plat::UserLocation& location) override;
    void didUpdateUserLocation(const plat::UserLocation& location) override;
    void takeLocation(const plat::UserLocation& location);

    QList<Order> orderList_;
    std::optional<Order> curOrder_;
    plat::UserLocation bLocation_;
    QPointer<plat::MapView> mapView_;
    QPointer<QWidget> bottomViewContainer_;
    QPointer<OrderView> oView_;
    plat::LocationService* locationService_ = nullptr;
    int bottomHeight_ = 0;
};
