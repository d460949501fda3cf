// Tessaly tests — the map view: Web-Mercator pixels at zoom 18, zoom and pan, pins that exist only in view,
// the bubble, the worker's mark and following, the scale bar and tiles.
#include "platform/map/MapView.h"
#include "platform/map/AnnotationView.h"
#include "platform/map/BubbleView.h"
#include "platform/map/Mercator.h"
#include "platform/map/PointAnnotation.h"
#include "platform/map/TileSource.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

using plat::MapView;
using plat::PointAnnotation;
using testsupport::waitUntil;

namespace {

// Spherical Mercator as EPSG:3857 defines it, in metres, turned into pixels of a 256 * 2^z world: written
// apart from the map's own projection (which takes another form of the same formula).
QPointF epsg3857Pixel(double lat, double lng, double zoom) {
    constexpr double kRadius = 6378137.0;
    const double half = std::numbers::pi * kRadius; // 20037508.342789244 m
    const double mx = kRadius * lng * std::numbers::pi / 180.0;
    const double my = kRadius * std::log(std::tan(std::numbers::pi / 4 + lat * std::numbers::pi / 360.0));
    const double world = 256.0 * std::pow(2.0, zoom);
    return {(mx + half) / (2 * half) * world, (half - my) / (2 * half) * world};
}

TEST(Mercator, PixelsAtZoom18MatchWebMercator) {
    struct Case {
        const char* name;
        double lat, lng;
        double x, y; // world pixels at zoom 18; NaN: from the EPSG:3857 formula above
    } cases[] = {
        {"null island is the world's middle", 0, 0, 33554432, 33554432},
        {"the west edge", 0, -180, 0, 33554432},
        {"three quarters east", 0, 90, 50331648, 33554432},
        {"the top edge of the square world", 85.0511287798066, 0, 33554432, 0},
        // Row 1 of zoom 2 starts at 66.51326044311186 N: a quarter of the world down.
        {"a quarter down", 66.51326044311186, 0, 33554432, 16777216},
        {"Nanjing, Xinjiekou", 32.0417, 118.7784, NAN, NAN},
        {"Suzhou, south", 31.2490, 120.6150, NAN, NAN},
        {"Sydney", -33.8688, 151.2093, NAN, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF expected = std::isnan(c.x) ? epsg3857Pixel(c.lat, c.lng, 18) : QPointF(c.x, c.y);
        const QPointF got = plat::mercator::project(QGeoCoordinate(c.lat, c.lng), 18);
        EXPECT_NEAR(got.x(), expected.x(), 0.01);
        EXPECT_NEAR(got.y(), expected.y(), 0.01);
        const QGeoCoordinate back = plat::mercator::unproject(got, 18);
        EXPECT_NEAR(back.latitude(), c.lat, 1e-9);
        EXPECT_NEAR(back.longitude(), c.lng == 180 ? -180 : c.lng, 1e-9);
    }
    // A Nanjing tile number at zoom 18, as tile servers count: 256 pixels a tile.
    const QPointF nanjing = plat::mercator::project(QGeoCoordinate(32.0417, 118.7784), 18);
    EXPECT_EQ(int(nanjing.x() / 256), int(epsg3857Pixel(32.0417, 118.7784, 18).x() / 256));
    // Ground resolution at the equator and zoom 18: 0.597 m a pixel.
    EXPECT_NEAR(plat::mercator::metresPerPixel(0, 18), 0.5971642834779395, 1e-9);
}

class Recorder : public plat::MapViewDelegate {
public:
    plat::AnnotationView* viewForAnnotation(MapView*, PointAnnotation* annotation) override {
        ++made;
        auto* view = new plat::AnnotationView(annotation, "pin");
        view->resize(20, 20);
        view->setObjectName("pin");
        view->setProperty("title", annotation->title());
        return view;
    }
    void annotationViewForBubble(MapView*, plat::AnnotationView* view) override { bubbleTaps.append(view); }
    int made = 0;
    QList<plat::AnnotationView*> bubbleTaps;
};

const QGeoCoordinate kXuanwu(32.0603, 118.7969);

class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        map = std::make_unique<MapView>();
        map->resize(375, 600);
        map->setDelegate(&delegate);
        map->setZoomLevel(18);
        map->setCenterCoordinate(kXuanwu);
        map->show();
    }
    void TearDown() override {
        if (map)
            map->setDelegate(nullptr);
    }
    // The pins whose point lies within the view grown by the live margin, counted from their coordinates.
    int pinsInView() const {
        const QRectF area = QRectF(map->rect())
                                .adjusted(-MapView::kLiveMargin, -MapView::kLiveMargin, MapView::kLiveMargin,
                                          MapView::kLiveMargin);
        int n = 0;
        for (PointAnnotation* a : map->annotations())
            if (a->coordinate().isValid() && area.contains(map->pointForCoordinate(a->coordinate())))
                ++n;
        return n;
    }

    Recorder delegate;
    std::unique_ptr<MapView> map;
};

TEST_F(MapViewTest, PanAndZoomMoveThePixelsAsTheProjectionSays) {
    EXPECT_DOUBLE_EQ(map->zoomLevel(), 18);
    const QPointF middle(375 / 2.0, 300);
    EXPECT_NEAR(map->pointForCoordinate(kXuanwu).x(), middle.x(), 1e-6);
    EXPECT_NEAR(map->pointForCoordinate(kXuanwu).y(), middle.y(), 1e-6);
    // A place 100 px east and 50 px south at zoom 18, by the reference formula.
    const QPointF ref = epsg3857Pixel(kXuanwu.latitude(), kXuanwu.longitude(), 18);
    const QGeoCoordinate there = map->coordinateForPoint(middle + QPointF(100, 50));
    const QPointF refThere = epsg3857Pixel(there.latitude(), there.longitude(), 18);
    EXPECT_NEAR(refThere.x() - ref.x(), 100, 0.01);
    EXPECT_NEAR(refThere.y() - ref.y(), 50, 0.01);

    // Dragging the content 30 px right and 20 px down shows what lies west and north.
    map->panBy(QPointF(30, 20));
    EXPECT_NEAR(map->pointForCoordinate(kXuanwu).x(), middle.x() + 30, 1e-6);
    EXPECT_NEAR(map->pointForCoordinate(kXuanwu).y(), middle.y() + 20, 1e-6);

    // One level out halves every distance from the anchor, and the anchor's place stays put.
    const QPointF anchor(50, 80);
    const QGeoCoordinate underAnchor = map->coordinateForPoint(anchor);
    const QPointF before = map->pointForCoordinate(kXuanwu);
    map->zoomAt(17, anchor);
    EXPECT_DOUBLE_EQ(map->zoomLevel(), 17);
    EXPECT_NEAR(map->pointForCoordinate(underAnchor).x(), anchor.x(), 1e-6);
    EXPECT_NEAR(map->pointForCoordinate(underAnchor).y(), anchor.y(), 1e-6);
    const QPointF after = map->pointForCoordinate(kXuanwu);
    EXPECT_NEAR(after.x() - anchor.x(), (before.x() - anchor.x()) / 2, 1e-6);
    EXPECT_NEAR(after.y() - anchor.y(), (before.y() - anchor.y()) / 2, 1e-6);

    // Zoom levels stay within the map's range.
    map->setZoomLevel(40);
    EXPECT_DOUBLE_EQ(map->zoomLevel(), MapView::kMaxZoom);
    map->setZoomLevel(-2);
    EXPECT_DOUBLE_EQ(map->zoomLevel(), MapView::kMinZoom);
}

TEST_F(MapViewTest, WheelAndDragAsTheWorkerDoesThem) {
    const QPointF at(100, 120);
    const QGeoCoordinate underPointer = map->coordinateForPoint(at);
    QWheelEvent wheel(at, map->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(map.get(), &wheel);
    EXPECT_DOUBLE_EQ(map->zoomLevel(), 17);
    EXPECT_NEAR(map->pointForCoordinate(underPointer).x(), at.x(), 1e-6);
    EXPECT_NEAR(map->pointForCoordinate(underPointer).y(), at.y(), 1e-6);

    const QPointF before = map->pointForCoordinate(kXuanwu);
    QTest::mousePress(map.get(), Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(map.get(), QPoint(230, 190));
    QTest::mouseMove(map.get(), QPoint(260, 180));
    QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(260, 180));
    const QPointF moved = map->pointForCoordinate(kXuanwu) - before;
    EXPECT_NEAR(moved.x(), 60, 1e-6);
    EXPECT_NEAR(moved.y(), -20, 1e-6);
}

TEST_F(MapViewTest, OnlyPinsInViewHaveWidgetsWhileTwoThousandPinsPanAndZoom) {
    // 2,000 pins over a box of about 9 x 7 km around the middle, plus one without a coordinate.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> dLat(-0.03, 0.03), dLng(-0.045, 0.045);
    QList<PointAnnotation*> pins;
    for (int i = 0; i < 2000; ++i)
        pins.append(new PointAnnotation(
            QGeoCoordinate(kXuanwu.latitude() + dLat(random), kXuanwu.longitude() + dLng(random)),
            QString::number(i)));
    pins.append(new PointAnnotation(QGeoCoordinate(), "nowhere"));
    map->addAnnotations(pins);
    EXPECT_EQ(map->annotations().size(), 2001);

    const auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(map->liveAnnotationViewCount(), pinsInView());
        const QRect area = map->rect().adjusted(-MapView::kLiveMargin - 20, -MapView::kLiveMargin - 20,
                                                MapView::kLiveMargin + 20, MapView::kLiveMargin + 20);
        for (plat::AnnotationView* v : map->liveAnnotationViews()) {
            EXPECT_TRUE(area.intersects(v->geometry()));
            EXPECT_EQ(v->parentWidget(), map.get());
        }
        EXPECT_LT(map->liveAnnotationViewCount(), 60);
        // Any other widget shown stands by outside the map, where nobody sees or taps it, and the widgets
        // kept are bounded.
        const QList<plat::AnnotationView*> live = map->liveAnnotationViews();
        for (plat::AnnotationView* v : map->findChildren<plat::AnnotationView*>())
            if (v->isVisible() && !live.contains(v)) {
                EXPECT_FALSE(map->rect().intersects(v->geometry()));
            }
        EXPECT_LE(map->parkedAnnotationViewCount(), MapView::kParkedViews);
    };
    check("opened");
    for (int step = 0; step < 20; ++step)
        map->panBy(QPointF(37, -23));
    check("panned");
    map->zoomAt(16, QPointF(10, 10));
    check("zoomed out");
    map->setZoomLevel(18.5);
    check("zoomed in");
    // A pin that comes back shows its own widget again; the delegate is asked only for pins new in view.
    // Zoomed in by a level, the pins pushed out of view keep their widgets shown outside the map.
    map->zoomAt(17, QPointF(100, 100));
    const int madeOut = delegate.made;
    QList<QPointer<plat::AnnotationView>> liveOut;
    for (plat::AnnotationView* v : map->liveAnnotationViews())
        liveOut.append(v);
    map->zoomAt(18, QPointF(100, 100));
    check("zoomed in by a level");
    int standingBy = 0;
    for (const QPointer<plat::AnnotationView>& v : liveOut) {
        ASSERT_FALSE(v.isNull());
        EXPECT_TRUE(v->isVisible());
        standingBy += !map->liveAnnotationViews().contains(v.data());
    }
    EXPECT_GT(standingBy, 0);
    map->zoomAt(17, QPointF(100, 100));
    EXPECT_EQ(delegate.made, madeOut);
    check("zoomed in and out again");
    // Far out every pin is in view: still one widget per pin in view, never one for the pin without a place.
    map->setZoomLevel(MapView::kMinZoom);
    EXPECT_EQ(map->liveAnnotationViewCount(), 2000);
    map->setZoomLevel(18);
    map->setCenterCoordinate(QGeoCoordinate(0, 0));
    testsupport::spin(0);
    EXPECT_EQ(map->liveAnnotationViewCount(), 0);
    // The widgets of pins gone from view are hidden, and only the latest few are kept.
    EXPECT_EQ(map->parkedAnnotationViewCount(), MapView::kParkedViews);
    const auto widgets = map->findChildren<plat::AnnotationView*>();
    EXPECT_EQ(widgets.size(), MapView::kParkedViews);
    for (plat::AnnotationView* v : widgets)
        EXPECT_FALSE(v->isVisible());
}

TEST_F(MapViewTest, ATapShowsTheBubbleWithTheTitleAndTheBubbleTapReachesTheDelegate) {
    auto* near = new PointAnnotation(kXuanwu.atDistanceAndAzimuth(40, 90), "三人沙发");
    auto* twin = new PointAnnotation(kXuanwu.atDistanceAndAzimuth(40, 90), "双人床");
    map->addAnnotations({near, twin});
    plat::AnnotationView* nearView = map->viewForAnnotation(near);
    plat::AnnotationView* twinView = map->viewForAnnotation(twin);
    ASSERT_NE(nearView, nullptr);
    ASSERT_NE(twinView, nullptr);
    plat::BubbleView* bubble = map->bubble();
    EXPECT_EQ(bubble->objectName(), "bubble");
    EXPECT_FALSE(bubble->isVisible());

    // Two pins on one spot: each tap selects the pin tapped, not the one drawn on top.
    for (auto [view, annotation, title] :
         {std::tuple{nearView, near, "三人沙发"}, {twinView, twin, "双人床"}}) {
        SCOPED_TRACE(title);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
        EXPECT_EQ(map->selectedAnnotation(), annotation);
        ASSERT_TRUE(bubble->isVisible());
        EXPECT_EQ(bubble->title(), title);
        EXPECT_EQ(bubble->geometry().bottom() + 1, view->geometry().top());
        QTest::mouseClick(bubble, Qt::LeftButton, {}, bubble->rect().center());
        ASSERT_FALSE(delegate.bubbleTaps.isEmpty());
        EXPECT_EQ(delegate.bubbleTaps.last(), view);
    }
    EXPECT_EQ(delegate.bubbleTaps.size(), 2);

    // A drag that starts on a pin pans and selects nothing new; a tap on the bare map hides the bubble.
    map->selectAnnotation(nullptr);
    QTest::mousePress(nearView, Qt::LeftButton, {}, nearView->rect().center());
    QTest::mouseMove(nearView, nearView->rect().center() + QPoint(40, 0));
    QTest::mouseRelease(nearView, Qt::LeftButton, {}, nearView->rect().center() + QPoint(40, 0));
    EXPECT_EQ(map->selectedAnnotation(), nullptr);
    EXPECT_NEAR(map->pointForCoordinate(kXuanwu).x(), 375 / 2.0 + 40, 1e-6);
    map->selectAnnotation(near);
    EXPECT_TRUE(bubble->isVisible());
    QTest::mouseClick(map.get(), Qt::LeftButton, {}, QPoint(20, 500));
    EXPECT_EQ(map->selectedAnnotation(), nullptr);
    EXPECT_FALSE(bubble->isVisible());
}

TEST_F(MapViewTest, TheWorkersMarkIsFollowedUntilTheWorkerDragsTheMap) {
    map->setShowsUserLocation(true);
    map->setUserTrackingMode(plat::UserTrackingMode::Follow);
    plat::UserLocation location;
    location.updating = true;
    location.location = QGeoPositionInfo(kXuanwu.atDistanceAndAzimuth(500, 45), QDateTime::currentDateTime());
    map->updateLocationData(location);
    EXPECT_NEAR(map->centerCoordinate().distanceTo(location.coordinate()), 0, 0.01);

    QTest::mousePress(map.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(map.get(), QPoint(150, 100));
    QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_EQ(map->userTrackingMode(), plat::UserTrackingMode::None);
    const QGeoCoordinate centre = map->centerCoordinate();
    location.location = QGeoPositionInfo(kXuanwu, QDateTime::currentDateTime());
    map->updateLocationData(location);
    EXPECT_NEAR(map->centerCoordinate().distanceTo(centre), 0, 0.01);
    EXPECT_EQ(map->userLocation().coordinate(), kXuanwu);
}

TEST_F(MapViewTest, ShowAnnotationsCentresOnThePinNearestTheMiddleOfThemAll) {
    const QList<QGeoCoordinate> places = {kXuanwu.atDistanceAndAzimuth(3000, 0),
                                          kXuanwu.atDistanceAndAzimuth(200, 100),
                                          kXuanwu.atDistanceAndAzimuth(3000, 180)};
    QList<PointAnnotation*> pins;
    for (const QGeoCoordinate& c : places)
        pins.append(new PointAnnotation(c, "pin"));
    map->addAnnotations(pins);
    map->showAnnotations(pins);
    EXPECT_NEAR(map->centerCoordinate().distanceTo(places.at(1)), 0, 0.01);
    EXPECT_NE(map->viewForAnnotation(pins.at(1)), nullptr);
    EXPECT_DOUBLE_EQ(map->zoomLevel(), 18);
}

TEST_F(MapViewTest, TheScaleBarNamesARoundLengthOfAtMostAHundredPixels) {
    struct Case {
        double lat, zoom;
        const char* text;
    } cases[] = {{0, 18, "50 米"}, {0, 10, "10 公里"}, {60, 18, "20 米"}, {32, 3, "1000 公里"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        map->setCenterCoordinate(QGeoCoordinate(c.lat, 10));
        map->setZoomLevel(c.zoom);
        const auto [length, text] = map->scaleBar();
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_LE(length, 100);
        EXPECT_GT(length, 35);
    }
}

TEST(MapTiles, WithoutAnAddressNothingIsFetched) {
    MapView map;
    EXPECT_EQ(map.tileSource(), nullptr);
    EXPECT_EQ(map.tileUrlTemplate(), "");
    map.setTileUrlTemplate("file:///etc/{z}/{x}/{y}");
    EXPECT_EQ(map.tileSource(), nullptr);
    map.setTileUrlTemplate("http://127.0.0.1/tiles/{z}/{y}.png");
    EXPECT_EQ(map.tileSource(), nullptr);
}

TEST(MapTiles, TheTilesInViewAreFetchedOnceFromTheTemplate) {
    testsupport::ScriptedServer server("/tiles/");
    QImage tileImage(256, 256, QImage::Format_RGB32);
    tileImage.fill(QColor(200, 220, 240));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tileImage.save(&buffer, "PNG");
    server.setFallback(testsupport::ScriptedAnswer::text(png, "image/png"));

    MapView map;
    map.resize(300, 300);
    map.setZoomLevel(18);
    map.setCenterCoordinate(kXuanwu);
    map.setTileUrlTemplate(server.baseUrl() + "{z}/{x}/{y}.png");
    ASSERT_NE(map.tileSource(), nullptr);
    map.show();
    map.repaint();
    // The tiles that cover the view, counted from the reference formula.
    const QPointF centre = epsg3857Pixel(kXuanwu.latitude(), kXuanwu.longitude(), 18);
    QSet<QString> expected;
    for (int x = int((centre.x() - 150) / 256); x <= int((centre.x() + 150) / 256); ++x)
        for (int y = int((centre.y() - 150) / 256); y <= int((centre.y() + 150) / 256); ++y)
            expected.insert(QString("18/%1/%2.png").arg(x).arg(y));
    ASSERT_TRUE(server.waitForRequests(int(expected.size()), testsupport::machineTime(10000)));
    ASSERT_TRUE(
        waitUntil([&] { return map.tileSource()->pendingCount() == 0; }, testsupport::machineTime(10000)));
    QSet<QString> asked;
    for (const auto& r : server.requests())
        asked.insert(r.route);
    EXPECT_EQ(asked, expected);
    // Painted again, the tiles come from memory.
    map.repaint();
    testsupport::spin(50);
    EXPECT_EQ(server.requestCount(), int(expected.size()));
    EXPECT_EQ(map.grab().toImage().pixelColor(150, 40), QColor(200, 220, 240));
}

} // namespace
