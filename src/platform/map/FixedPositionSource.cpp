// Tessaly worker client — a position source that reports one given position (a setting, or a test's).
#include "platform/map/FixedPositionSource.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace plat {

FixedPositionSource::FixedPositionSource(const QGeoCoordinate& coordinate, QObject* parent)
    : QGeoPositionInfoSource(parent), coordinate_(coordinate) {}

// Takes "lat,lng". For example " 31.2, 121.5 " gives (31.2, 121.5). "31.2", "a,b" or an
// out-of-range "95,0" give an invalid coordinate.
QGeoCoordinate FixedPositionSource::parse(const QString& text) {
    const QStringList parts = text.split(',');
    if (parts.size() != 2)
        return {};
    bool latOk = false, lngOk = false;
    const double lat = parts.at(0).trimmed().toDouble(&latOk);
    const double lng = parts.at(1).trimmed().toDouble(&lngOk);
    if (!latOk || !lngOk)
        return {};
    const QGeoCoordinate coordinate(lat, lng);
    return coordinate.isValid() ? coordinate : QGeoCoordinate();
}

void FixedPositionSource::setPosition(const QGeoCoordinate& coordinate) {
    coordinate_ = coordinate;
    // While running, a change is reported at once; otherwise only on the next start or request.
    if (running_)
        reportLater();
}

// Only ever the last emitted position, empty until the first report; the satellite flag is
// ignored.
QGeoPositionInfo FixedPositionSource::lastKnownPosition(bool) const {
    return last_;
}

QGeoPositionInfoSource::PositioningMethods FixedPositionSource::supportedPositioningMethods() const {
    return NonSatellitePositioningMethods;
}

int FixedPositionSource::minimumUpdateInterval() const {
    return 0;
}

QGeoPositionInfoSource::Error FixedPositionSource::error() const {
    return NoError;
}

void FixedPositionSource::startUpdates() {
    running_ = true;
    reportLater();
}

void FixedPositionSource::stopUpdates() {
    running_ = false;
}

// Reports even when updates are stopped; the timeout is ignored.
void FixedPositionSource::requestUpdate(int) {
    reportLater();
}

void FixedPositionSource::reportLater() {
    QPointer<FixedPositionSource> self(this);
    // Deferred to the event loop, so the signal never comes from inside the calling method, and
    // receivers connected right after it still get it.
    QTimer::singleShot(0, this, [self] {
        // An invalid coordinate emits nothing and keeps the previous last_.
        if (!self || !self->coordinate_.isValid())
            return;
        self->last_ = QGeoPositionInfo(self->coordinate_, QDateTime::currentDateTime());
        Q_EMIT self->positionUpdated(self->last_);
    });
}

} // namespace plat
