// Tessaly worker client — frame sources: injected images, and the choice of the source for a scanner.
#include "platform/media/FrameSource.h"

#include "platform/media/MediaPlugins.h"

#include <QTimer>

namespace plat {
namespace {

FrameSourceFactory& factory() {
    static FrameSourceFactory f;
    return f;
}

} // namespace

ImageFrameSource::ImageFrameSource(QList<QImage> images, int intervalMs, bool loop, QObject* parent)
    : FrameSource(parent), images_(std::move(images)), loop_(loop) {
    // With an interval of 0 or less no timer is made, so frames go out only when a caller invokes
    // emitNext().
    if (intervalMs > 0) {
        timer_ = new QTimer(this);
        timer_->setInterval(intervalMs);
        connect(timer_, &QTimer::timeout, this, [this] {
            // The timer stops itself the first time emitNext() refuses, that is when the source is
            // inactive, has no images, or has reached the end of a list that does not loop.
            if (!emitNext())
                timer_->stop();
        });
    }
}

void ImageFrameSource::start() {
    ++starts_;
    // The start is counted even when it is refused; a source that is already active keeps its
    // place, and any status other than Ready keeps it idle.
    if (active_ || status_ != Status::Ready)
        return;
    active_ = true;
    // Each accepted start rewinds, so the list plays again from its first image.
    next_ = 0;
    if (timer_)
        timer_->start();
}

void ImageFrameSource::stop() {
    ++stops_;
    active_ = false;
    if (timer_)
        timer_->stop();
}

void ImageFrameSource::setStatus(Status status) {
    status_ = status;
    // Any status other than Ready also stops the source, which adds one to the stop count even
    // when it was not running.
    if (status_ != Status::Ready)
        stop();
    Q_EMIT statusChanged();
}

bool ImageFrameSource::setTorchOn(bool on) {
    // The state changes only when a torch is present and switching works: after setTorch(true,
    // false), setTorchOn(true) leaves the torch off and returns false.
    if (torch_ && torchSwitches_)
        torchOn_ = on;
    return torchOn_;
}

void ImageFrameSource::setTorch(bool present, bool switches) {
    torch_ = present;
    torchSwitches_ = switches;
}

bool ImageFrameSource::emitNext() {
    if (!active_ || images_.isEmpty())
        return false;
    // With three looping images, the frame after index 2 finds next_ at 3 and goes back to 0.
    if (next_ >= images_.size()) {
        if (!loop_)
            return false;
        next_ = 0;
    }
    ++emitted_;
    Q_EMIT frameAvailable(Frame(images_.at(next_++)));
    return true;
}

void ImageFrameSource::setImages(QList<QImage> images) {
    images_ = std::move(images);
    // Only the position is reset; whether the source is active and its timer stay as they were.
    next_ = 0;
}

FrameSource* createFrameSource(QObject* parent) {
    // An installed factory takes precedence over the media plugin.
    if (factory())
        return factory()(parent);
    if (std::unique_ptr<FrameSource> camera = createMedia<FrameSource>()) {
        camera->setParent(parent);
        // Ownership passes from the unique_ptr to the Qt parent.
        return camera.release();
    }
    // Without the media plugin there is no camera: the screen says so and offers the photo road.
    auto* none = new ImageFrameSource({}, 0, false, parent);
    none->setStatus(FrameSource::Status::NoCamera);
    return none;
}

void setFrameSourceFactory(FrameSourceFactory f) {
    factory() = std::move(f);
}

} // namespace plat
