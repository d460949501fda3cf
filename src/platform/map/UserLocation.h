// Tessaly worker client — what the location service reports about the worker's position.
#pragma once

#include <QGeoCoordinate>
#include <QGeoPositionInfo>

namespace plat {

struct UserLocation {
    QGeoPositionInfo location; // invalid until the first position arrives
    bool updating = false;     // the service is running

    bool hasLocation() const { return location.isValid() && location.coordinate().isValid(); }
    QGeoCoordinate coordinate() const { return location.coordinate(); }
};

} // namespace plat
