// Tessaly worker client — the device's camera as a frame source.
#include "QtVideoCapture.h"

#include "platform/foundation/PluginFactories.h"

#include "platform/foundation/Permissions.h"

#include <QCamera>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <cstring>

// Logs to the tessaly.platform.videocapture category.
Q_LOGGING_CATEGORY(lcVideoCapture, "tessaly.platform.videocapture")

namespace plat {
namespace {

// Copies one luminance sample per pixel (every `step` bytes from `offset`) into a grey image.
QImage lumaImage(const uchar* bits, int stride, int width, int height, int offset, int step) {
    // Reads `width` samples per row from `bits`, `stride` bytes apart, starting `offset` bytes in
    // and `step` bytes apart.
    QImage grey(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        // The row offset is computed in qsizetype, so a large stride times a high row number does
        // not overflow int.
        const uchar* src = bits + qsizetype(y) * stride + offset;
        uchar* dst = grey.scanLine(y);
        // Packed luminance rows are copied whole. Interleaved ones are picked byte by byte.
        if (step == 1) {
            std::memcpy(dst, src, size_t(width));
        } else {
            for (int x = 0; x < width; ++x)
                dst[x] = src[x * step];
        }
    }
    return grey;
}

} // namespace

QtVideoCapture::QtVideoCapture(QObject* parent) : FrameSource(parent) {
    // Permission is checked before the device. A refusal reports NotAuthorized even when no camera
    // is present.
    const AuthorizationStatus permission = Permissions::cameraStatus();
    if (permission == AuthorizationStatus::Denied || permission == AuthorizationStatus::Restricted) {
        // On both early returns camera_ and session_ stay null. Every method below then does
        // nothing or answers false/null.
        status_ = Status::NotAuthorized;
        return;
    }
    if (!Permissions::cameraAvailable() || QMediaDevices::videoInputs().isEmpty()) {
        status_ = Status::NoCamera;
        return;
    }
    camera_ = new QCamera(QMediaDevices::defaultVideoInput(), this);
    session_ = new QMediaCaptureSession(this);
    session_->setCamera(camera_);
    sink_ = new QVideoSink(this);
    session_->setVideoSink(sink_);
    // Frames come from this sink until a preview adds its own.
    tap(sink_);
    connect(camera_, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        // Changes back to NoError are ignored. Any real error stops the camera for good (see
        // fail).
        if (error == QCamera::NoError)
            return;
        qCWarning(lcVideoCapture) << "camera failed:" << text;
        fail(Status::Failed);
    });
}

QtVideoCapture::~QtVideoCapture() {
    if (camera_)
        camera_->stop();
}

void QtVideoCapture::tap(QVideoSink* sink) {
    // The sink may report from the capture thread; the frame travels to the main thread by value (its
    // buffer is shared, not copied) and is converted only where it is decoded.
    connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // Frames arriving while the camera is not active are dropped.
        if (!frame.isValid() || !isActive())
            return;
        // Only the shared frame is captured. frameImage runs whenever the Frame's conversion is
        // asked for.
        Q_EMIT frameAvailable(Frame([frame] { return frameImage(frame); }));
    });
}

void QtVideoCapture::fail(Status status) {
    // The status stays set. start() refuses to run again after any failure.
    status_ = status;
    if (camera_)
        camera_->stop();
    Q_EMIT statusChanged();
}

void QtVideoCapture::start() {
    // A camera that failed or never existed stays off.
    if (camera_ && status_ == Status::Ready)
        camera_->start();
}

void QtVideoCapture::stop() {
    if (camera_)
        camera_->stop();
}

bool QtVideoCapture::isActive() const {
    return camera_ && camera_->isActive();
}

bool QtVideoCapture::hasTorch() const {
    // Both modes must be supported, and setTorchOn switches them together.
    return camera_ && camera_->isTorchModeSupported(QCamera::TorchOn) &&
           camera_->isFlashModeSupported(QCamera::FlashOn);
}

bool QtVideoCapture::setTorchOn(bool on) {
    if (!hasTorch())
        return false;
    camera_->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    camera_->setFlashMode(on ? QCamera::FlashOn : QCamera::FlashOff);
    // Reports what the camera says afterwards, which can differ from what was asked.
    return isTorchOn();
}

bool QtVideoCapture::isTorchOn() const {
    return camera_ && camera_->torchMode() == QCamera::TorchOn;
}

QWidget* QtVideoCapture::createPreview(QWidget* parent) {
    // No preview when permission was refused or there was no camera.
    if (!session_)
        return nullptr;
    auto* preview = new QVideoWidget(parent);
    preview->setObjectName(QStringLiteral("cameraPreview"));
    // Fills the widget and crops the picture rather than leaving bars.
    preview->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
    session_->setVideoOutput(preview);
    // The preview's own sink is tapped too, so frames keep flowing through it.
    tap(preview->videoSink());
    return preview;
}

QImage QtVideoCapture::frameImage(const QVideoFrame& source) {
    // A copy, because mapping needs a non-const frame. It shares the buffer.
    QVideoFrame frame(source);
    // An unmappable frame gives a null image, without trying toImage.
    if (!frame.map(QVideoFrame::ReadOnly))
        return QImage();
    QImage image;
    const int w = frame.width();
    const int h = frame.height();
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
    case QVideoFrameFormat::Format_Y8:
        // These formats start with a full-resolution 8-bit Y plane, so plane 0 copies straight.
        image = lumaImage(frame.bits(0), frame.bytesPerLine(0), w, h, 0, 1);
        break;
    case QVideoFrameFormat::Format_YUYV:
        // YUYV interleaves Y U Y V: Y sits at even bytes, offset 0, step 2.
        image = lumaImage(frame.bits(0), frame.bytesPerLine(0), w, h, 0, 2);
        break;
    case QVideoFrameFormat::Format_UYVY:
        // UYVY interleaves U Y V Y: Y sits at odd bytes, offset 1, step 2.
        image = lumaImage(frame.bits(0), frame.bytesPerLine(0), w, h, 1, 2);
        break;
    default:
        break;
    }
    frame.unmap();
    // Formats not listed, such as RGB, get Qt's own full conversion after unmapping.
    if (image.isNull())
        image = source.toImage();
    return image;
}

TESSALY_PLUGIN_FACTORY(FrameSource, QtVideoCapture)

} // namespace plat
