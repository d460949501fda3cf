// Tessaly worker client — the camera picker (one photo taken with the device's camera) and the saved-photos
// album that camera shots are written to.
#include "platform/media/Camera.h"

#include "platform/media/CameraSession.h"
#include "platform/media/MediaPlugins.h"
#include "platform/media/PhotoLibrary.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcCamera, "tessaly.platform.camera")

namespace plat {
namespace {

// A function-local static, made on first use and shared by every Camera. An empty function means
// no test responder is set.
Camera::Responder& responder() {
    static Camera::Responder r;
    return r;
}

// Counts every present() call across all Camera objects, including calls answered by the test
// responder.
int& presentations() {
    static int n = 0;
    return n;
}

} // namespace

Camera::Camera(QWidget* parent) : QWidget(parent) {
    setObjectName("camera");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("#camera { background: black; }");
}

Camera::~Camera() {
    if (session_)
        session_->stop();
}

bool Camera::isAvailable() {
    if (responder())
        return true;
    // A session is made and dropped only to ask whether there is a video input. If the plugin
    // cannot create one, the camera is unavailable.
    const std::unique_ptr<CameraSession> probe = createMedia<CameraSession>();
    return probe && probe->hasVideoInput();
}

void Camera::setResponderForTesting(Responder r) {
    responder() = std::move(r);
}
int Camera::presentationCount() {
    return presentations();
}

void Camera::present(QWidget* window) {
    ++presentations();
    if (responder()) {
        // The responder's answer comes from a zero-delay timer, so the delegate hears back after
        // present() returns. answered_ makes the answer one-shot.
        QTimer::singleShot(0, this, [this] {
            if (answered_)
                return;
            answered_ = true;
            std::optional<QImage> shot = responder()();
            if (!delegate)
                return;
            if (shot)
                delegate->cameraDidFinishPicking(this, *shot);
            else
                delegate->cameraDidCancel(this);
        });
        return;
    }
    QString error;
    session_ = createMedia<CameraSession>(&error);
    if (!session_) {
        // No media plugin: the camera cannot open, which reads as the worker closing it.
        qCWarning(lcCamera) << "camera unavailable:" << error;
        // Cancelling from the event loop lets the caller's present() return before cameraDidCancel
        // fires, so the delegate may dismiss() safely.
        QTimer::singleShot(0, this, [this] { cancel(); });
        return;
    }
    // The layer is reparented onto the top-level window and sized to its rect once, here. With no
    // window it stays parentless.
    QWidget* top = window ? window->window() : nullptr;
    setParent(top);
    if (top)
        setGeometry(top->rect());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(session_->preview(), 1);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(80);
    auto* barLayout = new QHBoxLayout(bar);
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), bar);
    cancelButton->setObjectName("cancelButton");
    takeButton_ = new QPushButton(QStringLiteral("拍照"), bar);
    takeButton_->setObjectName("takeButton");
    // The take button stays disabled until the session reports it is ready through
    // readyForCaptureChanged.
    takeButton_->setEnabled(false);
    barLayout->addWidget(cancelButton);
    barLayout->addStretch(1);
    barLayout->addWidget(takeButton_);
    layout->addWidget(bar);
    connect(cancelButton, &QPushButton::clicked, this, &Camera::cancel);
    connect(takeButton_, &QPushButton::clicked, this, &Camera::take);

    // The QPointer makes a late readiness report do nothing once the button has been destroyed
    // with the layer.
    QPointer<QPushButton> takeButton(takeButton_);
    session_->readyForCaptureChanged = [takeButton](bool ready) {
        if (takeButton)
            takeButton->setEnabled(ready);
    };
    // answered_ is shared with cancel(). Whichever happens first reports, and any later shot or
    // cancel is ignored.
    session_->imageCaptured = [this](const QImage& image) {
        if (answered_)
            return;
        answered_ = true;
        if (delegate)
            delegate->cameraDidFinishPicking(this, image);
    };
    // A failed capture is only logged. The picker stays open, so the worker can press take again
    // or cancel.
    session_->captureFailed = [](const QString& text) { qCWarning(lcCamera) << "capture failed:" << text; };
    session_->start();
    show();
    raise();
}

void Camera::take() {
    if (session_)
        session_->capture();
}

void Camera::cancel() {
    if (answered_)
        return;
    answered_ = true;
    if (delegate)
        delegate->cameraDidCancel(this);
}

void Camera::dismiss() {
    if (session_)
        session_->stop();
    hide();
    // deleteLater rather than delete, because dismiss() is called from delegate callbacks that run
    // inside this object's own lambdas and slots.
    deleteLater();
}

void writeImageToSavedPhotosAlbum(const QImage& image, QObject* context, std::function<void(QUrl)> done) {
    QUrl url;
    const QString folder = PhotoLibrary::shared().rootPath();
    // mkpath also succeeds when the folder already exists. Any failing condition leaves url empty,
    // and done still receives it.
    if (!image.isNull() && !folder.isEmpty() && QDir().mkpath(folder)) {
        const QString stem = "IMG_" + QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss_zzz");
        QString path = QDir(folder).filePath(stem + ".jpg");
        // On a name clash the loop tries stem_1.jpg, then stem_2.jpg, and so on, until a name is
        // free.
        for (int n = 1; QFile::exists(path); ++n)
            path = QDir(folder).filePath(QString("%1_%2.jpg").arg(stem).arg(n));
        QImageWriter writer(path, "jpeg");
        writer.setQuality(95);
        if (writer.write(image)) {
            // Only the owner may read or write the saved shot.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            url = QUrl::fromLocalFile(path);
        } else
            qCWarning(lcCamera) << "could not write a camera shot:" << writer.errorString();
    }
    QPointer<QObject> guard(context);
    // The timer is owned by context, and guard checks it again, so done never runs after the
    // context is gone.
    QTimer::singleShot(0, context, [guard, url, done = std::move(done)] {
        if (guard)
            done(url);
    });
}

} // namespace plat
