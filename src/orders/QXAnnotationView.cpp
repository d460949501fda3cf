// Tessaly worker client — an order's pin on the order map: a 32 x 32 image that cycles through its frames.
#include "orders/QXAnnotationView.h"

#include "platform/foundation/Timer.h"
#include "platform/widgets/ImageView.h"

QXAnnotationView::QXAnnotationView(plat::PointAnnotation* annotation, const QString& reuseIdentifier,
                                   QWidget* parent)
    : plat::AnnotationView(annotation, reuseIdentifier, parent) {
    setObjectName(QStringLiteral("QXAnnotationView"));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kSide, kSide);
    // The pin image stands on its tip: the view's bottom edge marks the place.
    setCenterOffset(QPointF(0, -kSide / 2.0));
    annotationImageView_ = new plat::ImageView(this);
    annotationImageView_->setObjectName(QStringLiteral("annotationImageView"));
    annotationImageView_->setGeometry(rect());
    annotationImageView_->setContentMode(plat::ImageView::ContentMode::Center);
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
    if (annotationImages_.isEmpty()) {
        annotationImageView_->setImage(QPixmap());
        return;
    }
    showImage(0);
    // One frame repeated looks the same at every tick, so only a real cycle gets a timer.
    if (annotationImages_.size() > 1)
        timer_ = plat::Timer::scheduled(this, kSecondsPerImage, true, [this](plat::Timer*) {
            showImage(int((current_ + 1) % annotationImages_.size()));
        });
}

void QXAnnotationView::showImage(int i) {
    current_ = i;
    annotationImageView_->setImage(annotationImages_.at(i));
}

void QXAnnotationView::setIndex(qsizetype index) {
    index_ = index;
    setProperty("index", QVariant::fromValue(qlonglong(index)));
}
