// Tessaly worker client — camera and photo-library permission states.
#include "platform/foundation/Permissions.h"

namespace plat {
namespace {
// Process-wide values that every accessor below reads and writes. The initializers are the
// defaults that reset() restores.
struct State {
    AuthorizationStatus photo = AuthorizationStatus::NotDetermined;
    AuthorizationStatus camera = AuthorizationStatus::NotDetermined;
    bool cameraAvailable = true;
    bool cameraQueryable = true;
};
// Made on first use, so the defaults hold until a setter runs.
State& state() {
    static State s;
    return s;
}
} // namespace

AuthorizationStatus Permissions::photoLibraryStatus() {
    return state().photo;
}
void Permissions::setPhotoLibraryStatus(AuthorizationStatus status) {
    state().photo = status;
}
AuthorizationStatus Permissions::cameraStatus() {
    return state().camera;
}
void Permissions::setCameraStatus(AuthorizationStatus status) {
    state().camera = status;
}
bool Permissions::cameraAvailable() {
    return state().cameraAvailable;
}
// The availability and queryable flags are stored apart from the statuses, and no setter changes
// another value.
void Permissions::setCameraAvailable(bool available) {
    state().cameraAvailable = available;
}
bool Permissions::cameraStatusQueryable() {
    return state().cameraQueryable;
}
void Permissions::setCameraStatusQueryable(bool queryable) {
    state().cameraQueryable = queryable;
}
void Permissions::reset() {
    // Assigning a fresh State returns every field to its initializer in a single step.
    state() = State{};
}

} // namespace plat
