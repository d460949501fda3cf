// Tessaly worker client — an order's pin on the order map: its coordinate, its title and its place in the
// map's order list.
#pragma once

#include "platform/map/PointAnnotation.h"

class QXPointAnnotation : public plat::PointAnnotation {
public:
    using plat::PointAnnotation::PointAnnotation;

    // The order's position in the map screen's order list.
    qsizetype index() const { return index_; }
    void setIndex(qsizetype index) { index_ = index; }

private:
    qsizetype index_ = -1;
};
