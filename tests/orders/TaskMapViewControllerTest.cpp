// Tessaly tests — the order map: pins from the hall's orders, bubble -> card -> detail, the hall reloading
// underneath, the card's distance with and without the worker's position, and the card's texts.
#include "orders/TaskMapViewController.h"

#include "core/model/QXUser.h"
#include "core/util/QXHelper.h"
#include "orders/HomeTaskViewController.h"
#include "orders/OrderView.h"
#include "orders/QXAnnotationView.h"
#include "orders/QXPointAnnotation.h"
#include "orders/TaskDetailViewController.h"
#include "platform/foundation/Geometry.h"
#include "platform/map/BubbleView.h"
#include "platform/map/FixedPositionSource.h"
#include "platform/map/PointAnnotation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/widgets/ImageView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// Every order the fixture builds is placed relative to this coordinate, so pin and card distances
// in the tests below can be worked out by hand.
const QGeoCoordinate kCentre(32.0603, 118.7969);

// An order `metres` east of kCentre (all within one screen at zoom 18 for up to ~80 m).
QJsonObject orderJson(int id, double metres, const QString& title = {}) {
    // An azimuth of 90 degrees points east. An order built with 40 metres therefore sits 40 m east
    // of kCentre, and one built with 0 sits on it.
    const QGeoCoordinate at = kCentre.atDistanceAndAzimuth(metres, 90);
    // Built with no title, an order is named "订单" followed by its id. Later assertions such as
    // "订单13" and "订单23" depend on that default.
    return {{"ID", QString::number(id)},
            {"TITLE", title.isEmpty() ? QString("订单%1").arg(id) : title},
            {"STATE", 6},
            {"ORDER_TYPE", 0},
            {"WAGES", "317.25"},
            {"COUNTY_NAME", "玄武区"},
            {"ADDRESS_LNG", at.longitude()},
            {"ADDRESS_LAT", at.latitude()},
            {"CREATE_TIME", QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")},
            {"VALIDITY_PERIOD", "48"}};
}

// Wraps orders in the page shape that "home/toOrders" answers with: code 0, RESULT 0, and the
// orders under ORDER_LIST in the given order.
QJsonObject pageJson(const QList<QJsonObject>& orders) {
    QJsonArray list;
    for (const QJsonObject& o : orders)
        list.append(o);
    return {{"code", 0}, {"RESULT", 0}, {"ORDER_LIST", list}};
}

// Only visible pins count. A pin scrolled off screen, or one whose view is hidden, is not found,
// and the caller gets nullptr.
QXAnnotationView* pinFor(TaskMapViewController* map, qsizetype index) {
    for (auto* pin : map->mapView()->findChildren<QXAnnotationView*>("QXAnnotationView"))
        if (pin->isVisible() && pin->property("index").toLongLong() == index)
            return pin;
    return nullptr;
}

// Clicks the middle of the widget's own rect.
void tap(QWidget* widget) {
    // If the widget is null, this records a fatal failure and returns from tap without clicking.
    // The calling test itself keeps running.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Each test gets a fresh scripted server, a signed-in user and a position source that starts out
// empty. Hall, nav and tabs are set only by openFromHall.
class OrderMap : public ::testing::Test {
protected:
    void SetUp() override {
        // County and order-detail requests get canned answers, so screens that load them do not
        // wait on a real server.
        server.useAsApiBase();
        server.answerJson("common/getCounties", {{"code", 0}, {"COUNTY_LIST", QJsonArray{}}});
        server.answerJson("center/orderDetails", {{"code", 0}, {"RESULT", 1}});
        // The shared user is reset before uid and CITY_ID are set, so values left by an earlier
        // test cannot leak in.
        QXUser::resetSharedUser();
        QXUser::sharedUser().uid = "7";
        QXUser::sharedUser().CITY_ID = "320100";
        // The worker's position comes from this source; it has none until a test gives it one.
        plat::LocationService::setSourceFactoryForTesting([this](QObject* parent) {
            // The source is created with an invalid coordinate, which means no position, and it
            // belongs to the location service's parent. Because `source` is a QPointer, it reads
            // null again once that parent deletes it.
            source = new plat::FixedPositionSource(QGeoCoordinate(), parent);
            return source.data();
        });
    }
    // Clears the window, the source factory and the user, so the next test starts from nothing.
    void TearDown() override {
        plat::Application::resetKeyWindow();
        plat::LocationService::setSourceFactoryForTesting({});
        QXUser::resetSharedUser();
    }

    // The hall in its tab, loaded with `orders`, then "地图" tapped.
    TaskMapViewController* openFromHall(const QList<QJsonObject>& orders) {
        // Must be answered before the hall is built, because the hall asks for its first page as
        // soon as it is shown.
        server.answerJson("home/toOrders", pageJson(orders));
        hall = new HomeTaskViewController;
        nav = new plat::NavigationController(hall);
        tabs = new plat::TabBarController;
        tabs->setViewControllers({nav});
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        // Returns nullptr if the hall never reaches the expected order count. An empty list
        // succeeds at once, because 0 equals 0.
        if (!waitUntil([&] { return hall->taskList().size() == orders.size(); }))
            return nullptr;
        QWidget* button = window->findChild<QWidget*>("mapButton");
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // Returns null both when nothing was pushed and when the top controller is not the order
        // map.
        return qobject_cast<TaskMapViewController*>(nav->topViewController());
    }

    // A bubble tapped on the pin of `index`, then its bubble: the card shows.
    OrderView* openCard(TaskMapViewController* map, qsizetype index) {
        // A pin tap shows the bubble, and a bubble tap shows the card. Any step that fails makes
        // the helper return nullptr rather than assert.
        QXAnnotationView* pin = pinFor(map, index);
        if (!pin)
            return nullptr;
        QTest::mouseClick(pin, Qt::LeftButton, {}, pin->rect().center());
        auto* bubble = map->mapView()->findChild<plat::BubbleView*>("bubble");
        if (!bubble || !bubble->isVisible())
            return nullptr;
        QTest::mouseClick(bubble, Qt::LeftButton, {}, bubble->rect().center());
        // The card is looked up under the map's own view, not under the map view, and is returned
        // only while it is visible.
        auto* card = map->view()->findChild<OrderView*>("OrderView");
        return card && card->isVisible() ? card : nullptr;
    }

    ScriptedServer server;
    // Tests wait on this becoming non-null and running before they give it positions.
    QPointer<plat::FixedPositionSource> source;
    HomeTaskViewController* hall = nullptr;
    plat::NavigationController* nav = nullptr;
    plat::TabBarController* tabs = nullptr;
};

// Pins are keyed by each order's index in the list, not by its id. The table therefore lines up
// row i with pin i.
TEST_F(OrderMap, PinsAreMadeForOrdersWithAPositionOnly) {
    struct Row {
        const char* name;
        double lat, lng;
        bool pinned;
    } rows[] = {
        {"a place in Nanjing", 32.0603, 118.7969, true},
        {"no position sent (both read 0)", 0, 0, false},
        {"a latitude without longitude", 32.0603, 0, false},
        {"a longitude without latitude", 0, 118.7969, false},
        {"a latitude beyond the pole", 95, 118.7969, false},
        {"not a number", NAN, 118.7969, false},
        {"a second order at the very same place", 32.0603, 118.7969, true},
        {"southern and western", -33.8688, -70.6693, true},
    };
    QList<Order> list;
    for (const Row& row : rows) {
        Order o;
        // Ids start at 100 and grow by one per row, so no two orders share an id, even the two at
        // the same place.
        o.idStr = QString::number(list.size() + 100);
        o.title = row.name;
        o.addressLat = row.lat;
        o.addressLng = row.lng;
        list.append(o);
    }
    auto* map = new TaskMapViewController;
    // The list is set before the map is shown, so the pins come from this list alone and the hall
    // plays no part.
    map->setOrderList(list);
    auto* stack = new plat::NavigationController(map);
    plat::Application::keyWindow()->setRootViewController(stack);
    plat::Application::keyWindow()->makeKeyAndVisible();

    QHash<qsizetype, plat::PointAnnotation*> pins;
    for (plat::PointAnnotation* a : map->mapView()->annotations()) {
        auto* pin = dynamic_cast<QXPointAnnotation*>(a);
        ASSERT_NE(pin, nullptr);
        pins.insert(pin->index(), pin);
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // The zero cases show that a zero in either coordinate counts as having no position, even
        // though 0 is a valid latitude or longitude.
        EXPECT_EQ(pins.contains(i), rows[i].pinned);
        EXPECT_EQ(TaskMapViewController::hasPosition(list.at(i)), rows[i].pinned);
        if (!pins.contains(i))
            continue;
        EXPECT_EQ(pins[i]->title(), rows[i].name);
        EXPECT_EQ(pins[i]->coordinate(), QGeoCoordinate(rows[i].lat, rows[i].lng));
    }
    // The screen: "订单", "列表", zoom level 18, the worker's mark on and followed.
    EXPECT_EQ(map->title(), "订单");
    EXPECT_DOUBLE_EQ(map->mapView()->zoomLevel(), 18);
    EXPECT_TRUE(map->mapView()->showsUserLocation());
    EXPECT_EQ(map->mapView()->userTrackingMode(), plat::UserTrackingMode::Follow);
    // No card has been opened yet, so the bottom container has zero height and oView is null.
    EXPECT_EQ(map->bottomViewContainer()->height(), 0);
    EXPECT_EQ(map->oView(), nullptr);
    // With no position yet the map opens on a pin, so there is something to tap.
    EXPECT_GE(map->mapView()->liveAnnotationViewCount(), 1);
}

// With no orders, the hall's wait succeeds at once and the map still opens.
TEST_F(OrderMap, AnEmptyListShowsAMapWithoutPins) {
    TaskMapViewController* map = openFromHall({});
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->mapView()->annotations().isEmpty());
    EXPECT_EQ(map->mapView()->liveAnnotationViewCount(), 0);
    // A tap on bare map, away from any pin, must not create a card.
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(map->oView(), nullptr);
    EXPECT_EQ(map->title(), "订单");
}

// The orders sit at 0, +40 and -40 metres, so index 1 is order 12, "三人沙发", and index 2 is order
// 13.
TEST_F(OrderMap, ABubbleOpensTheCardAndTheCardTheOrdersDetail) {
    TaskMapViewController* map =
        openFromHall({orderJson(11, 0), orderJson(12, 40, "三人沙发"), orderJson(13, -40)});
    ASSERT_NE(map, nullptr);
    // Opening the map from the hall hides the tab bar.
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_EQ(map->orderList().size(), 3);
    // Waits until the map has started its position source, which builds the source through the
    // fixture's factory.
    ASSERT_TRUE(waitUntil([&] { return source && source->isRunning(); }));

    QXAnnotationView* pin = pinFor(map, 1);
    ASSERT_NE(pin, nullptr);
    // A pin shows one image at 32×32.
    EXPECT_EQ(pin->annotationImages().size(), 1);
    EXPECT_EQ(pin->size(), QSize(32, 32));
    tap(pin);
    auto* bubble = map->mapView()->findChild<plat::BubbleView*>("bubble");
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->title(), "三人沙发");

    tap(bubble);
    auto* card = map->view()->findChild<OrderView*>("OrderView");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    // Opening the card grows the bottom container to kCardHeight.
    EXPECT_EQ(map->bottomViewContainer()->height(), TaskMapViewController::kCardHeight);
    EXPECT_EQ(card->titleLabel()->text(), "三人沙发");
    EXPECT_EQ(map->curOrder()->idStr, "12");

    // Another bubble replaces the card's order in the same card.
    OrderView* again = openCard(map, 2);
    // Choosing a second order reuses the same OrderView and only swaps the order it shows.
    EXPECT_EQ(again, card);
    EXPECT_EQ(card->titleLabel()->text(), "订单13");
    // After the second order is set, the card's remaining-time countdown is running.
    EXPECT_TRUE(card->isCounting());

    // A tap on the card pushes the order detail, taking the id and state from the card's current
    // order, which is 13 here and no longer 12.
    tap(card);
    auto* detail = qobject_cast<TaskDetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->orderId(), "13");
    EXPECT_EQ(detail->oState(), Order::kStateProvisional);
    // The detail loads its data through "center/orderDetails", with the order id sent as the
    // orderId query value.
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/orderDetails"));
    EXPECT_EQ(server.lastRequest("center/orderDetails").queryValue("orderId"), "13");

    // Back from the detail, "列表" returns to the hall.
    nav->popViewController(false);
    ASSERT_EQ(nav->topViewController(), map);
    tap(map->view()->window()->findChild<QWidget*>("listButton"));
    EXPECT_EQ(nav->topViewController(), hall);
}

// The map keeps its own copy of the orders it was opened with, so reloading the hall does not
// change its pins or indexes.
TEST_F(OrderMap, AHallReloadUnderTheMapChangesNoPin) {
    TaskMapViewController* map = openFromHall({orderJson(21, 0), orderJson(22, 30), orderJson(23, 60)});
    ASSERT_NE(map, nullptr);
    // The hall's list changes under the map: other orders, fewer of them.
    server.answerJson("home/toOrders", pageJson({orderJson(91, 0)}));
    // Page 1 is reloaded, and the hall now holds only order 91.
    hall->requestData(1);
    ASSERT_TRUE(waitUntil([&] { return hall->taskList().size() == 1; }));
    // The map still holds the three orders it was opened with.
    EXPECT_EQ(map->orderList().size(), 3);

    // Index 2 still resolves to order 23, even though the hall no longer contains that order.
    OrderView* card = openCard(map, 2);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->titleLabel()->text(), "订单23");
    tap(card);
    auto* detail = qobject_cast<TaskDetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->orderId(), "23");
}

// The card shows "定位中" until the map has a position. Only the first position fills in an open
// card.
TEST_F(OrderMap, TheCardSaysTheDistanceIsNotKnownUntilTheFirstPosition) {
    TaskMapViewController* map = openFromHall({orderJson(31, 0), orderJson(32, 50)});
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(waitUntil([&] { return source && source->isRunning(); }));
    OrderView* card = openCard(map, 0);
    ASSERT_NE(card, nullptr);
    // The source is running but has no position yet.
    EXPECT_EQ(card->addressLabel()->text(), "距离你位置: 定位中");

    // 1,234 m west of the order: the first position fills the card in.
    source->setPosition(kCentre.atDistanceAndAzimuth(1234, 270));
    // Waits until the map has stored the first position.
    ASSERT_TRUE(waitUntil([&] { return map->bLocation().hasLocation(); }));
    // Order 31 sits on kCentre, 1234 m from the worker, and shows as 1.23 km followed by the
    // county name.
    EXPECT_EQ(card->addressLabel()->text(), "距离你位置: 1.23km玄武区");
    // The map follows the worker.
    EXPECT_NEAR(map->mapView()->centerCoordinate().distanceTo(source->position()), 0, 0.01);

    // Later positions leave the card as it is; the next bubble measures from the newest one.
    source->setPosition(kCentre.atDistanceAndAzimuth(2500, 270));
    // Waits until the map has stored the newer position, 2500 m west.
    ASSERT_TRUE(waitUntil([&] { return map->bLocation().coordinate() == source->position(); }));
    // The open card still shows 1.23 km from the first position.
    EXPECT_EQ(card->addressLabel()->text(), "距离你位置: 1.23km玄武区");
    // The map follows the worker 2.5 km away. Centring it back on the orders brings pin 1 on
    // screen, because pinFor only finds visible pins.
    map->mapView()->setCenterCoordinate(kCentre);
    openCard(map, 1);
    // Order 32 is 50 m east of kCentre and the worker is 2500 m west of it, so the distance is
    // 2550 m, shown as "2.55km".
    EXPECT_EQ(card->addressLabel()->text(), "距离你位置: 2.55km玄武区");
}

// The distance, pay and countdown texts are checked on the card alone, with no map behind it.
TEST(OrderViewTexts, DistancePayAndRemainingTime) {
    Order order;
    order.title = "1.8米双人床";
    // "317.245" shows as "317.25", so the price is rounded to two decimals.
    order.wages = "317.245";
    order.countyName = "秦淮区";
    order.addressLat = 32.0;
    order.addressLng = 118.8;
    order.createTime = "2026-01-01 08:00:00";
    order.validityPeriod = "72";
    const QGeoCoordinate place(32.0, 118.8);
    struct Case {
        const char* name;
        std::optional<QGeoCoordinate> worker;
        QString text;
    } cases[] = {
        {"no position yet", std::nullopt, "距离你位置: 定位中"},
        {"at the door", place, "距离你位置: 0.00km秦淮区"},
        {"1.234 km away", place.atDistanceAndAzimuth(1234, 10), "距离你位置: 1.23km秦淮区"},
        {"12.345 km away", place.atDistanceAndAzimuth(12345, 200), "距离你位置: 12.35km秦淮区"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The distance is shown in km with two decimals. For example, 12345 m reads 12.345 and is
        // shown as 12.35.
        EXPECT_EQ(OrderView::distanceText(order, c.worker), c.text);
    }

    const QDateTime created = QDateTime::fromString("2026-01-01 08:00:00", "yyyy-MM-dd HH:mm:ss");
    // 2 days, 3 hours, 4 minutes and 5 seconds, which is 183845 seconds.
    const qint64 left = ((2 * 24 + 3) * 60 + 4) * 60 + 5;
    // The clock is set to the creation time plus the 72-hour validity minus `left`, so exactly
    // `left` remains. That gives "02天03时04分05秒".
    QXHelper::setClockForTesting([=] { return created.addSecs(72 * 3600 - left); });
    auto* card = qobject_cast<OrderView*>(QXHelper::getCustomerView("OrderView"));
    ASSERT_NE(card, nullptr);
    // The card is sized to the height it has on the map before the order is set.
    card->resize(375, TaskMapViewController::kCardHeight);
    card->setOrder(order);
    EXPECT_EQ(card->titleLabel()->text(), "1.8米双人床");
    EXPECT_EQ(card->timeLabel()->text(), "剩余时间:02天03时04分05秒");
    EXPECT_EQ(card->priceLabel()->text(), "317.25元");
    const plat::AttributedString price = card->priceLabel()->attributedText();
    ASSERT_FALSE(price.runs.isEmpty());
    // In "317.25元", index 6 is the "元" character. The last run covers just that character.
    EXPECT_EQ(price.runs.last().start, 6);
    EXPECT_EQ(price.runs.last().length, 1);
    // The "元" character is drawn at size 10 and in a grey colour, not in the label's own font.
    EXPECT_EQ(price.fontAt(6, card->priceLabel()->font()).pointSizeF(), plat::systemFont(10).pointSizeF());
    EXPECT_EQ(price.colorAt(6, Qt::black).name(), plat::rgba(0.68, 0.67, 0.68).name());
    EXPECT_FALSE(card->imgView()->image().isNull()); // the placeholder, as the order has no picture
    // Clearing the position on the card brings back "定位中".
    card->setCLocation(std::nullopt);
    EXPECT_EQ(card->addressLabel()->text(), "距离你位置: 定位中");
    // The test clock is removed so it cannot carry into other tests.
    QXHelper::setClockForTesting({});
    delete card;
}

TEST(QXAnnotationViewTest, CyclesItsImagesHalfASecondEach) {
    plat::PointAnnotation annotation(QGeoCoordinate(32, 118), "x");
    QXAnnotationView view(&annotation, "AnimatedAnnotation");
    // The object name is fixed whatever reuse identifier is passed, which is what pinFor relies on
    // when it searches.
    EXPECT_EQ(view.objectName(), "QXAnnotationView");
    view.setIndex(4);
    EXPECT_EQ(view.property("index").toLongLong(), 4);
    EXPECT_EQ(view.reuseIdentifier(), "AnimatedAnnotation");

    QPixmap red(10, 10), blue(10, 10);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    // The pin draws the frame on show at its own size in its middle, and nothing around it.
    const auto pixel = [&view](int x, int y) { return view.grab().toImage().pixelColor(x, y); };
    // A 10×10 frame centred in the pin covers middle-5 to middle+4. The pixel at middle-6 is
    // outside it and must stay transparent.
    const int middle = QXAnnotationView::kSide / 2;
    view.setAnnotationImages({red});
    EXPECT_EQ(view.animationTimer(), nullptr); // one frame looks the same at every tick
    EXPECT_EQ(view.currentAnnotationImage().toImage(), red.toImage());
    EXPECT_EQ(pixel(middle, middle), QColor(Qt::red));
    EXPECT_EQ(pixel(middle - 6, middle - 6).alpha(), 0);

    view.setAnnotationImages({red, blue});
    ASSERT_NE(view.animationTimer(), nullptr);
    // The interval is in seconds, and the timer repeats so the frames keep cycling.
    EXPECT_DOUBLE_EQ(view.animationTimer()->interval(), 0.5);
    EXPECT_TRUE(view.animationTimer()->repeats());
    // Firing the timer by hand advances the frame without waiting the half second.
    view.animationTimer()->fire();
    EXPECT_EQ(view.currentImage(), 1);
    EXPECT_EQ(view.currentAnnotationImage().toImage(), blue.toImage());
    EXPECT_EQ(pixel(middle, middle), QColor(Qt::blue));
    view.animationTimer()->fire();
    // After the last frame, the index wraps back to 0.
    EXPECT_EQ(view.currentImage(), 0);
    // New images start the cycle over.
    view.setAnnotationImages({blue, red});
    // Setting new images resets the index to 0, even though the timer had already advanced.
    EXPECT_EQ(view.currentImage(), 0);
    EXPECT_EQ(view.currentAnnotationImage().toImage(), blue.toImage());
    EXPECT_EQ(pixel(middle, middle), QColor(Qt::blue));
}

} // namespace
