// Tessaly worker client — photo-library and camera permission checks with their alerts.
#pragma once

#include <QString>

class AuthorizationHelper {
public:
    // True when the photo library may be used; when denied or restricted, shows the settings alert.
    static bool checkPhotoLibraryAuthorizationStatus();
    // True when the camera may be used; explains why not in an alert otherwise.
    static bool checkCameraAuthorizationStatus();
    // The alert that leads to this application's page in the Settings app ("取消" / "设置").
    static void showSettingAlertStr(const QString& message);
};
