// Tessaly worker client — the worker's position, from QtPositioning, reported to a delegate.
#pragma once

#include "platform/map/UserLocation.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QGeoPositionInfoSource;

namespace plat {

// Everything is called from the event loop, never inside start or stop.
class LocationServiceDelegate {
public:
    virtual ~LocationServiceDelegate() = default;
    virtual void willStartLocatingUser() {}
    virtual void didStopLocatingUser() {}
    // A position that carries a direction of travel is reported to both.
    virtual void didUpdateUserHeading(const UserLocation& location) { Q_UNUSED(location); }
    virtual void didUpdateUserLocation(const UserLocation& location) { Q_UNUSED(location); }
    virtual void didFailToLocateUserWithError(const QString& error) { Q_UNUSED(error); }
};

// Where the position comes from, first that applies: a test's source factory; the "location/position"
// setting ("lat,lng"); the "location/nmea_file" setting (an NMEA log, replayed at its own pace); the system's
// default source. A setting, when given, is the worker's explicit choice and wins over the system's source.
class LocationService : public QObject {
    Q_OBJECT
public:
    using SourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;

    explicit LocationService(QObject* parent = nullptr);
    ~LocationService() override;

    void setDelegate(LocationServiceDelegate* delegate) { delegate_ = delegate; }
    LocationServiceDelegate* delegate() const { return delegate_; }

    void startUserLocationService();
    void stopUserLocationService();
    bool isRunning() const { return userLocation_.updating; }
    // The last report (no location before the first position).
    const UserLocation& userLocation() const { return userLocation_; }
    // The source in use ("" before the start or when there is none).
    QString sourceName() const;

    // The source from the settings alone (null when neither is set or usable).
    static QGeoPositionInfoSource* createSourceFromSettings(QObject* parent);
    // Tests: every service started from now on takes its source from `factory` (empty: back to normal).
    static void setSourceFactoryForTesting(SourceFactory factory);

private:
    void attach(QGeoPositionInfoSource* source);
    void positionUpdated(const class QGeoPositionInfo& info);
    void failed(int error);

    LocationServiceDelegate* delegate_ = nullptr;
    QPointer<QGeoPositionInfoSource> source_;
    UserLocation userLocation_;
};

} // namespace plat
