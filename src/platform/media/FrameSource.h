// Tessaly worker client — pictures for the code scanner: one frame, and the sources that deliver them (the
// device's camera, or images injected by tests and benchmarks).
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace plat {

// One picture of a source. A camera frame keeps its own buffer and becomes a QImage only when it is asked
// for, on the decoding thread, so the main thread never converts pictures it does not show.
class Frame {
public:
    Frame() = default;
    explicit Frame(QImage image) : image_(std::move(image)) {}
    // `convert` runs on whichever thread calls toImage(); it must be safe to call there.
    explicit Frame(std::function<QImage()> convert) : convert_(std::move(convert)) {}

    bool isNull() const { return image_.isNull() && !convert_; }
    QImage toImage() const { return convert_ ? convert_() : image_; }

private:
    QImage image_;
    std::function<QImage()> convert_;
};

// Delivers frames on the main thread while it runs. Sources that draw their own live picture (the camera)
// give a preview widget; for the others the viewer draws the frames itself.
class FrameSource : public QObject {
    Q_OBJECT
public:
    enum class Status {
        Ready,         // frames come (or will once started)
        NoCamera,      // the device has no camera
        NotAuthorized, // the worker has not allowed the camera
        Failed,        // the camera reported an error
    };

    // The device's camera comes from the media plugin under this name (see MediaPlugins.h).
    static constexpr char kFactoryName[] = "frame-source";

    explicit FrameSource(QObject* parent = nullptr) : QObject(parent) {}

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual Status status() const { return Status::Ready; }

    // The torch, where the device has one usable for scanning. setTorchOn answers whether the torch is on
    // afterwards, as the device reports it.
    virtual bool hasTorch() const { return false; }
    virtual bool setTorchOn(bool on) {
        Q_UNUSED(on);
        return false;
    }
    virtual bool isTorchOn() const { return false; }

    // The live picture as a widget of `parent`, or null when the viewer should draw the frames.
    virtual QWidget* createPreview(QWidget* parent) {
        Q_UNUSED(parent);
        return nullptr;
    }

Q_SIGNALS:
    void frameAvailable(const plat::Frame& frame);
    void statusChanged();
};

// A source of given images: each start() plays the list from its first image, one frame every
// `intervalMs` (looping when `loop`); with an interval of 0 frames go out only through emitNext().
class ImageFrameSource : public FrameSource {
    Q_OBJECT
public:
    explicit ImageFrameSource(QList<QImage> images, int intervalMs = 0, bool loop = true,
                              QObject* parent = nullptr);

    void start() override;
    void stop() override;
    bool isActive() const override { return active_; }
    Status status() const override { return status_; }
    void setStatus(Status status);

    bool hasTorch() const override { return torch_; }
    bool setTorchOn(bool on) override;
    bool isTorchOn() const override { return torchOn_; }
    // Tests: whether the device reports a torch, and whether switching it works.
    void setTorch(bool present, bool switches = true);

    // Emits the next image now (when active); false when inactive or the list has run out.
    bool emitNext();
    // Replaces the images (the next frame is the first one).
    void setImages(QList<QImage> images);

    int startCount() const { return starts_; }
    int stopCount() const { return stops_; }
    int framesEmitted() const { return emitted_; }

private:
    QList<QImage> images_;
    QTimer* timer_ = nullptr;
    bool loop_;
    bool active_ = false;
    int next_ = 0;
    int starts_ = 0;
    int stops_ = 0;
    int emitted_ = 0;
    Status status_ = Status::Ready;
    bool torch_ = false;
    bool torchSwitches_ = true;
    bool torchOn_ = false;
};

// Makes the frame source of a new scanner: the device's camera, unless a factory is installed (tests,
// benchmarks). An empty factory goes back to the camera.
using FrameSourceFactory = std::function<FrameSource*(QObject* parent)>;
FrameSource* createFrameSource(QObject* parent);
void setFrameSourceFactory(FrameSourceFactory factory);

} // namespace plat
