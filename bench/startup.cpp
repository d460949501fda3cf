// Tessaly benchmarks — start-up: the client to the first paint of its populated home page against a minimal
// Qt Widgets program to its first paint, each timed as a whole process (from its start to its exit right
// after that paint), in pairs within one run; and the client's idle CPU on the home page.
//
// The client side is tessaly-start-probe (the client's main() plus a probe that ends the process at the first
// paint of the loaded home page), run as a returning worker (guide seen, credentials stored by an untimed
// "--seed" run) against a tessaly-sandbox started once, outside the timed runs. The yardstick is
// tessaly-bare-window, its own executable linking only Qt Widgets. Each pair runs the two back to back,
// alternating which goes first, so both see the same machine load; the ratio is taken pair by pair.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_startup [--pairs N] [--idle SECONDS] [--serve SECONDS]
//
// "--idle S" adds the client's CPU time over S seconds on the loaded home page (three runs). "--serve S" only
// starts the sandbox and the seeded settings, prints the environment and the two commands (for timing them
// with an outside tool), and keeps the sandbox up for S seconds.
#include "platform/foundation/Config.h"
#include "support/SandboxProcess.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double wallMs = -1;
    double cpuMs = 0;
    double maxRssMiB = 0;
    std::string out;
};

// Runs `argv` as a process of its own with stdout to a pipe; wall time from the spawn to the reaped exit.
Run runProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return {};
    }
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || run.out.find("READY") == std::string::npos)
        return run;
    run.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.maxRssMiB = usage.ru_maxrss / 1024.0;
    return run;
}

struct Spread {
    double min, median, max;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {v.front(), median, v.back()};
}

void printRow(const char* what, const std::vector<double>& values, const char* unit) {
    const Spread s = spread(values);
    std::printf("%-34s %10.2f %10.2f %10.2f  %s\n", what, s.min, s.median, s.max, unit);
}

double loadAverage() {
    double load[1] = {0};
    getloadavg(load, 1);
    return load[0];
}

} // namespace

int main(int argc, char** argv) {
    int pairs = 20;
    double idleSeconds = 0;
    double serveSeconds = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--pairs") == 0)
            pairs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--idle") == 0)
            idleSeconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--serve") == 0)
            serveSeconds = std::atof(argv[i + 1]);
    }
    // The children's settings, data and cache live in a fresh folder; the client is pointed at the sandbox.
    QTemporaryDir home;
    const QByteArray config = (home.path() + "/tessaly.ini").toLocal8Bit();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    qputenv("TESSALY_CONFIG", config);
    QApplication app(argc, argv);
    testsupport::SandboxProcess sandbox;
    if (!sandbox.isRunning()) {
        std::fprintf(stderr, "tessaly-sandbox did not start\n%s\n", sandbox.log().constData());
        return 1;
    }
    const QByteArray baseVar = config::environmentName("api/base_url").toLatin1();
    qputenv(baseVar.constData(), sandbox.baseUrl().toUtf8());
    const std::string probe = TESSALY_START_PROBE_BIN;
    const std::string bare = TESSALY_BARE_WINDOW_BIN;
    runProcess({probe, "--seed"});

    if (serveSeconds > 0) {
        for (const char* name : {"QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "TESSALY_CONFIG", baseVar.constData()})
            std::printf("export %s=%s\n", name, qgetenv(name).constData());
        std::printf("# client: %s\n# yardstick: %s\n", probe.c_str(), bare.c_str());
        std::fflush(stdout);
        // An event loop, not a sleep: the sandbox logs each request to a pipe that only the loop reads, and a
        // full pipe stops the sandbox.
        QTimer::singleShot(int(serveSeconds * 1000), &app, &QCoreApplication::quit);
        return app.exec();
    }

    // One warm-up of each (page cache, font cache), not counted.
    runProcess({probe});
    runProcess({bare});
    std::vector<double> bareMs, clientMs, ratio, bareCpu, clientCpu, bareRss, clientRss;
    const double loadBefore = loadAverage();
    for (int i = 0; i < pairs; ++i) {
        // Reads what the sandbox logged meanwhile (its pipe holds 64 KiB; a full one stops the sandbox).
        QCoreApplication::processEvents();
        Run b, c;
        if (i % 2 == 0) {
            b = runProcess({bare});
            c = runProcess({probe});
        } else {
            c = runProcess({probe});
            b = runProcess({bare});
        }
        if (b.wallMs < 0 || c.wallMs < 0) {
            std::fprintf(stderr, "pair %d: a run did not reach its first paint\n", i);
            return 1;
        }
        bareMs.push_back(b.wallMs);
        clientMs.push_back(c.wallMs);
        ratio.push_back(c.wallMs / b.wallMs);
        bareCpu.push_back(b.cpuMs);
        clientCpu.push_back(c.cpuMs);
        bareRss.push_back(b.maxRssMiB);
        clientRss.push_back(c.maxRssMiB);
    }
    std::printf("start-up, %d pairs (load average %.1f before, %.1f after)\n", pairs, loadBefore,
                loadAverage());
    std::printf("%-34s %10s %10s %10s\n", "", "min", "median", "max");
    printRow("bare window to first paint", bareMs, "ms wall");
    printRow("client to populated home page", clientMs, "ms wall");
    printRow("client / bare, pair by pair", ratio, "x");
    printRow("bare window CPU", bareCpu, "ms");
    printRow("client CPU", clientCpu, "ms");
    printRow("bare window peak resident", bareRss, "MiB");
    printRow("client peak resident", clientRss, "MiB");

    if (idleSeconds > 0) {
        std::vector<double> percent;
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            const Run idle = runProcess({probe, "--idle", std::to_string(idleSeconds)});
            const size_t at = idle.out.find("IDLE ");
            if (idle.wallMs < 0 || at == std::string::npos) {
                std::fprintf(stderr, "no idle figure\n");
                return 1;
            }
            double cpu = 0, wall = 0;
            std::sscanf(idle.out.c_str() + at, "IDLE %lf %lf", &cpu, &wall);
            percent.push_back(wall > 0 ? 100.0 * cpu / wall : -1);
        }
        std::printf("idle CPU on the home page over %.0f s (3 runs):\n", idleSeconds);
        printRow("  % of one core", percent, "%");
    }
    return 0;
}
