// Tessaly worker client — the full-screen picture of an order's goods: pinch (or the mouse wheel) zooms,
// a one-finger drag (or the mouse) moves it, two fingers rotate it.
#include "orders/TaskImageDetailViewController.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtMath>

namespace {
// One wheel notch zooms by this factor.
constexpr double kWheelStep = 1.1;
} // namespace

// Grabbing the pinch gesture and accepting touch events is what makes event() receive
// QGestureEvent.
ZoomableImageView::ZoomableImageView(QWidget* parent) : plat::ImageView(parent) {
    setContentMode(ContentMode::ScaleAspectFit);
    grabGesture(Qt::PinchGesture);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setCursor(Qt::OpenHandCursor);
}

// Relative: the factor multiplies the current scale. update() only schedules a repaint, and
// paintEvent applies the scale.
void ZoomableImageView::scaleBy(double factor) {
    scale_ *= factor;
    update();
}

void ZoomableImageView::rotateBy(double radians) {
    rotation_ += radians;
    update();
}

void ZoomableImageView::moveBy(const QPointF& delta) {
    offset_ += delta;
    update();
}

// Gestures only emit signals here; the view changes itself only through scaleBy, rotateBy and
// moveBy, which the page calls. A pinch's scaleFactor is the step since its last update. The
// rotation sent is the angle's change since the last update, in radians. Every gesture event is
// consumed, with or without a pinch.
bool ZoomableImageView::event(QEvent* event) {
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            const auto changed = pinch->changeFlags();
            if (changed & QPinchGesture::ScaleFactorChanged)
                Q_EMIT pinched(pinch->scaleFactor());
            if (changed & QPinchGesture::RotationAngleChanged)
                Q_EMIT rotated(qDegreesToRadians(pinch->rotationAngle() - pinch->lastRotationAngle()));
            gestures->accept(pinch);
        }
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* native = static_cast<QNativeGestureEvent*>(event);
        // A trackpad zoom value is a change, so 0.05 becomes a factor of 1.05; the rotate value is
        // in degrees.
        if (native->gestureType() == Qt::ZoomNativeGesture)
            Q_EMIT pinched(1.0 + native->value());
        else if (native->gestureType() == Qt::RotateNativeGesture)
            Q_EMIT rotated(qDegreesToRadians(native->value()));
        return true;
    }
    return plat::ImageView::event(event);
}

// Translate to the centre plus offset, then rotate, then scale, then draw centred on the origin.
// Zoom and rotation therefore pivot on the picture's centre. An 800x600 picture in a 400x400 view
// fits to 400x300 and is drawn from (-200, -150).
void ZoomableImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap picture = image();
    if (picture.isNull())
        return;
    QSizeF fitted = picture.deviceIndependentSize();
    fitted.scale(size(), Qt::KeepAspectRatio);
    painter.translate(QPointF(width() / 2.0, height() / 2.0) + offset_);
    painter.rotate(qRadiansToDegrees(rotation_));
    painter.scale(scale_, scale_);
    painter.drawPixmap(QRectF(QPointF(-fitted.width() / 2, -fitted.height() / 2), fitted), picture,
                       QRectF(QPointF(0, 0), picture.size()));
}

void ZoomableImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    lastDrag_ = event->position();
    setCursor(Qt::ClosedHandCursor);
}

// The delta runs from the previous move, not from the press, so successive moveBy calls add up to
// the whole drag.
void ZoomableImageView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    const QPointF delta = event->position() - lastDrag_;
    lastDrag_ = event->position();
    Q_EMIT panned(delta);
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
}

void ZoomableImageView::wheelEvent(QWheelEvent* event) {
    // 120 angle units make one notch. A delta of 240 emits two steps of 1.1 (1.21 in total);
    // deltas under 120 emit nothing.
    const int notches = event->angleDelta().y() / 120;
    for (int i = 0; i < std::abs(notches); ++i)
        Q_EMIT pinched(notches > 0 ? kWheelStep : 1.0 / kWheelStep);
    event->accept();
}

TaskImageDetailViewController::TaskImageDetailViewController(QObject* parent) : SuperViewController(parent) {}

void TaskImageDetailViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    totalScale_ = 1.0;
    QWidget* root = view();
    root->setStyleSheet(QStringLiteral("background-color: black;"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    selfImage_ = new ZoomableImageView(root);
    selfImage_->setObjectName(QStringLiteral("selfImage"));
    layout->addWidget(selfImage_);
    selfImage_->setImageWithURL(QUrl(imageUrl_), QStringLiteral("pic_none"));
    // A refused step is not lost: factors keep multiplying in pendingPinch_ and go out as one step
    // with the next pinch. Only a taken step resets it to 1.
    connect(selfImage_, &ZoomableImageView::pinched, this, [this](double factor) {
        pendingPinch_ *= factor;
        if (imagePinClickIndex(pendingPinch_))
            pendingPinch_ = 1.0;
    });
    connect(selfImage_, &ZoomableImageView::rotated, this, &TaskImageDetailViewController::rotateView);
    connect(selfImage_, &ZoomableImageView::panned, this, &TaskImageDetailViewController::imagePanClick);
}

// At total 3.9, a 1.1 step is taken (4.29); the next enlarging step is refused. A shrinking step
// is still taken because 4.29 is above 1.
bool TaskImageDetailViewController::imagePinClickIndex(double scale) {
    // Judged before the step, so one step may carry the total a little past the bounds.
    if ((scale > 1 && totalScale_ > kMaxScale) || (scale < 1 && totalScale_ < kMinScale))
        return false;
    if (selfImage_)
        selfImage_->scaleBy(scale);
    totalScale_ *= scale;
    return true;
}

// Both forwarders do nothing once the view has been destroyed and the QPointer reads null.
void TaskImageDetailViewController::rotateView(double radians) {
    if (selfImage_)
        selfImage_->rotateBy(radians);
}

void TaskImageDetailViewController::imagePanClick(const QPointF& translation) {
    if (selfImage_)
        selfImage_->moveBy(translation);
}
