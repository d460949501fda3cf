// Tessaly benchmarks — cold start of the client to its populated home page against a bare Qt window to
// its first paint, each a fresh process; and the client's idle CPU on the home page with a live countdown.
//
// The program runs itself as the child: "--bare" shows a 375x667 window and reports its first paint;
// "--client" starts the application as main() does (guide seen and credentials stored by a "--seed" run
// before, the sandbox answering) and reports when the home page shows the loaded order; "--idle S" then
// measures its own CPU time over S seconds of the running event loop.
#include "app/AppDelegate.h"
#include "app/FirstLaunchViewController.h"
#include "app/TabBarViewController.h"
#include "core/config/Config.h"
#include "core/net/ThreeDES.h"
#include "orders/GrabAtOnceCell.h"
#include "orders/HomeViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/widgets/TableView.h"
#include "support/SandboxProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

QString g_self;
QString g_baseUrl;
double g_clientMs = 0;
double g_pairedBareMs = 0;
double g_idleCpuPercent = -1;

// --- Child side. ---

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void report(const QByteArray& line) {
    std::fputs((line + "\n").constData(), stdout);
    std::fflush(stdout);
}

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, qApp, [] {
                report("READY");
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

int runBare(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(375, 667);
    FirstPaint probe;
    window.installEventFilter(&probe);
    window.show();
    return app.exec();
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

int runClient(int argc, char** argv, double idleSeconds) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("tessaly");
    QApplication::setOrganizationName("tessaly");
    plat::Application::setup(QApplication::arguments());

    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions();
    plat::Application::instance()->setActive(true);

    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        HomeViewController* home = homePage(delegate);
        if (!home || !home->hMessage() || !home->tbView())
            return;
        auto* cell = dynamic_cast<GrabAtOnceCell*>(
            home->tbView()->cellForRowAtIndexPath(plat::IndexPath::forRow(2, 0)));
        if (!cell || !cell->isCounting() || !cell->isVisible())
            return;
        poll.stop();
        // The loaded page reaches the screen with the next paint of the window.
        delegate.window()->repaint();
        report("READY");
        if (idleSeconds <= 0) {
            QCoreApplication::quit();
            return;
        }
        const double cpuBefore = processCpuSeconds();
        auto* clock = new QElapsedTimer;
        clock->start();
        QTimer::singleShot(int(idleSeconds * 1000), qApp, [cpuBefore, clock] {
            const double cpu = processCpuSeconds() - cpuBefore;
            const double wall = clock->elapsed() / 1000.0;
            report(QByteArray("IDLE ") + QByteArray::number(cpu, 'f', 4) + " " +
                   QByteArray::number(wall, 'f', 3));
            QCoreApplication::quit();
        });
    });
    poll.start();
    return app.exec();
}

// A worker who has used the client before: guide seen, credentials stored (written by a run of its own,
// outside the timed start).
int runSeed(int argc, char** argv) {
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

// --- Parent side. ---

QProcessEnvironment childEnvironment(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert("TESSALY_CONFIG", home.path() + "/tessaly.ini");
    env.insert(config::environmentName("api/base_url"), g_baseUrl);
    return env;
}

// Starts the child, waits for its lines; the milliseconds from the start to "READY" (-1 on failure).
double runChild(const QStringList& args, QByteArray* rest = nullptr, int timeoutMs = 30000) {
    QTemporaryDir home;
    QProcess seed;
    seed.setProcessEnvironment(childEnvironment(home));
    seed.start(g_self, {"--seed"});
    seed.waitForFinished(30000);
    QProcess child;
    child.setProcessEnvironment(childEnvironment(home));
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(g_self, args);
    double readyMs = -1;
    QByteArray out;
    while (clock.elapsed() < timeoutMs && child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(50);
        out += child.readAllStandardOutput();
        if (readyMs < 0 && out.contains("READY"))
            readyMs = clock.nsecsElapsed() / 1e6;
        if (readyMs >= 0 && (!rest || out.contains("IDLE")))
            break;
    }
    if (!child.waitForFinished(5000)) {
        child.kill();
        child.waitForFinished(1000);
    }
    out += child.readAllStandardOutput();
    if (rest)
        *rest = out;
    return readyMs;
}

void BM_BareWindowFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        const double ms = runChild({"--bare"});
        if (ms < 0) {
            state.SkipWithError("bare window never painted");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_BareWindowFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Each client start is paired with a bare start right before it, so both sides see the same machine load
// (the shared build machine's load swings within seconds); the ratio is taken over the pairs.
void BM_ClientColdStartToHomePage(benchmark::State& state) {
    double total = 0;
    double pairedBare = 0;
    for (auto _ : state) {
        const double bareMs = runChild({"--bare"});
        const double ms = runChild({"--client"});
        if (ms < 0 || bareMs < 0) {
            state.SkipWithError(ms < 0 ? "the home page never showed its order" : "bare window never painted");
            return;
        }
        total += ms;
        pairedBare += bareMs;
        state.SetIterationTime(ms / 1000.0);
    }
    g_clientMs = total / double(state.iterations());
    g_pairedBareMs = pairedBare / double(state.iterations());
    state.counters["bare_ms"] = g_pairedBareMs;
    state.counters["x_bare"] = g_clientMs / g_pairedBareMs;
}
BENCHMARK(BM_ClientColdStartToHomePage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_IdleCpuOnHomePage(benchmark::State& state) {
    constexpr double kIdleSeconds = 10;
    for (auto _ : state) {
        QByteArray out;
        if (runChild({"--client", "--idle", QString::number(kIdleSeconds)}, &out, 60000) < 0 ||
            !out.contains("IDLE")) {
            state.SkipWithError("no idle figure");
            return;
        }
        const QList<QByteArray> fields = out.mid(out.indexOf("IDLE")).split('\n').first().split(' ');
        const double cpu = fields.value(1).toDouble();
        const double wall = fields.value(2).toDouble();
        g_idleCpuPercent = wall > 0 ? 100.0 * cpu / wall : -1;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = g_idleCpuPercent;
}
BENCHMARK(BM_IdleCpuOnHomePage)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bare") == 0)
            return runBare(argc, argv);
        if (std::strcmp(argv[i], "--seed") == 0)
            return runSeed(argc, argv);
        if (std::strcmp(argv[i], "--client") == 0) {
            double idle = 0;
            for (int j = 1; j + 1 < argc; ++j)
                if (std::strcmp(argv[j], "--idle") == 0)
                    idle = std::atof(argv[j + 1]);
            return runClient(argc, argv, idle);
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("TESSALY_CONFIG", (home.path() + "/tessaly.ini").toLocal8Bit());
    QApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    testsupport::SandboxProcess sandbox;
    if (!sandbox.isRunning()) {
        std::fprintf(stderr, "tessaly-sandbox did not start\n%s\n", sandbox.log().constData());
        return 1;
    }
    g_baseUrl = sandbox.baseUrl();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_pairedBareMs > 0 && g_clientMs > 0)
        std::printf("cold start to the populated home page: %.1f ms; bare window first paint in the paired "
                    "runs: %.1f ms; ratio %.2fx\n",
                    g_clientMs, g_pairedBareMs, g_clientMs / g_pairedBareMs);
    if (g_idleCpuPercent >= 0)
        std::printf("idle CPU on the home page: %.3f %% of one core\n", g_idleCpuPercent);
    return 0;
}
