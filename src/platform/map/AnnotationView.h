// Tessaly worker client — the widget that draws one pin on the map.
#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

namespace plat {

class PointAnnotation;

// Made by the map view's delegate for a pin that comes into view and deleted by the map view when the pin
// leaves it (with a margin), so only pins in view exist as widgets. The view's centre sits on the pin's
// coordinate, moved by centerOffset(). A tap selects the pin (the map shows its bubble); a drag that starts
// on a pin pans the map.
class AnnotationView : public QWidget {
    Q_OBJECT
public:
    AnnotationView(PointAnnotation* annotation, const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~AnnotationView() override;

    PointAnnotation* annotation() const { return annotation_; }
    QString reuseIdentifier() const { return reuseIdentifier_; }
    QPointF centerOffset() const { return centerOffset_; }
    void setCenterOffset(const QPointF& offset) { centerOffset_ = offset; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

Q_SIGNALS:
    // A press on the pin; the map view decides on release whether it was a tap or a drag.
    void pressed(AnnotationView* view);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PointAnnotation* annotation_;
    QString reuseIdentifier_;
    QPointF centerOffset_;
    bool selected_ = false;
};

} // namespace plat
