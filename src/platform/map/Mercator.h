// Tessaly worker client — the Web-Mercator projection of the map: coordinates to world pixels per zoom level.
#pragma once

#include <QGeoCoordinate>
#include <QPointF>

namespace plat::mercator {

// Side of one map tile in pixels; the world is kTileSize * 2^zoom pixels wide at a zoom level.
constexpr double kTileSize = 256;
// Latitudes beyond this do not fit the square world of the projection.
constexpr double kMaxLatitude = 85.05112878;
// The equator's length in metres on the projection's sphere.
constexpr double kEarthCircumference = 40075016.685578488;

double worldSize(double zoom);
// The world pixel of a coordinate at a zoom level: x eastwards from longitude -180, y southwards from the
// top edge (latitude kMaxLatitude); latitudes are clamped to the projection's range.
QPointF project(const QGeoCoordinate& coordinate, double zoom);
// The coordinate of a world pixel (x wraps around the world, y is clamped to it).
QGeoCoordinate unproject(const QPointF& worldPixel, double zoom);
// Ground metres that one pixel spans at a latitude.
double metresPerPixel(double latitude, double zoom);

} // namespace plat::mercator
