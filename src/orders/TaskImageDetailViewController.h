// Tessaly worker client — the full-screen picture of an order's goods: pinch (or the mouse wheel) zooms,
// a one-finger drag (or the mouse) moves it, two fingers rotate it.
#pragma once

#include "app/SuperViewController.h"
#include "platform/widgets/ImageView.h"

#include <QPointF>
#include <QPointer>

// The picture with its accumulated scale, rotation and displacement, drawn about its centre.
class ZoomableImageView : public plat::ImageView {
    Q_OBJECT
public:
    explicit ZoomableImageView(QWidget* parent = nullptr);

    double scale() const { return scale_; }
    double rotation() const { return rotation_; } // radians
    QPointF offset() const { return offset_; }    // of the picture's centre from the view's centre
    void scaleBy(double factor);
    void rotateBy(double radians);
    void moveBy(const QPointF& delta);

Q_SIGNALS:
    // Raw gesture steps, for the page to judge.
    void pinched(double factor);
    void rotated(double radians);
    void panned(const QPointF& translation);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double scale_ = 1.0;
    double rotation_ = 0.0;
    QPointF offset_;
    QPointF lastDrag_;
    bool dragging_ = false;
};

class TaskImageDetailViewController : public SuperViewController {
    Q_OBJECT
public:
    // The largest and smallest total zoom at which a further step the same way is still taken.
    static constexpr double kMaxScale = 4.0;
    static constexpr double kMinScale = 1.0;

    explicit TaskImageDetailViewController(QObject* parent = nullptr);

    void setImageUrl(const QString& url) { imageUrl_ = url; }
    QString imageUrl() const { return imageUrl_; }

    // One zoom step of `scale` (relative to the last taken step). Refused while enlarging beyond 4 or
    // shrinking below 1 in total; answers whether the step was taken.
    bool imagePinClickIndex(double scale);
    // Turns the picture by `radians` more.
    void rotateView(double radians);
    // Moves the picture's centre by `translation`.
    void imagePanClick(const QPointF& translation);

    double totalScale() const { return totalScale_; }
    ZoomableImageView* selfImage() const { return selfImage_; }

protected:
    void viewDidLoad() override;

private:
    QString imageUrl_;
    QPointer<ZoomableImageView> selfImage_;
    double totalScale_ = 1.0;
    // What a pinch has gathered since its last taken step (a refused step keeps gathering).
    double pendingPinch_ = 1.0;
};
