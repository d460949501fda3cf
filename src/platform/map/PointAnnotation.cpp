// Tessaly worker client — a map pin's data: a coordinate and a title (the bubble's text).
#include "platform/map/PointAnnotation.h"

namespace plat {

PointAnnotation::PointAnnotation(const QGeoCoordinate& coordinate, const QString& title)
    : coordinate_(coordinate), title_(title) {}

PointAnnotation::~PointAnnotation() = default;

} // namespace plat
