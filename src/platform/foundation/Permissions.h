// Tessaly worker client — camera and photo-library permission states (settable, for tests and for a
// desktop that has no such prompts).
#pragma once

namespace plat {

enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

class Permissions {
public:
    static AuthorizationStatus photoLibraryStatus();
    static void setPhotoLibraryStatus(AuthorizationStatus status);

    static AuthorizationStatus cameraStatus();
    static void setCameraStatus(AuthorizationStatus status);

    // Whether the device has a camera source at all (default: true).
    static bool cameraAvailable();
    static void setCameraAvailable(bool available);

    // Whether the system can report the camera authorization (default: true).
    static bool cameraStatusQueryable();
    static void setCameraStatusQueryable(bool queryable);

    // Tests: every value back to its default (NotDetermined, camera present and queryable).
    static void reset();
};

} // namespace plat
