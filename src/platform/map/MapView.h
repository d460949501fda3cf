// Tessaly worker client — the map view: a Web-Mercator map with zoom levels, panning, pins with their
// bubbles, and the worker's own position.
#pragma once

#include "platform/map/UserLocation.h"

#include <QGeoCoordinate>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QGestureEvent;

namespace plat {

class AnnotationView;
class BubbleView;
class MapView;
class PointAnnotation;
class TileSource;

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // The view for a pin coming into view; null lets the map draw a plain pin.
    virtual AnnotationView* viewForAnnotation(MapView* mapView, PointAnnotation* annotation) {
        Q_UNUSED(mapView);
        Q_UNUSED(annotation);
        return nullptr;
    }
    // A tap on the bubble of the selected pin.
    virtual void annotationViewForBubble(MapView* mapView, AnnotationView* view) {
        Q_UNUSED(mapView);
        Q_UNUSED(view);
    }
};

enum class UserTrackingMode { None = 0, Follow = 1, FollowWithHeading = 2 };

// Zoom levels as map services count them: at level z the world is 256 * 2^z pixels wide (fractions
// allowed, between kMinZoom and kMaxZoom). Tiles come from the "map/tile_url" setting (an XYZ address
// template); without one the map is a plain background with a scale bar and fetches nothing.
//
// Pins are kept in a grid over the world, so finding those in view does not walk every pin; only pins in
// view (plus a margin) have a widget, made by the delegate when the pin comes into view; when it leaves,
// the widget is kept for a while (kParkedViews), then deleted. While its pin stays near (within three times
// the distance from the middle) the widget stays shown where it is, outside the map, which Qt neither paints
// nor lets anyone tap, so a pin that comes back costs a move, not a show; further away it is hidden. A drag
// pans (and ends following the worker), the wheel zooms by whole levels around the pointer, a pinch (touch or
// touchpad) zooms freely, a double click zooms in. A tap on a pin selects it and shows its bubble; a tap
// elsewhere hides the bubble.
class MapView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 3;
    static constexpr double kMaxZoom = 19;
    // Pins within this many pixels outside the view keep their widgets, so a short pan makes none.
    static constexpr int kLiveMargin = 64;
    // Widgets of pins that just left the view are kept, at most this many, so a pin that comes back (a
    // pinch in and out, a drag back) shows its own widget again instead of having a new one made.
    static constexpr int kParkedViews = 64;

    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    void setDelegate(MapViewDelegate* delegate) { delegate_ = delegate; }
    MapViewDelegate* delegate() const { return delegate_; }

    double zoomLevel() const { return zoom_; }
    void setZoomLevel(double zoom);
    // Zooms to `zoom`, keeping the place under `anchor` (a point of the view) where it is.
    void zoomAt(double zoom, const QPointF& anchor);
    QGeoCoordinate centerCoordinate() const;
    void setCenterCoordinate(const QGeoCoordinate& coordinate);
    // Moves the map's content by `delta` pixels (a drag to the right shows what lies to the west).
    void panBy(const QPointF& delta);

    // The view's point of a coordinate at the current centre and zoom, and back.
    QPointF pointForCoordinate(const QGeoCoordinate& coordinate) const;
    QGeoCoordinate coordinateForPoint(const QPointF& point) const;

    // The map keeps (and deletes) the pins handed to it.
    void addAnnotation(PointAnnotation* annotation);
    void addAnnotations(const QList<PointAnnotation*>& annotations);
    void removeAnnotations(const QList<PointAnnotation*>& annotations);
    QList<PointAnnotation*> annotations() const;
    // Centres the map on the pin nearest to the middle of the pins' bounding box (nothing for none), so at
    // least that pin is in view whatever the zoom level.
    void showAnnotations(const QList<PointAnnotation*>& annotations);

    // The pin's widget while it is in view, else null.
    AnnotationView* viewForAnnotation(PointAnnotation* annotation) const;
    QList<AnnotationView*> liveAnnotationViews() const;
    int liveAnnotationViewCount() const { return int(live_.size()); }
    // Widgets of pins that left the view lately (at most kParkedViews), hidden or standing by outside the
    // map.
    int parkedAnnotationViewCount() const { return int(parked_.size()); }

    void selectAnnotation(PointAnnotation* annotation);
    void deselectAnnotation();
    PointAnnotation* selectedAnnotation() const { return selected_; }
    // The bubble (shown above the selected pin while that pin is in view).
    BubbleView* bubble() const { return bubble_; }

    bool showsUserLocation() const { return showsUserLocation_; }
    void setShowsUserLocation(bool shows);
    UserTrackingMode userTrackingMode() const { return trackingMode_; }
    void setUserTrackingMode(UserTrackingMode mode);
    // The worker's new position: moves the mark and, while following, the map.
    void updateLocationData(const UserLocation& location);
    const UserLocation& userLocation() const { return userLocation_; }

    // The tile address template ("" when the map draws no tiles).
    QString tileUrlTemplate() const;
    void setTileUrlTemplate(const QString& urlTemplate);
    TileSource* tileSource() const { return tiles_; }

    // The screen's appearance: tiles are fetched only while the map is on screen.
    void viewWillAppear();
    void viewWillDisappear();

    // The scale bar's length in pixels and its text ("200 米", "1 公里") at the current centre and zoom.
    std::pair<double, QString> scaleBar() const;

Q_SIGNALS:
    // The centre or the zoom level changed.
    void regionChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Entry {
        PointAnnotation* annotation;
        double x, y; // world position in [0, 1)
    };
    void regionDidChange();
    void layoutAnnotations();
    void rebuildGrid();
    QList<int> entriesIn(double x0, double y0, double x1, double y1) const;
    QPointF pointForWorld(double x, double y) const;
    AnnotationView* makeView(PointAnnotation* annotation);
    // Keeps the widget of a pin that left the view: shown where it is (outside the map) when `standBy`,
    // else hidden.
    void park(AnnotationView* view, bool standBy);
    void placeView(AnnotationView* view, const Entry& entry);
    void placeBubble();
    void drawTiles(class QPainter& painter);
    void drawUserLocation(QPainter& painter);
    void drawScaleBar(QPainter& painter);
    bool gestureEvent(QGestureEvent* event);
    void annotationPressed(AnnotationView* view);

    MapViewDelegate* delegate_ = nullptr;
    double zoom_ = 18;
    double centerX_ = 0.5, centerY_ = 0.5;
    std::vector<std::unique_ptr<PointAnnotation>> owned_;
    std::vector<Entry> entries_;
    QHash<quint64, QList<int>> grid_;
    QHash<PointAnnotation*, AnnotationView*> live_;
    // Widgets of pins out of view, by pin: hidden, or standing by (shown, outside the map) while their pin
    // is in the band around the view. `serial` is the order they were parked in (oldest leaves first),
    // `seen` the last layout that found their pin in the band.
    struct Parked {
        AnnotationView* view;
        quint64 serial;
        quint64 seen;
    };
    QHash<PointAnnotation*, Parked> parked_;
    quint64 parkSerial_ = 0;
    quint64 layoutSerial_ = 0;
    PointAnnotation* selected_ = nullptr;
    BubbleView* bubble_ = nullptr;
    TileSource* tiles_ = nullptr;
    bool appearing_ = true;
    bool showsUserLocation_ = false;
    UserTrackingMode trackingMode_ = UserTrackingMode::None;
    UserLocation userLocation_;
    // Pointer handling: a press becomes a drag once it moves beyond a few pixels.
    bool pressing_ = false;
    bool dragging_ = false;
    QPointF pressPos_, lastPos_;
    QPointer<AnnotationView> pressedView_;
    double pinchStartZoom_ = 0;
};

} // namespace plat
