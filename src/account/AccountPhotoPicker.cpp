// Tessaly worker client — one photo for the account screens, taken with the camera or chosen from the
// photo library, after the permission and availability checks.
#include "account/AccountPhotoPicker.h"

#include "core/util/AuthorizationHelper.h"
#include "core/util/PhotoLibrarySetting.h"
#include "core/util/Toast.h"
#include "platform/foundation/Permissions.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"

// context_ is a QPointer, so it reads null once the context is destroyed, and finish then reports
// nothing.
AccountPhotoPicker::AccountPhotoPicker(QObject* context, Done done)
    : context_(context), done_(std::move(done)) {}

// When a check refuses, no picker is created. Otherwise a heap instance becomes the delegate and
// lives until one of the delegate callbacks calls deleteLater.
bool AccountPhotoPicker::pick(Source source, QWidget* window, QObject* context, Done done) {
    if (source == Source::Camera) {
        // The permission check tells a device without a camera apart ("该设备不支持拍照").
        plat::Permissions::setCameraAvailable(plat::Camera::isAvailable());
        // The availability must be set before this check so the check can tell a device with no
        // camera apart from a refused permission.
        if (!AuthorizationHelper::checkCameraAuthorizationStatus())
            return false;
        auto* self = new AccountPhotoPicker(context, std::move(done));
        auto* camera = new plat::Camera;
        camera->allowsEditing = false;
        camera->delegate = self;
        camera->present(window);
        return true;
    }
    if (!AuthorizationHelper::checkPhotoLibraryAuthorizationStatus())
        return false;
    usePhotoLibrarySetting();
    auto* self = new AccountPhotoPicker(context, std::move(done));
    auto* picker = new plat::ImagePicker;
    picker->photosOnly = true;
    picker->allowsMultipleSelection = false;
    // Minimum and maximum of 1 allow exactly one photo.
    picker->minimumNumberOfSelection = 1;
    picker->maximumNumberOfSelection = 1;
    picker->showsNumberOfSelectedAssets = false;
    picker->delegate = self;
    picker->present(window);
    return true;
}

void AccountPhotoPicker::imagePickerDidFinishPicking(plat::ImagePicker* picker,
                                                     const QList<QUrl>& assetURLs) {
    picker->dismiss();
    // An empty selection ends like a cancel: no callback.
    if (assetURLs.isEmpty())
        return deleteLater();
    // The lookup is asynchronous and the lambda captures `this`. That is sound because deleteLater
    // runs only inside the lambda. A missing asset or null image shows a toast only while the
    // context still lives.
    plat::PhotoLibrary::shared().assetForURL(assetURLs.first(),
                                             [this](std::optional<plat::PhotoAsset> asset) {
                                                 if (!asset || asset->fullScreenImage.isNull()) {
                                                     if (context_)
                                                         showToast(QStringLiteral("照片读取失败，请重试"));
                                                     return deleteLater();
                                                 }
                                                 finish(asset->fullScreenImage);
                                             });
}

void AccountPhotoPicker::imagePickerDidCancel(plat::ImagePicker* picker) {
    picker->dismiss();
    deleteLater();
}

void AccountPhotoPicker::cameraDidFinishPicking(plat::Camera* camera, const QImage& originalImage) {
    camera->dismiss();
    finish(originalImage);
}

void AccountPhotoPicker::cameraDidCancel(plat::Camera* camera) {
    camera->dismiss();
    deleteLater();
}

// Reports only when the context is alive and `done` is set; the picker deletes itself either way.
void AccountPhotoPicker::finish(const QImage& image) {
    if (context_ && done_)
        done_(image);
    deleteLater();
}

void AccountPhotoPicker::askSource(const QStringList& titles, QObject* context,
                                   std::function<void(int)> chosen) {
    auto* sheet = new plat::ActionSheet(QString(), QStringLiteral("取消"), QString(), titles);
    sheet->setObjectName(QStringLiteral("photoSheet"));
    // The sheet can outlive the context; `alive` drops a press that arrives after the context is
    // gone.
    QPointer<QObject> alive(context);
    sheet->setDelegate([alive, chosen = std::move(chosen)](plat::ActionSheet*, int index) {
        if (alive && chosen)
            chosen(index);
    });
    sheet->show();
}

// Only indices 0 and 1, the two titles, pick a source; the cancel button does nothing. With
// cameraIndex 1, index 1 opens the camera and index 0 opens the library.
void AccountPhotoPicker::pickForSheetButton(int index, int cameraIndex, QWidget* window, QObject* context,
                                            Done done) {
    if (index != 0 && index != 1)
        return;
    pick(index == cameraIndex ? Source::Camera : Source::PhotoLibrary, window, context, std::move(done));
}
