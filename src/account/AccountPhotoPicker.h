// Tessaly worker client — one photo for the account screens, taken with the camera or chosen from the
// photo library, after the permission and availability checks.
#pragma once

#include "platform/media/Camera.h"
#include "platform/media/ImagePicker.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>

// Lives from pick() until the photo arrives or the worker cancels, then deletes itself. When `context`
// goes away first, nothing is reported.
class AccountPhotoPicker : public QObject, public plat::ImagePickerDelegate, public plat::CameraDelegate {
    Q_OBJECT
public:
    enum class Source { Camera, PhotoLibrary };
    using Done = std::function<void(const QImage& originalImage)>;

    // Checks the camera's presence and permission, or the photo library's permission (the check shows its
    // own alert and false ends it there), then presents the camera or a one-photo picker over `window`.
    // `done` hears the photo as taken or chosen; a cancel tells nothing. False when a check refused.
    static bool pick(Source source, QWidget* window, QObject* context, Done done);
    // The sheet ("photoSheet") that asks where the photo comes from: the two `titles` and "取消"; `chosen`
    // hears the pressed button's index while `context` lives.
    static void askSource(const QStringList& titles, QObject* context, std::function<void(int index)> chosen);
    // What a press of button `index` of that sheet does: the camera, the library, or nothing (cancel).
    static void pickForSheetButton(int index, int cameraIndex, QWidget* window, QObject* context, Done done);

    void imagePickerDidFinishPicking(plat::ImagePicker* picker, const QList<QUrl>& assetURLs) override;
    void imagePickerDidCancel(plat::ImagePicker* picker) override;
    void cameraDidFinishPicking(plat::Camera* camera, const QImage& originalImage) override;
    void cameraDidCancel(plat::Camera* camera) override;

private:
    AccountPhotoPicker(QObject* context, Done done);
    void finish(const QImage& image);

    QPointer<QObject> context_;
    Done done_;
};
