// Tessaly worker client — the map view: a Web-Mercator map with zoom levels, panning, pins with their
// bubbles, and the worker's own position.
#include "platform/map/MapView.h"

#include "platform/foundation/Config.h"
#include "platform/map/AnnotationView.h"
#include "platform/map/BubbleView.h"
#include "platform/map/Mercator.h"
#include "platform/map/PointAnnotation.h"
#include "platform/map/TileSource.h"

#include <QGestureEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QSet>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

// Draws and drives the map widget. The view is zoom_ plus a centre in world units (0 to 1 across
// the Mercator square), and each change to it goes through regionDidChange, which lays out pins,
// repaints and emits regionChanged. Pins are stored as entries with precomputed world positions,
// indexed by a grid of zoom-15 cells; layoutAnnotations queries that grid and moves each pin's
// widget between live_ (in view), parked_ (recently left, hidden or standing outside the map) and
// deletion. Painting is background, tiles, the worker's mark, then the scale bar; pointer, wheel
// and gesture events end in panBy or zoomAt.
Q_LOGGING_CATEGORY(lcMap, "tessaly.platform.map")

namespace plat {
namespace {

// The grid that finds pins in view: cells of one tile at this zoom level (about 1.2 km at the equator).
constexpr int kGridZoom = 15;
// 2^15 = 32768 cells per side; a world coordinate times this, truncated, is a cell index.
constexpr double kGridCells = double(1 << kGridZoom);
// Tiles exist for whole levels up to this one; deeper zooms stretch its tiles.
constexpr int kMaxTileZoom = 19;
// A press that moves further than this becomes a drag.
constexpr double kDragThreshold = 4;
const QColor kBackground(242, 239, 233);

// Packs two cell indices into one key, x in the high 32 bits and y in the low: cell (3, 5) gives
// 0x0000000300000005.
quint64 cellKey(qint64 cx, qint64 cy) {
    return (quint64(quint32(cx)) << 32) | quint64(quint32(cy));
}

// What a pin looks like when the delegate gives no view of its own.
class DefaultPinView : public AnnotationView {
public:
    DefaultPinView(PointAnnotation* annotation, QWidget* parent)
        : AnnotationView(annotation, QStringLiteral("DefaultPin"), parent) {
        // Fixed 22 by 22; the ellipse below is inset 3 px, leaving a 16 px red dot with a white
        // ring.
        resize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(209, 38, 38));
        p.drawEllipse(QRectF(3, 3, width() - 6, height() - 6));
    }
};

} // namespace

MapView::MapView(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole rect with the background, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    bubble_ = new BubbleView(this);
    bubble_->hide();
    // Reports the selected pin's live widget; nothing happens when that pin is out of view or
    // there is no delegate.
    connect(bubble_, &BubbleView::tapped, this, [this] {
        if (AnnotationView* view = viewForAnnotation(selected_); view && delegate_)
            delegate_->annotationViewForBubble(this, view);
    });
    // Read once here; an empty setting leaves the map without tiles.
    setTileUrlTemplate(config::value(QStringLiteral("map/tile_url")).trimmed());
}

// owned_ is a member and is destroyed only after this body, so by then no widget still holds a
// pin.
MapView::~MapView() {
    // Pin widgets go before the pins they point to.
    for (AnnotationView* view : std::as_const(live_))
        delete view;
    live_.clear();
    for (const Parked& parked : std::as_const(parked_))
        delete parked.view;
    parked_.clear();
}

// --- Region ---

void MapView::setZoomLevel(double zoom) {
    // The view's middle as anchor keeps the centre coordinate fixed.
    zoomAt(zoom, QPointF(width() / 2.0, height() / 2.0));
}

void MapView::zoomAt(double zoom, const QPointF& anchor) {
    // Clamped before the comparison, so asking for a zoom past the limit while already at it does
    // nothing and emits nothing.
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == zoom_)
        return;
    // The anchor's world point is found at the old scale, then the centre is moved so that point
    // stays under the anchor at the new one. Example: anchor 200 px right of the middle, zoom 10
    // to 11 (world 262144 to 524288 px): the centre moves right by 200/262144 - 200/524288 world
    // units.
    const QPointF offset(anchor.x() - width() / 2.0, anchor.y() - height() / 2.0);
    const double before = mercator::worldSize(zoom_);
    const double after = mercator::worldSize(zoom);
    const double wx = centerX_ + offset.x() / before;
    const double wy = centerY_ + offset.y() / before;
    zoom_ = zoom;
    // Clamped so the centre stays in the world; near an edge the anchor may drift.
    centerX_ = std::clamp(wx - offset.x() / after, 0.0, 1.0);
    centerY_ = std::clamp(wy - offset.y() / after, 0.0, 1.0);
    regionDidChange();
}

QGeoCoordinate MapView::centerCoordinate() const {
    // The 0..1 centre scaled back to zoom-0 pixels, the units project and unproject use at level
    // 0.
    return mercator::unproject(QPointF(centerX_, centerY_) * mercator::kTileSize, 0);
}

void MapView::setCenterCoordinate(const QGeoCoordinate& coordinate) {
    if (!coordinate.isValid())
        return;
    const QPointF world = mercator::project(coordinate, 0) / mercator::kTileSize;
    centerX_ = world.x();
    centerY_ = world.y();
    regionDidChange();
}

void MapView::panBy(const QPointF& delta) {
    const double size = mercator::worldSize(zoom_);
    // Subtracted so content follows the pointer: a drag 100 px right moves the centre 100/size to
    // the left.
    centerX_ = std::clamp(centerX_ - delta.x() / size, 0.0, 1.0);
    centerY_ = std::clamp(centerY_ - delta.y() / size, 0.0, 1.0);
    regionDidChange();
}

QPointF MapView::pointForWorld(double x, double y) const {
    const double size = mercator::worldSize(zoom_);
    return {(x - centerX_) * size + width() / 2.0, (y - centerY_) * size + height() / 2.0};
}

QPointF MapView::pointForCoordinate(const QGeoCoordinate& coordinate) const {
    const QPointF world = mercator::project(coordinate, 0) / mercator::kTileSize;
    return pointForWorld(world.x(), world.y());
}

QGeoCoordinate MapView::coordinateForPoint(const QPointF& point) const {
    const double size = mercator::worldSize(zoom_);
    // A view point to world pixels at the current zoom, unprojected at the fractional zoom_.
    const QPointF world(centerX_ * size + point.x() - width() / 2.0,
                        centerY_ * size + point.y() - height() / 2.0);
    return mercator::unproject(world, zoom_);
}

void MapView::regionDidChange() {
    layoutAnnotations();
    update();
    Q_EMIT regionChanged();
}

// --- Pins ---

void MapView::addAnnotation(PointAnnotation* annotation) {
    addAnnotations({annotation});
}

void MapView::addAnnotations(const QList<PointAnnotation*>& annotations) {
    for (PointAnnotation* annotation : annotations) {
        if (!annotation)
            continue;
        // Every non-null pin is taken into ownership, including those with no valid coordinate.
        owned_.emplace_back(annotation);
        // A pin without a usable coordinate is kept but never shown.
        if (!annotation->coordinate().isValid())
            continue;
        const QPointF world = mercator::project(annotation->coordinate(), 0) / mercator::kTileSize;
        entries_.push_back({annotation, world.x(), world.y()});
    }
    // The grid holds indices into entries_, so it must be rebuilt after every change to entries_.
    rebuildGrid();
    layoutAnnotations();
}

void MapView::removeAnnotations(const QList<PointAnnotation*>& annotations) {
    for (PointAnnotation* annotation : annotations) {
        // Deselected first, so the bubble hides while its pin's widget can still be found.
        if (annotation == selected_)
            deselectAnnotation();
        if (AnnotationView* view = live_.take(annotation)) {
            view->hide();
            // Deleted later, as the widget may be delivering an event.
            view->deleteLater();
        }
        if (const auto it = parked_.find(annotation); it != parked_.end()) {
            it->view->hide();
            it->view->deleteLater();
            parked_.erase(it);
        }
    }
    const QSet<PointAnnotation*> gone(annotations.cbegin(), annotations.cend());
    std::erase_if(entries_, [&gone](const Entry& e) { return gone.contains(e.annotation); });
    // Erasing from owned_ deletes the pins themselves.
    std::erase_if(owned_, [&gone](const auto& owned) { return gone.contains(owned.get()); });
    rebuildGrid();
    layoutAnnotations();
}

QList<PointAnnotation*> MapView::annotations() const {
    QList<PointAnnotation*> list;
    list.reserve(qsizetype(owned_.size()));
    for (const auto& owned : owned_)
        list.append(owned.get());
    return list;
}

void MapView::showAnnotations(const QList<PointAnnotation*>& annotations) {
    // The starting bounds lie outside [0, 1], so the first pin sets them.
    double x0 = 2, y0 = 2, x1 = -1, y1 = -1;
    std::vector<const Entry*> shown;
    // A set, not the list: a look-up per pin in a list of all pins grows with the square of the pins.
    const QSet<PointAnnotation*> wanted(annotations.cbegin(), annotations.cend());
    for (const Entry& e : entries_) {
        if (!wanted.contains(e.annotation))
            continue;
        shown.push_back(&e);
        x0 = std::min(x0, e.x);
        y0 = std::min(y0, e.y);
        x1 = std::max(x1, e.x);
        y1 = std::max(y1, e.y);
    }
    if (shown.empty())
        return;
    // Centres on a pin, not on the box's middle, and leaves the zoom alone. Example: pins at x
    // 0.1, 0.2 and 0.9 give middle 0.5; 0.2 is nearest (0.3 away against 0.4).
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    const Entry* nearest =
        *std::min_element(shown.begin(), shown.end(), [mx, my](const Entry* a, const Entry* b) {
            return std::hypot(a->x - mx, a->y - my) < std::hypot(b->x - mx, b->y - my);
        });
    centerX_ = nearest->x;
    centerY_ = nearest->y;
    regionDidChange();
}

void MapView::rebuildGrid() {
    grid_.clear();
    for (int i = 0; i < int(entries_.size()); ++i) {
        const Entry& e = entries_[size_t(i)];
        // e.x and e.y are in [0, 1), so cell indices run 0 to 32767.
        grid_[cellKey(qint64(e.x * kGridCells), qint64(e.y * kGridCells))].append(i);
    }
}

QList<int> MapView::entriesIn(double x0, double y0, double x1, double y1) const {
    QList<int> found;
    // Bounds are clamped to the world first; x1 = 1.0 gives cell 32768, which no entry uses.
    const qint64 cx0 = qint64(std::floor(std::max(0.0, x0) * kGridCells));
    const qint64 cy0 = qint64(std::floor(std::max(0.0, y0) * kGridCells));
    const qint64 cx1 = qint64(std::floor(std::min(1.0, x1) * kGridCells));
    const qint64 cy1 = qint64(std::floor(std::min(1.0, y1) * kGridCells));
    // Border cells reach past the box, so each candidate is tested against the exact bounds.
    const auto inside = [&](const Entry& e) { return e.x >= x0 && e.x <= x1 && e.y >= y0 && e.y <= y1; };
    // Cells the box spans, compared with the occupied cells to pick the cheaper walk.
    const double cells = double(cx1 - cx0 + 1) * double(cy1 - cy0 + 1);
    if (cells > double(grid_.size())) {
        // Zoomed far out: the occupied cells are fewer than those in view.
        for (auto it = grid_.cbegin(); it != grid_.cend(); ++it)
            for (int i : it.value())
                if (inside(entries_[size_t(i)]))
                    found.append(i);
        return found;
    }
    for (qint64 cx = cx0; cx <= cx1; ++cx)
        for (qint64 cy = cy0; cy <= cy1; ++cy) {
            const auto it = grid_.constFind(cellKey(cx, cy));
            if (it == grid_.cend())
                continue;
            for (int i : it.value())
                if (inside(entries_[size_t(i)]))
                    found.append(i);
        }
    return found;
}

void MapView::layoutAnnotations() {
    const double size = mercator::worldSize(zoom_);
    // Half the view plus the live margin, in world units: 800 px wide at zoom 10 gives (400 + 64)
    // / 262144, about 0.00177.
    const double halfW = (width() / 2.0 + kLiveMargin) / size;
    const double halfH = (height() / 2.0 + kLiveMargin) / size;
    const double x0 = centerX_ - halfW, y0 = centerY_ - halfH, x1 = centerX_ + halfW, y1 = centerY_ + halfH;
    // The pins in view (with the live margin) and those in the standby band around it, three times as far
    // from the middle: a one-level zoom in around any point of the view keeps every pin that was in view
    // within the band.
    const QList<int> near =
        entriesIn(centerX_ - 3 * halfW, centerY_ - 3 * halfH, centerX_ + 3 * halfW, centerY_ + 3 * halfH);
    const QRect area = rect();
    // Each parked widget found in the band is stamped with this serial; those left unstamped are
    // hidden after the loop.
    ++layoutSerial_;
    QHash<PointAnnotation*, AnnotationView*> keep;
    keep.reserve(live_.size());
    bool added = false;
    for (int i : near) {
        const Entry& e = entries_[size_t(i)];
        const bool inView = e.x >= x0 && e.x <= x1 && e.y >= y0 && e.y <= y1;
        // take removes it from live_, so what stays in live_ after the loop are pins that left the
        // band.
        AnnotationView* view = live_.take(e.annotation);
        if (!inView) {
            if (view) {
                // Just left the view: it stands by where its pin now is, outside the map, if it fits there.
                placeView(view, e);
                // Stands by only if, once moved, it lies wholly outside the view's rect; otherwise
                // it is hidden.
                park(view, !area.intersects(view->geometry()));
            } else if (const auto it = parked_.find(e.annotation); it != parked_.end()) {
                it->seen = layoutSerial_;
                // Only a resize brings the map's edge over a widget standing by.
                if (!it->view->isHidden() && area.intersects(it->view->geometry()))
                    it->view->hide();
            }
            continue;
        }
        if (view) {
            placeView(view, e);
        } else if (const auto it = parked_.find(e.annotation); it != parked_.end()) {
            view = it->view;
            parked_.erase(it);
            // Selection may have changed while it was parked.
            view->setSelected(e.annotation == selected_);
            placeView(view, e);
            if (view->isHidden()) {
                view->show();
                added = true;
            }
        } else {
            view = makeView(e.annotation);
            // Placed while still hidden: moving a hidden widget repaints nothing, and showing it repaints
            // only where it now is.
            placeView(view, e);
            view->show();
            added = true;
        }
        keep.insert(e.annotation, view);
    }
    // What is left went out of view and beyond the band.
    for (AnnotationView* gone : std::as_const(live_))
        park(gone, false);
    // Only pins in view, with their widgets, become the new live set.
    live_ = std::move(keep);
    // Widgets standing by for pins now beyond the band are hidden.
    for (Parked& parked : parked_)
        if (parked.seen != layoutSerial_ && !parked.view->isHidden())
            parked.view->hide();
    // A newly shown widget may be stacked over the bubble; raising it keeps the bubble on top.
    if (added)
        bubble_->raise();
    placeBubble();
}

AnnotationView* MapView::makeView(PointAnnotation* annotation) {
    // The delegate's widget or the default one, reparented to the map either way.
    AnnotationView* view = delegate_ ? delegate_->viewForAnnotation(this, annotation) : nullptr;
    if (!view)
        view = new DefaultPinView(annotation, this);
    view->setParent(this);
    view->setSelected(annotation == selected_);
    // A press only records the widget; selection happens on release if no drag began.
    connect(view, &AnnotationView::pressed, this, &MapView::annotationPressed);
    return view;
}

void MapView::placeView(AnnotationView* view, const Entry& entry) {
    // centerOffset shifts the widget from the pin's point; it is rounded to whole pixels and moved
    // only when that changes, so an unchanged pin repaints nothing.
    const QPointF p = pointForWorld(entry.x, entry.y) + view->centerOffset();
    const QPoint topLeft(int(std::lround(p.x() - view->width() / 2.0)),
                         int(std::lround(p.y() - view->height() / 2.0)));
    if (view->pos() != topLeft)
        view->move(topLeft);
}

void MapView::park(AnnotationView* view, bool standBy) {
    if (!standBy)
        view->hide();
    // parkSerial_ only grows, so the oldest parked widget has the smallest serial.
    parked_.insert(view->annotation(), {view, ++parkSerial_, layoutSerial_});
    if (parked_.size() <= kParkedViews)
        return;
    auto oldest = parked_.begin();
    for (auto it = parked_.begin(); it != parked_.end(); ++it)
        if (it->serial < oldest->serial)
            oldest = it;
    // Deleted later: the pin may be in the middle of delivering an event (a drag that began on it).
    oldest->view->hide();
    oldest->view->deleteLater();
    parked_.erase(oldest);
}

AnnotationView* MapView::viewForAnnotation(PointAnnotation* annotation) const {
    // Parked widgets are not returned; only those in live_.
    return annotation ? live_.value(annotation) : nullptr;
}

QList<AnnotationView*> MapView::liveAnnotationViews() const {
    return live_.values();
}

void MapView::selectAnnotation(PointAnnotation* annotation) {
    if (AnnotationView* old = viewForAnnotation(selected_))
        old->setSelected(false);
    // A pin out of view can be selected; its bubble stays hidden until its widget is live.
    selected_ = annotation;
    if (AnnotationView* view = viewForAnnotation(selected_)) {
        view->setSelected(true);
        view->raise();
    }
    bubble_->setTitle(annotation ? annotation->title() : QString());
    bubble_->raise();
    placeBubble();
}

void MapView::deselectAnnotation() {
    if (AnnotationView* old = viewForAnnotation(selected_))
        old->setSelected(false);
    selected_ = nullptr;
    placeBubble();
}

void MapView::placeBubble() {
    AnnotationView* view = viewForAnnotation(selected_);
    if (!view) {
        bubble_->hide();
        return;
    }
    // Centred horizontally on the pin's widget, with its bottom edge on the widget's top.
    bubble_->move(view->x() + view->width() / 2 - bubble_->width() / 2, view->y() - bubble_->height());
    bubble_->show();
}

void MapView::annotationPressed(AnnotationView* view) {
    pressedView_ = view;
}

// --- The worker's position ---

void MapView::setShowsUserLocation(bool shows) {
    showsUserLocation_ = shows;
    update();
}

void MapView::setUserTrackingMode(UserTrackingMode mode) {
    trackingMode_ = mode;
    // Following starts by centring on the known position, if there is one.
    if (mode != UserTrackingMode::None && userLocation_.hasLocation())
        setCenterCoordinate(userLocation_.coordinate());
}

void MapView::updateLocationData(const UserLocation& location) {
    // Stored first so the repaint draws the new mark; recentring repaints through regionDidChange.
    userLocation_ = location;
    if (trackingMode_ != UserTrackingMode::None && location.hasLocation())
        setCenterCoordinate(location.coordinate());
    else
        update();
}

// --- Tiles ---

QString MapView::tileUrlTemplate() const {
    return tiles_ ? tiles_->urlTemplate() : QString();
}

void MapView::setTileUrlTemplate(const QString& urlTemplate) {
    // tiles_ is null until a usable template is set, and drawTiles then draws nothing.
    delete tiles_;
    tiles_ = nullptr;
    if (urlTemplate.isEmpty()) {
        update();
        return;
    }
    if (!TileSource::isUsableTemplate(urlTemplate)) {
        qCWarning(lcMap) << "map/tile_url is not an http(s) address with {z}, {x} and {y}:" << urlTemplate;
        update();
        return;
    }
    tiles_ = new TileSource(urlTemplate, this);
    // Each arriving tile schedules a repaint of the whole map.
    connect(tiles_, &TileSource::tileArrived, this, qOverload<>(&QWidget::update));
    update();
}

void MapView::viewWillAppear() {
    appearing_ = true;
    update();
}

void MapView::viewWillDisappear() {
    appearing_ = false;
    // appearing_ false also stops drawTiles from asking for tiles.
    if (tiles_)
        tiles_->cancelAll();
}

// --- Painting ---

void MapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Missing tiles leave this background showing.
    painter.fillRect(rect(), kBackground);
    drawTiles(painter);
    drawUserLocation(painter);
    drawScaleBar(painter);
}

void MapView::drawTiles(QPainter& painter) {
    if (!tiles_ || !appearing_)
        return;
    // The whole level nearest zoom_, whose tiles are scaled by 2^(zoom_ - z): zoom 12.3 uses level
    // 12 tiles drawn at 256 * 2^0.3, about 315 px.
    const int z = std::clamp(int(std::lround(zoom_)), 0, kMaxTileZoom);
    tiles_->cancelOtherZoomLevels(z);
    const qint64 count = qint64(1) << z;
    const double tilePx = mercator::kTileSize * std::exp2(zoom_ - z);
    const double size = mercator::worldSize(zoom_);
    // The view's top-left corner in world pixels at zoom_.
    const double left = centerX_ * size - width() / 2.0;
    const double top = centerY_ * size - height() / 2.0;
    const qint64 tx0 = qint64(std::floor(left / tilePx));
    // Rows are clamped to the world; columns are not, and wrap below.
    const qint64 ty0 = std::max<qint64>(0, qint64(std::floor(top / tilePx)));
    const qint64 tx1 = qint64(std::floor((left + width()) / tilePx));
    const qint64 ty1 = std::min<qint64>(count - 1, qint64(std::floor((top + height()) / tilePx)));
    // Smooth scaling only when tiles are not drawn at their own size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, std::fabs(tilePx - mercator::kTileSize) > 0.01);
    for (qint64 ty = ty0; ty <= ty1; ++ty)
        for (qint64 tx = tx0; tx <= tx1; ++tx) {
            // Keeps the column in range for negatives too: tx = -1 with count 4 gives 3.
            const qint64 wrapped = ((tx % count) + count) % count;
            const QPixmap tile = tiles_->tile(z, int(wrapped), int(ty));
            // A tile that is not there yet is skipped; its arrival triggers a repaint.
            if (tile.isNull())
                continue;
            painter.drawPixmap(QRectF(tx * tilePx - left, ty * tilePx - top, tilePx, tilePx), tile,
                               QRectF(tile.rect()));
        }
}

void MapView::drawUserLocation(QPainter& painter) {
    if (!showsUserLocation_ || !userLocation_.hasLocation())
        return;
    const QPointF p = pointForCoordinate(userLocation_.coordinate());
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue(30, 136, 229);
    if (userLocation_.location.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)) {
        const double metres = userLocation_.location.attribute(QGeoPositionInfo::HorizontalAccuracy);
        // Accuracy in metres turned into pixels at the mark's latitude.
        const double radius = metres / mercator::metresPerPixel(userLocation_.coordinate().latitude(), zoom_);
        // Drawn only when wider than the 7.5 px dot with its pen, and under four times the view's
        // longer side.
        if (radius > 9 && radius < 4 * std::max(width(), height())) {
            painter.setPen(QPen(QColor(30, 136, 229, 90), 1));
            painter.setBrush(QColor(30, 136, 229, 40));
            painter.drawEllipse(p, radius, radius);
        }
    }
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(blue);
    painter.drawEllipse(p, 7.5, 7.5);
}

std::pair<double, QString> MapView::scaleBar() const {
    constexpr double kMaxLength = 100;
    // Metres per pixel at the centre's latitude.
    const double mpp = mercator::metresPerPixel(centerCoordinate().latitude(), zoom_);
    const double most = mpp * kMaxLength;
    // The largest power of ten within the limit, then times 5, 2 or 1, whichever fits first.
    // Example: 3.7 m/px gives a 370 m limit, step 100, 500 too long, 200 fits: "200 米", 200 / 3.7,
    // about 54 px.
    double step = std::pow(10.0, std::floor(std::log10(most)));
    for (double factor : {5.0, 2.0, 1.0})
        if (step * factor <= most) {
            step *= factor;
            break;
        }
    const QString text =
        step >= 1000 ? QStringLiteral("%1 公里").arg(step / 1000) : QStringLiteral("%1 米").arg(step);
    return {step / mpp, text};
}

void MapView::drawScaleBar(QPainter& painter) {
    const auto [length, text] = scaleBar();
    // Bottom left, 12 px from the side and 14 px from the bottom.
    const QPointF origin(12, height() - 14);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    painter.drawLine(origin, origin + QPointF(length, 0));
    painter.drawLine(origin, origin - QPointF(0, 5));
    painter.drawLine(origin + QPointF(length, 0), origin + QPointF(length, -5));
    QFont f = font();
    f.setPixelSize(11);
    painter.setFont(f);
    painter.drawText(QPointF(origin.x() + 4, origin.y() - 5), text);
}

void MapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize changes which pins are in view.
    layoutAnnotations();
}

// --- Pointer ---

void MapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Other buttons are ignored and go on to the parent.
        event->ignore();
        return;
    }
    pressing_ = true;
    dragging_ = false;
    // pressPos_ decides when a drag begins; lastPos_ gives each move's pan step.
    pressPos_ = lastPos_ = event->position();
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressing_)
        return;
    const QPointF pos = event->position();
    // Manhattan distance: a move of (3, 2) is 5, past the threshold of 4.
    if (!dragging_ && (pos - pressPos_).manhattanLength() > kDragThreshold) {
        dragging_ = true;
        // Moving the map by hand ends following the worker, as on the phone.
        trackingMode_ = UserTrackingMode::None;
    }
    if (dragging_)
        panBy(pos - lastPos_);
    lastPos_ = pos;
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressing_ || event->button() != Qt::LeftButton)
        return;
    if (!dragging_) {
        // The pressed widget counts only while it is still the live widget for its pin; a tap
        // anywhere else deselects.
        if (pressedView_ && live_.value(pressedView_->annotation()) == pressedView_)
            selectAnnotation(pressedView_->annotation());
        else
            deselectAnnotation();
    }
    pressing_ = dragging_ = false;
    pressedView_ = nullptr;
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Whole levels: 12.4 goes to 13.
    zoomAt(std::floor(zoom_ + 1), event->position());
}

void MapView::wheelEvent(QWheelEvent* event) {
    // One notch (120) is one level; finer wheels and touchpads zoom in smaller steps.
    const double levels = event->angleDelta().y() / 120.0;
    if (levels != 0)
        zoomAt(zoom_ + levels, event->position());
    event->accept();
}

bool MapView::event(QEvent* event) {
    if (event->type() == QEvent::Gesture)
        return gestureEvent(static_cast<QGestureEvent*>(event));
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is a relative change; 1 + value is taken as a scale factor and
            // log2 gives levels, with 0.1 as the floor so the log stays defined: 0.1 gives about
            // 0.14 levels.
            zoomAt(zoom_ + std::log2(std::max(0.1, 1.0 + gesture->value())), gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}

bool MapView::gestureEvent(QGestureEvent* event) {
    auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    if (!pinch)
        return false;
    if (pinch->state() == Qt::GestureStarted)
        pinchStartZoom_ = zoom_;
    if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged && pinch->totalScaleFactor() > 0) {
        // centerPoint is in screen coordinates; zoomAt needs a point of the view.
        const QPointF anchor = mapFromGlobal(pinch->centerPoint());
        zoomAt(pinchStartZoom_ + std::log2(pinch->totalScaleFactor()), anchor);
    }
    event->accept(pinch);
    return true;
}

} // namespace plat
