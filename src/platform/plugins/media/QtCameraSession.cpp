// Tessaly worker client — the camera session on Qt Multimedia's default camera.
#include "QtCameraSession.h"

#include "platform/foundation/PluginFactories.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoWidget>

QtCameraSession::QtCameraSession() = default;

// The capture objects are children of this session and go with it. Only the running camera is
// stopped first.
QtCameraSession::~QtCameraSession() {
    if (camera_)
        camera_->stop();
}

bool QtCameraSession::hasVideoInput() const {
    // Asks Qt Multimedia on every call, so a camera plugged in later counts.
    return !QMediaDevices::videoInputs().isEmpty();
}

// Made once, on first request, without a parent. It is attached to the session if start() already
// ran, otherwise start() attaches it.
QWidget* QtCameraSession::preview() {
    if (!preview_) {
        preview_ = new QVideoWidget;
        preview_->setObjectName("cameraPreview");
        // The QPointer is null again if the widget was deleted elsewhere, and a later call then
        // makes a new one.
        if (session_)
            session_->setVideoOutput(preview_.data());
    }
    return preview_;
}

void QtCameraSession::start() {
    // The camera, session and capture objects are built together on the first start only. Later
    // starts just restart the same camera.
    if (!camera_) {
        camera_ = new QCamera(QMediaDevices::defaultVideoInput(), this);
        session_ = new QMediaCaptureSession(this);
        capture_ = new QImageCapture(this);
        session_->setCamera(camera_);
        session_->setImageCapture(capture_);
        if (preview_)
            session_->setVideoOutput(preview_.data());
        // Each Qt signal is forwarded to its callback only when that callback is set.
        connect(capture_, &QImageCapture::readyForCaptureChanged, this, [this](bool ready) {
            if (readyForCaptureChanged)
                readyForCaptureChanged(ready);
        });
        connect(capture_, &QImageCapture::imageAvailable, this, [this](int, const QVideoFrame& frame) {
            const QImage image = frame.toImage();
            // A frame that cannot convert to an image is dropped without reporting a failure.
            if (!image.isNull() && imageCaptured)
                imageCaptured(image);
        });
        connect(capture_, &QImageCapture::errorOccurred, this,
                [this](int, QImageCapture::Error, const QString& text) {
                    if (captureFailed)
                        captureFailed(text);
                });
    }
    camera_->start();
}

void QtCameraSession::stop() {
    if (camera_)
        camera_->stop();
}

// False before the first start(), when no capture object exists yet.
bool QtCameraSession::isReadyForCapture() const {
    return capture_ && capture_->isReadyForCapture();
}

// A request made while not ready is ignored, not queued.
void QtCameraSession::capture() {
    if (isReadyForCapture())
        capture_->capture();
}

TESSALY_PLUGIN_FACTORY(plat::CameraSession, QtCameraSession)
