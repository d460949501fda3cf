// Tessaly worker client — application entry.
#include "app/AppDelegate.h"
#include "platform/foundation/Allocator.h"
#include "platform/ui/Application.h"
#include "platform/widgets/WebPage.h"

#include <QApplication>

int main(int argc, char** argv) {
    plat::keepFreedMemoryForReuse();
    plat::prepareApplicationForWebPages();
    QApplication app(argc, argv);
    QApplication::setApplicationName("tessaly");
    QApplication::setOrganizationName("tessaly");
    QApplication::setApplicationVersion(TESSALY_VERSION);
    plat::Application::setup(QApplication::arguments());

    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions();
    // The system activates the application once it has launched; later activations come from the
    // window system.
    plat::Application::instance()->setActive(true);
    return app.exec();
}
