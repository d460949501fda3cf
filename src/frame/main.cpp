// Tessaly worker client — application entry.
#include "account/UserLoginViewController.h"
#include "frame/AppDelegate.h"
#include "platform/foundation/Allocator.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <sys/stat.h>

int main(int argc, char** argv) {
    // While the process has one thread: the allocator's settings may not change beside another.
    plat::keepFreedMemoryForReuse();
    // Every file and folder the client makes (settings, picture cache, web storage, photos) is its
    // owner's only.
    umask(S_IRWXG | S_IRWXO);
    QApplication app(argc, argv);
    QApplication::setApplicationName("tessaly");
    QApplication::setOrganizationName("tessaly");
    QApplication::setApplicationVersion(TESSALY_VERSION);
    plat::Application::setup(QApplication::arguments());
    // The stored password text goes to the desktop's secret store where one answers (read here, before
    // the first screen decides on the silent re-login).
    plat::UserDefaults::standard().useSecretStore(QStringLiteral("tessaly"), {QString(kUserPwdDefaultsKey)});

    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions();
    // The system activates the application once it has launched; later activations come from the
    // window system.
    plat::Application::instance()->setActive(true);
    const int status = app.exec();
    plat::UserDefaults::standard().flushSecrets();
    return status;
}
