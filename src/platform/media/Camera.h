// Tessaly worker client — the camera picker (one photo taken with the device's camera) and the saved-photos
// album that camera shots are written to.
#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace plat {

class Camera;
class CameraSession;

class CameraDelegate {
public:
    virtual ~CameraDelegate() = default;
    // The photo as taken (not edited).
    virtual void cameraDidFinishPicking(Camera* camera, const QImage& originalImage) = 0;
    virtual void cameraDidCancel(Camera* camera) = 0;
};

// Uses the device's default camera through the media plugin, loaded when a camera is first asked for. It lies
// over the whole window as a layer with the live picture, "拍照" ("takeButton") and "取消" ("cancelButton");
// it does not close itself: the presenter calls dismiss() from the delegate callbacks. Tests inject shots
// with setResponderForTesting.
class Camera : public QWidget {
    Q_OBJECT
public:
    explicit Camera(QWidget* parent = nullptr);
    ~Camera() override;

    // Whether the device has a camera source (a test responder counts as one); false when the media plugin
    // is missing.
    static bool isAvailable();

    bool allowsEditing = false; // asked for by callers; the desktop camera has no editing step
    CameraDelegate* delegate = nullptr;

    void present(QWidget* window);
    void dismiss();

    // Tests: when set, present() shows nothing and delivers the responder's shot from the event loop
    // (nullopt: the worker cancelled). An empty function goes back to the real camera.
    using Responder = std::function<std::optional<QImage>()>;
    static void setResponderForTesting(Responder responder);
    static int presentationCount();

private:
    void take();
    void cancel();

    std::unique_ptr<CameraSession> session_;
    QPushButton* takeButton_ = nullptr;
    bool answered_ = false;
};

// Writes a photo into the photo library's folder as a JPEG (the saved-photos album) and reports its asset
// address from the event loop, or an empty QUrl when it could not be written.
void writeImageToSavedPhotosAlbum(const QImage& image, QObject* context, std::function<void(QUrl)> done);

} // namespace plat
