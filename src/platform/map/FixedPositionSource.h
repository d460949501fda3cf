// Tessaly worker client — a position source that reports one given position (a setting, or a test's).
#pragma once

#include <QGeoCoordinate>
#include <QGeoPositionInfoSource>

namespace plat {

// Reports its position once after startUpdates() (and after each requestUpdate()), and again whenever the
// position is moved while it runs. Reports come from the event loop.
class FixedPositionSource : public QGeoPositionInfoSource {
    Q_OBJECT
public:
    explicit FixedPositionSource(const QGeoCoordinate& coordinate, QObject* parent = nullptr);

    // "lat,lng" in degrees (e.g. "32.0603,118.7969"); an invalid coordinate for anything else.
    static QGeoCoordinate parse(const QString& text);

    QGeoCoordinate position() const { return coordinate_; }
    // Moves the position; a running source reports it.
    void setPosition(const QGeoCoordinate& coordinate);
    bool isRunning() const { return running_; }

    QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
    PositioningMethods supportedPositioningMethods() const override;
    int minimumUpdateInterval() const override;
    Error error() const override;

public Q_SLOTS:
    void startUpdates() override;
    void stopUpdates() override;
    void requestUpdate(int timeout = 0) override;

private:
    void reportLater();

    QGeoCoordinate coordinate_;
    QGeoPositionInfo last_;
    bool running_ = false;
};

} // namespace plat
