// Tessaly worker client — the camera session on Qt Multimedia's default camera.
#pragma once

#include "platform/media/CameraSession.h"

#include <QObject>
#include <QPointer>

// Forward declarations keep Qt Multimedia's headers out of this header.
class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QVideoWidget;

// Implements CameraSession on the system's default video input, with still capture and an optional
// preview widget.
class QtCameraSession : public QObject, public plat::CameraSession {
    Q_OBJECT
public:
    QtCameraSession();
    ~QtCameraSession() override;

    bool hasVideoInput() const override;
    QWidget* preview() override;
    void start() override;
    void stop() override;
    bool isReadyForCapture() const override;
    void capture() override;

private:
    // These three are created together by start() and owned as children, so they are either all
    // null or all set.
    QCamera* camera_ = nullptr;
    QMediaCaptureSession* session_ = nullptr;
    QImageCapture* capture_ = nullptr;
    // Guarded because the preview belongs to whatever widget it was put into.
    QPointer<QVideoWidget> preview_;
};
