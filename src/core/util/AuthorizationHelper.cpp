// Tessaly worker client — photo-library and camera permission checks with their alerts.
#include "core/util/AuthorizationHelper.h"

#include "platform/foundation/Permissions.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace {
// Restricted and Denied both count as refused; every other status lets the check pass, including
// one the user has not yet been asked about.
bool refused(plat::AuthorizationStatus s) {
    return s == plat::AuthorizationStatus::Restricted || s == plat::AuthorizationStatus::Denied;
}
// Only this delegate index opens the Settings page; any other index just closes the alert.
constexpr int kSettingsButton = 1;
} // namespace

bool AuthorizationHelper::checkPhotoLibraryAuthorizationStatus() {
    if (refused(plat::Permissions::photoLibraryStatus())) {
        showSettingAlertStr(QStringLiteral("请在iPhone的“设置->隐私->照片”中打开本应用的访问权限"));
        return false;
    }
    return true;
}

bool AuthorizationHelper::checkCameraAuthorizationStatus() {
    // A device without a camera gets a plain notice with no Settings button, since no permission
    // could make the camera usable.
    if (!plat::Permissions::cameraAvailable()) {
        auto* alert = new plat::AlertView(QStringLiteral("提示"), QStringLiteral("该设备不支持拍照"),
                                          QStringLiteral("知道了"));
        alert->show();
        return false;
    }
    // When the status cannot be queried, the check passes without looking at any permission.
    if (!plat::Permissions::cameraStatusQueryable())
        return true;
    if (refused(plat::Permissions::cameraStatus())) {
        showSettingAlertStr(QStringLiteral("请在iPhone的“设置->隐私->相机”中打开本应用的访问权限"));
        return false;
    }
    return true;
}

void AuthorizationHelper::showSettingAlertStr(const QString& message) {
    // Below system version 8 the alert has only "知道了" and offers no way to reach Settings.
    if (plat::Device::systemMajorVersion() < 8) {
        auto* alert = new plat::AlertView(QStringLiteral("提示"), message, QStringLiteral("知道了"));
        alert->show();
        return;
    }
    auto* alert = new plat::AlertView(QStringLiteral("提示"), message, QStringLiteral("取消"),
                                      {QStringLiteral("设置")});
    alert->setDelegate([](plat::AlertView*, int index) {
        if (index != kSettingsButton)
            return;
        // The Settings address is opened only when the platform reports it can open it; otherwise
        // the tap does nothing more.
        const QUrl settings = plat::UrlOpener::settingsUrl();
        if (plat::UrlOpener::canOpenUrl(settings))
            plat::UrlOpener::openUrl(settings);
    });
    alert->show();
}
