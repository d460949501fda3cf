// Tessaly worker client — an order's pin on the order map: a 32 x 32 image that cycles through its frames.
#include "orders/QXAnnotationView.h"

#include "platform/foundation/Timer.h"

#include <QPainter>

QXAnnotationView::QXAnnotationView(plat::PointAnnotation* annotation, const QString& reuseIdentifier,
                                   QWidget* parent)
    : plat::AnnotationView(annotation, reuseIdentifier, parent) {
    setObjectName(QStringLiteral("QXAnnotationView"));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kSide, kSide);
    // The pin image stands on its tip: the view's bottom edge marks the place.
    setCenterOffset(QPointF(0, -kSide / 2.0));
}

QXAnnotationView::~QXAnnotationView() = default;

void QXAnnotationView::setAnnotationImages(const QList<QPixmap>& images) {
    annotationImages_ = images;
    updateImageView();
}

void QXAnnotationView::updateImageView() {
    if (timer_)
        timer_->invalidate();
    timer_ = nullptr;
    current_ = 0;
    update();
    if (annotationImages_.isEmpty())
        return;
    showImage(0);
    // One frame repeated looks the same at every tick, so only a real cycle gets a timer.
    if (annotationImages_.size() > 1)
        timer_ = plat::Timer::scheduled(this, kSecondsPerImage, true, [this](plat::Timer*) {
            showImage(int((current_ + 1) % annotationImages_.size()));
        });
}

void QXAnnotationView::showImage(int i) {
    current_ = i;
    update();
}

QPixmap QXAnnotationView::currentAnnotationImage() const {
    return current_ < annotationImages_.size() ? annotationImages_.at(current_) : QPixmap();
}

void QXAnnotationView::paintEvent(QPaintEvent*) {
    const QPixmap image = currentAnnotationImage();
    if (image.isNull())
        return;
    // At its own size in the middle, on whole pixels.
    QRectF target(QPointF(0, 0), QSizeF(image.size()) / image.devicePixelRatio());
    target.moveCenter(QRectF(rect()).center());
    QPainter painter(this);
    picture_.draw(painter, image, target, devicePixelRatioF());
}

void QXAnnotationView::setIndex(qsizetype index) {
    index_ = index;
    setProperty("index", QVariant::fromValue(qlonglong(index)));
}
