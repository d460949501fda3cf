// Tessaly worker client — the order map: the orders the hall has loaded as pins around the worker's own
// position; a pin's bubble opens the order's card, the card the order detail.
#include "orders/TaskMapViewController.h"

#include "core/util/QXHelper.h"
#include "core/util/ViewCategories.h"
#include "orders/OrderView.h"
#include "orders/QXAnnotationView.h"
#include "orders/QXPointAnnotation.h"
#include "orders/TaskDetailViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/Images.h"

#include <QVBoxLayout>
#include <cmath>

TaskMapViewController::TaskMapViewController(QObject* parent) : SuperViewController(parent) {}

// The map and the location service stop holding this controller as their delegate before it goes
// away.
TaskMapViewController::~TaskMapViewController() {
    if (mapView_)
        mapView_->setDelegate(nullptr);
    if (locationService_)
        locationService_->setDelegate(nullptr);
}

// Both coordinates must be finite, non-zero and within ±90 and ±180; a record whose latitude or
// longitude is exactly 0 therefore gets no pin.
bool TaskMapViewController::hasPosition(const Order& order) {
    const double lat = order.addressLat, lng = order.addressLng;
    return std::isfinite(lat) && std::isfinite(lng) && lat != 0 && lng != 0 && std::fabs(lat) <= 90 &&
           std::fabs(lng) <= 180;
}

void TaskMapViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("订单"));
    auto* listItem = BarButtonItemCategory::barButtonItemWithLeftTitle(
        QStringLiteral("列表"), QStringLiteral("list"), [this] { rightBarItemAction(); });
    listItem->customView()->setObjectName(QStringLiteral("listButton"));
    navigationItem()->setRightBarButtonItem(listItem);

    mapView_ = new plat::MapView(view());
    mapView_->setObjectName(QStringLiteral("mapView"));
    bottomViewContainer_ = new QWidget(view());
    bottomViewContainer_->setObjectName(QStringLiteral("bottomViewContainer"));
    auto* layout = new QVBoxLayout(bottomViewContainer_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The delegate is set before the pins are added, so the map asks viewForAnnotation for their
    // views.
    mapView_->setDelegate(this);
    mapView_->setZoomLevel(kZoomLevel);
    addAnimatedAnnotation();
    locationService_ = new plat::LocationService(this);
    locationService_->setDelegate(this);
    locationService_->startUserLocationService();
    mapView_->setShowsUserLocation(false);
    mapView_->setUserTrackingMode(plat::UserTrackingMode::Follow);
    mapView_->setShowsUserLocation(true);
    // With no card, bottomHeight_ is 0 and the map fills the whole view.
    showOrderView(false);
    mapView_->show();
    bottomViewContainer_->show();
}

void TaskMapViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    if (mapView_)
        mapView_->viewWillAppear();
}

void TaskMapViewController::viewWillDisappear(bool animated) {
    SuperViewController::viewWillDisappear(animated);
    if (mapView_)
        mapView_->viewWillDisappear();
}

// The container gets bottomHeight_ at the bottom and the map the rest; both heights are clamped at
// 0.
void TaskMapViewController::viewDidLayoutSubviews() {
    if (!mapView_ || !bottomViewContainer_)
        return;
    const int w = view()->width(), h = view()->height();
    mapView_->setGeometry(0, 0, w, std::max(0, h - bottomHeight_));
    bottomViewContainer_->setGeometry(0, std::max(0, h - bottomHeight_), w, bottomHeight_);
}

// Each pin stores its index in orderList_, not its count among placed pins. A bubble therefore
// maps back to the right order even after skipped orders.
void TaskMapViewController::addAnimatedAnnotation() {
    QList<plat::PointAnnotation*> pins;
    for (qsizetype i = 0; i < orderList_.size(); ++i) {
        const Order& order = orderList_.at(i);
        // An order without a position has no place on the map (rather than a pin off the coast of Africa).
        if (!hasPosition(order))
            continue;
        auto* pin = new QXPointAnnotation(QGeoCoordinate(order.addressLat, order.addressLng), order.title);
        pin->setIndex(i);
        pins.append(pin);
    }
    mapView_->addAnnotations(pins);
    // Until the worker's position arrives, open where there are pins to see.
    mapView_->showAnnotations(pins);
}

// Only pins built from orders get the animated view with its index copied over; any other
// annotation gets null.
plat::AnnotationView* TaskMapViewController::viewForAnnotation(plat::MapView*,
                                                               plat::PointAnnotation* annotation) {
    auto* pin = dynamic_cast<QXPointAnnotation*>(annotation);
    if (!pin)
        return nullptr;
    auto* view = new QXAnnotationView(annotation, QStringLiteral("AnimatedAnnotation"));
    view->setIndex(pin->index());
    view->setAnnotationImages({plat::imageNamed(QStringLiteral("map_r"))});
    return view;
}

// The index is range-checked against orderList_ before the order is copied into curOrder_.
void TaskMapViewController::annotationViewForBubble(plat::MapView*, plat::AnnotationView* view) {
    auto* pin = qobject_cast<QXAnnotationView*>(view);
    if (!pin || pin->index() < 0 || pin->index() >= orderList_.size())
        return;
    curOrder_ = orderList_.at(pin->index());
    showOrderView(true);
}

// Hiding deletes the card, so the next bubble builds a new one and connects its tap again. While
// the card is shown, later bubbles only refill its order and position.
void TaskMapViewController::showOrderView(bool show) {
    if (!show) {
        if (oView_)
            delete oView_;
        bottomHeight_ = 0;
        viewDidLayoutSubviews();
        return;
    }
    bottomHeight_ = kCardHeight;
    if (!oView_) {
        oView_ = qobject_cast<OrderView*>(QXHelper::getCustomerView(QStringLiteral("OrderView"), nullptr));
        if (!oView_)
            return;
        bottomViewContainer_->layout()->addWidget(oView_);
        oView_->show();
        connect(oView_, &OrderView::tapped, this, &TaskMapViewController::goToOrderDetail);
    }
    if (curOrder_)
        oView_->setOrder(*curOrder_);
    // Without a position yet, the card gets none; takeLocation supplies it when one arrives.
    oView_->setCLocation(bLocation_.hasLocation() ? std::optional(bLocation_.coordinate()) : std::nullopt);
    viewDidLayoutSubviews();
}

// Opens with the provisional state; the detail screen takes the real state from the order it
// loads.
void TaskMapViewController::goToOrderDetail() {
    if (!curOrder_)
        return;
    auto* detail = new TaskDetailViewController;
    detail->setOrderId(curOrder_->idStr);
    detail->setOState(Order::kStateProvisional);
    detail->setHidesBottomBarWhenPushed(true);
    if (auto* nav = navigationController())
        nav->pushViewController(detail, true);
}

// The list button pops this screen, returning to the one below it.
void TaskMapViewController::rightBarItemAction() {
    if (auto* nav = navigationController())
        nav->popViewController(true);
}

// Heading and position updates both store the newest location through takeLocation.
void TaskMapViewController::didUpdateUserHeading(const plat::UserLocation& location) {
    takeLocation(location);
}

void TaskMapViewController::didUpdateUserLocation(const plat::UserLocation& location) {
    takeLocation(location);
}

void TaskMapViewController::takeLocation(const plat::UserLocation& location) {
    bLocation_ = location;
    if (mapView_)
        mapView_->updateLocationData(location);
    // A card shown before the first position said so; it gets its distance now. Later positions leave the
    // card as it is until the next bubble.
    if (oView_ && !oView_->cLocation() && location.hasLocation())
        oView_->setCLocation(location.coordinate());
}
