// Tessaly worker client — the Web-Mercator projection of the map: coordinates to world pixels per zoom level.
#include "platform/map/Mercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat::mercator {

// The world width doubles with each zoom step. Zoom 0 gives 256 pixels, zoom 3 gives 2048, and
// fractional zooms scale smoothly in between.
double worldSize(double zoom) {
    return kTileSize * std::exp2(zoom);
}

QPointF project(const QGeoCoordinate& coordinate, double zoom) {
    const double size = worldSize(zoom);
    // Clamping keeps sinLat away from ±1, where the log below would divide by zero or become
    // infinite.
    const double lat = std::clamp(coordinate.latitude(), -kMaxLatitude, kMaxLatitude);
    const double sinLat = std::sin(lat * std::numbers::pi / 180.0);
    const double x = (coordinate.longitude() + 180.0) / 360.0;
    // At latitude 0, sinLat is 0 and the log term is 0, so y is 0.5, the vertical middle of the
    // world.
    const double y = 0.5 - std::log((1 + sinLat) / (1 - sinLat)) / (4 * std::numbers::pi);
    return {x * size, y * size};
}

QGeoCoordinate unproject(const QPointF& worldPixel, double zoom) {
    const double size = worldSize(zoom);
    // fmod keeps the sign of its argument. A pixel at x = -0.25 * size gives -0.25, which the next
    // step shifts to 0.75, that is longitude 90.
    double x = std::fmod(worldPixel.x() / size, 1.0);
    if (x < 0)
        x += 1.0;
    const double y = std::clamp(worldPixel.y() / size, 0.0, 1.0);
    const double lat =
        90.0 - 360.0 * std::atan(std::exp((y - 0.5) * 2 * std::numbers::pi)) / std::numbers::pi;
    return QGeoCoordinate(std::clamp(lat, -kMaxLatitude, kMaxLatitude), x * 360.0 - 180.0);
}

double metresPerPixel(double latitude, double zoom) {
    // The scale shrinks with cos(latitude): at latitude 60 one pixel spans half the ground it
    // spans at the equator.
    return kEarthCircumference * std::cos(latitude * std::numbers::pi / 180.0) / worldSize(zoom);
}

} // namespace plat::mercator
