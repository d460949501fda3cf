// Tessaly benchmarks — the client as its own main() starts it, ending at the first paint of the populated
// home page (the offered order shown and counting). With "--idle S" it stays S seconds longer on that page
// and prints the CPU time it used; "--seed" stores a returning worker (guide seen, credentials) and ends.
#include "account/UserLoginViewController.h"
#include "app/FirstLaunchViewController.h"
#include "core/net/ThreeDES.h"
#include "frame/AppDelegate.h"
#include "frame/TabBarViewController.h"
#include "orders/GrabAtOnceCell.h"
#include "orders/HomeViewController.h"
#include "platform/foundation/Allocator.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/widgets/TableView.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void report(const QByteArray& line) {
    std::fputs((line + "\n").constData(), stdout);
    std::fflush(stdout);
}

HomeViewController* homePage(AppDelegate& delegate) {
    auto* first = qobject_cast<FirstLaunchViewController*>(delegate.window()->rootViewController());
    if (!first || !first->tabbarVc() || first->tabbarVc()->viewControllers().isEmpty())
        return nullptr;
    auto* nav = qobject_cast<plat::NavigationController*>(first->tabbarVc()->viewControllers().first());
    return nav && !nav->viewControllers().isEmpty()
               ? qobject_cast<HomeViewController*>(nav->viewControllers().first())
               : nullptr;
}

int seed(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("tessaly");
    QApplication::setOrganizationName("tessaly");
    plat::UserDefaults& defaults = plat::UserDefaults::standard();
    defaults.setValue("kFirstUse", true);
    defaults.setValue("username", QString("demo"));
    defaults.setValue("userpwd", ThreeDES::encrypt3DES("123456"));
    defaults.synchronize();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    double idleSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0)
            return seed(argc, argv);
        if (std::strcmp(argv[i], "--idle") == 0 && i + 1 < argc)
            idleSeconds = std::atof(argv[i + 1]);
    }
    // What src/frame/main.cpp does.
    plat::keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName("tessaly");
    QApplication::setOrganizationName("tessaly");
    QApplication::setApplicationVersion(TESSALY_VERSION);
    plat::Application::setup(QApplication::arguments());
    plat::UserDefaults::standard().useSecretStore(QStringLiteral("tessaly"), {QString(kUserPwdDefaultsKey)});
    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions();
    plat::Application::instance()->setActive(true);

    // The probe: a check after every pass of the event loop, when it has handled what was pending and is
    // about to wait (no polling timer: one would add its interval to the time and wake the loop itself).
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QMetaObject::Connection probe;
    probe = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] {
        HomeViewController* home = homePage(delegate);
        if (!home || !home->hMessage() || !home->tbView())
            return;
        auto* cell = dynamic_cast<GrabAtOnceCell*>(
            home->tbView()->cellForRowAtIndexPath(plat::IndexPath::forRow(2, 0)));
        if (!cell || !cell->isCounting() || !cell->isVisible())
            return;
        QObject::disconnect(probe);
        // The loaded page is on the screen once no paint of it is pending: a paint the loop has not done yet
        // is done now (a full repaint here would paint the page a second time).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        report("READY");
        if (idleSeconds <= 0)
            std::_Exit(0);
        const double cpuBefore = processCpuSeconds();
        auto* clock = new QElapsedTimer;
        clock->start();
        QTimer::singleShot(int(idleSeconds * 1000), qApp, [cpuBefore, clock] {
            const double cpu = processCpuSeconds() - cpuBefore;
            report(QByteArray("IDLE ") + QByteArray::number(cpu, 'f', 4) + " " +
                   QByteArray::number(clock->elapsed() / 1000.0, 'f', 3));
            std::_Exit(0);
        });
    });
    return app.exec();
}
