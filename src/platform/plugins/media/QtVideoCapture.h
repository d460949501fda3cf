// Tessaly worker client — the device's camera as a frame source (in the media plugin).
#pragma once

#include "platform/media/FrameSource.h"

#include <QPointer>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace plat {

// The default video input through QCamera and a QMediaCaptureSession; frames are tapped from the video sink
// of the preview (or of a sink of its own while no preview exists). A missing camera, a refused
// permission or a camera error show in status().
class QtVideoCapture : public FrameSource {
    Q_OBJECT
public:
    explicit QtVideoCapture(QObject* parent = nullptr);
    ~QtVideoCapture() override;

    void start() override;
    void stop() override;
    bool isActive() const override;
    Status status() const override { return status_; }

    // Only a device with both a torch and a flash is switched (both together).
    bool hasTorch() const override;
    bool setTorchOn(bool on) override;
    bool isTorchOn() const override;

    QWidget* createPreview(QWidget* parent) override;

    // The luminance of a camera frame as an 8-bit grey image (the Y plane where the format has one),
    // else the frame's own conversion. Safe on any thread.
    static QImage frameImage(const QVideoFrame& frame);

private:
    void tap(QVideoSink* sink);
    void fail(Status status);

    QCamera* camera_ = nullptr;
    QMediaCaptureSession* session_ = nullptr;
    QVideoSink* sink_ = nullptr;
    Status status_ = Status::Ready;
};

} // namespace plat
