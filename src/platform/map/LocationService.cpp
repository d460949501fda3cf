// Tessaly worker client — the worker's position, from QtPositioning, reported to a delegate.
#include "platform/map/LocationService.h"

#include "platform/foundation/Config.h"
#include "platform/map/FixedPositionSource.h"

#include <QFile>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QLoggingCategory>
#include <QNmeaPositionInfoSource>
#include <QTimer>

// Picks a position source on the first start and forwards its reports to the delegate.
// startUserLocationService chooses the source once (test factory, then the settings, then the
// system default), connects it through attach, and posts the delegate's start or failure notice to
// the event loop. stopUserLocationService clears the updating flag and posts the stop notice.
// positionUpdated drops reports while stopped or invalid, keeps each valid one in userLocation_
// and hands it on; failed turns a source error into text for the delegate.
Q_LOGGING_CATEGORY(lcLocation, "tessaly.platform.location")

namespace plat {
namespace {

// A function-local static, built on first use and shared by every LocationService in the process.
LocationService::SourceFactory& testFactory() {
    static LocationService::SourceFactory factory;
    return factory;
}

} // namespace

LocationService::LocationService(QObject* parent) : QObject(parent) {}

// source_ is a QPointer, so a source that was already destroyed is skipped here.
LocationService::~LocationService() {
    if (source_)
        source_->stopUpdates();
}

void LocationService::setSourceFactoryForTesting(SourceFactory factory) {
    testFactory() = std::move(factory);
}

QGeoPositionInfoSource* LocationService::createSourceFromSettings(QObject* parent) {
    const QString position = config::value(QStringLiteral("location/position")).trimmed();
    // A position that does not parse falls through to the NMEA setting instead of ending the
    // search.
    if (!position.isEmpty()) {
        const QGeoCoordinate coordinate = FixedPositionSource::parse(position);
        if (coordinate.isValid())
            return new FixedPositionSource(coordinate, parent);
        qCWarning(lcLocation) << "location/position is not \"lat,lng\":" << position;
    }
    const QString nmea = config::value(QStringLiteral("location/nmea_file")).trimmed();
    if (!nmea.isEmpty()) {
        auto* file = new QFile(nmea);
        if (file->open(QIODevice::ReadOnly)) {
            auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
            // Once open, the file is parented to the source and lives as long as it; a file that
            // fails to open has no owner, so it is deleted below.
            file->setParent(source);
            source->setDevice(file);
            return source;
        }
        qCWarning(lcLocation) << "location/nmea_file cannot be read:" << nmea;
        delete file;
    }
    return nullptr;
}

void LocationService::startUserLocationService() {
    // A second start while running is ignored.
    if (userLocation_.updating)
        return;
    // The source is chosen only once: a stop keeps it, so a later start reuses it and does not
    // reread the settings.
    if (!source_) {
        QGeoPositionInfoSource* source = nullptr;
        // An empty factory (the default, or after resetting) tests false, so the settings and then
        // the system default are tried.
        if (testFactory())
            source = testFactory()(this);
        else if (!(source = createSourceFromSettings(this)))
            source = QGeoPositionInfoSource::createDefaultSource(this);
        if (source)
            attach(source);
    }
    // Set even when no source was found, so isRunning() is true and a later stop still posts
    // didStopLocatingUser.
    userLocation_.updating = true;
    // Posted with a zero timer so the delegate is never called from inside start; self is checked
    // in case the service is gone first.
    QPointer<LocationService> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->delegate_)
            return;
        if (!self->source_) {
            self->delegate_->didFailToLocateUserWithError(QStringLiteral("no position source"));
            return;
        }
        self->delegate_->willStartLocatingUser();
    });
    // The notice is queued before startUpdates, so with a source that reports from the event loop,
    // willStartLocatingUser arrives before the first position.
    if (source_)
        source_->startUpdates();
}

void LocationService::stopUserLocationService() {
    if (!userLocation_.updating)
        return;
    // Cleared before stopping, so positionUpdated drops any report still delivered afterwards.
    userLocation_.updating = false;
    if (source_)
        source_->stopUpdates();
    QPointer<LocationService> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->delegate_)
            self->delegate_->didStopLocatingUser();
    });
}

QString LocationService::sourceName() const {
    return source_ ? source_->sourceName() : QString();
}

void LocationService::attach(QGeoPositionInfoSource* source) {
    source_ = source;
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, &LocationService::positionUpdated);
    connect(source, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) { failed(int(error)); });
}

void LocationService::positionUpdated(const QGeoPositionInfo& info) {
    // Reports after a stop and invalid ones are dropped, so userLocation_ keeps the last valid
    // position.
    if (!userLocation_.updating || !info.isValid())
        return;
    userLocation_.location = info;
    if (!delegate_)
        return;
    // The heading call comes first; both receive the same UserLocation.
    if (info.hasAttribute(QGeoPositionInfo::Direction))
        delegate_->didUpdateUserHeading(userLocation_);
    delegate_->didUpdateUserLocation(userLocation_);
}

void LocationService::failed(int error) {
    qCInfo(lcLocation) << "position source" << sourceName() << "failed with error" << error;
    if (delegate_)
        delegate_->didFailToLocateUserWithError(QStringLiteral("position source error %1").arg(error));
}

} // namespace plat
