// Tessaly worker client — the live camera behind the camera picker: the device's default camera with a
// preview and one still capture at a time. Made by the media plugin (see MediaPlugins.h).
#pragma once

#include <QImage>
#include <QString>
#include <functional>

class QWidget;

namespace plat {

class CameraSession {
public:
    static constexpr char kFactoryName[] = "camera-session";
    virtual ~CameraSession() = default;

    // Whether the device has a camera at all.
    virtual bool hasVideoInput() const = 0;
    // The live picture, made on the first call and parentless: the caller puts it into its own widgets.
    virtual QWidget* preview() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isReadyForCapture() const = 0;
    virtual void capture() = 0;

    // Called from the event loop.
    std::function<void(bool ready)> readyForCaptureChanged;
    std::function<void(const QImage& image)> imageCaptured;
    std::function<void(const QString& error)> captureFailed;
};

} // namespace plat
