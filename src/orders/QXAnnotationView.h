// Tessaly worker client — an order's pin on the order map: a 32 x 32 image that cycles through its frames.
#pragma once

#include "platform/foundation/Timer.h"
#include "platform/map/AnnotationView.h"
#include "platform/widgets/AlignedPicture.h"

#include <QList>
#include <QPixmap>
#include <QPointer>

// objectName "QXAnnotationView", with the property "index" (the order's position in the map's list), so
// tests and journeys find a pin. The pin draws its frame itself (one widget a pin: the map moves, shows and
// paints many of them at every step).
class QXAnnotationView : public plat::AnnotationView {
    Q_OBJECT
public:
    static constexpr int kSide = 32;
    static constexpr double kSecondsPerImage = 0.5;

    QXAnnotationView(plat::PointAnnotation* annotation, const QString& reuseIdentifier,
                     QWidget* parent = nullptr);
    ~QXAnnotationView() override;

    const QList<QPixmap>& annotationImages() const { return annotationImages_; }
    // Stores the frames and restarts the cycle (updateImageView).
    void setAnnotationImages(const QList<QPixmap>& images);
    // Shows the first frame and, with more than one, moves on every kSecondsPerImage without end.
    void updateImageView();

    // The frame on show, drawn at its own size in the middle of the pin (null while there is none).
    QPixmap currentAnnotationImage() const;
    // The frame on show (0 while there is none).
    int currentImage() const { return current_; }
    // The cycle's timer while it runs (a single frame needs none).
    plat::Timer* animationTimer() const { return timer_; }

    qsizetype index() const { return index_; }
    void setIndex(qsizetype index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showImage(int i);

    QList<QPixmap> annotationImages_;
    QPointer<plat::Timer> timer_;
    int current_ = 0;
    qsizetype index_ = -1;
    // The frame scaled to the screen's pixels when its own do not match them, made once per frame and ratio.
    plat::AlignedPicture picture_;
};
