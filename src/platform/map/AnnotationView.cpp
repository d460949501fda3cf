// Tessaly worker client — the widget that draws one pin on the map.
#include "platform/map/AnnotationView.h"

#include <QMouseEvent>

namespace plat {

AnnotationView::AnnotationView(PointAnnotation* annotation, const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), annotation_(annotation), reuseIdentifier_(reuseIdentifier) {}

AnnotationView::~AnnotationView() = default;

// The pin only says which pin was pressed; the events go on to the map view (its parent), which tells a tap
// from a drag, so a drag that starts on a pin pans like any other.
void AnnotationView::mousePressEvent(QMouseEvent* event) {
    Q_EMIT pressed(this);
    event->ignore();
}

void AnnotationView::mouseMoveEvent(QMouseEvent* event) {
    event->ignore();
}

void AnnotationView::mouseReleaseEvent(QMouseEvent* event) {
    event->ignore();
}

} // namespace plat
