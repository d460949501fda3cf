// Tessaly worker client — a map pin's data: a coordinate and a title (the bubble's text).
#pragma once

#include <QGeoCoordinate>
#include <QString>

namespace plat {

// Kept by the map view that it is added to; subclasses carry what their screen needs.
class PointAnnotation {
public:
    PointAnnotation() = default;
    PointAnnotation(const QGeoCoordinate& coordinate, const QString& title);
    virtual ~PointAnnotation();
    PointAnnotation(const PointAnnotation&) = delete;
    PointAnnotation& operator=(const PointAnnotation&) = delete;

    QGeoCoordinate coordinate() const { return coordinate_; }
    void setCoordinate(const QGeoCoordinate& coordinate) { coordinate_ = coordinate; }
    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

private:
    QGeoCoordinate coordinate_;
    QString title_;
};

} // namespace plat
