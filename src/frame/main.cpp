// Tessaly worker client — application entry.
#include "account/UserLoginViewController.h"
#include "frame/AppDelegate.h"
#include "platform/foundation/Allocator.h"
#include "platform/foundation/FontConfiguration.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/widgets/WebPage.h"

#include <QApplication>
#include <sys/stat.h>

int main(int argc, char** argv) {
    // The font configuration loads on a thread of its own while the application object is set up.
    plat::startLoadingFontConfiguration();
    plat::keepFreedMemoryForReuse();
    plat::prepareApplicationForWebPages();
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
