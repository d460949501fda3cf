// Tessaly benchmarks — start-up: the client to the first paint of its populated home page against a minimal
// Qt Widgets program that paints one line of Chinese text (the yardstick: the client's first screen shows
// Chinese text, and fonts alone cost a window that paints nothing about half as much again), each timed as a
// whole process (from its start to its exit right after that paint), in rounds within one run; and the
// client's idle CPU on the home page. A minimal window that paints nothing is timed in the same rounds, for
// reference.
//
// The client side is tessaly-start-probe (the client's main() plus a probe that ends the process at the first
// paint of the loaded home page), run as a returning worker (guide seen, credentials stored by an untimed
// "--seed" run) against a tessaly-sandbox started once, outside the timed runs. The yardsticks are
// tessaly-text-window and tessaly-bare-window, executables of their own linking only Qt Widgets. Each round
// runs the three back to back, rotating which goes first, so all see the same machine load; the ratio is
// taken round by round. The children's output (stdout and stderr) is read through a pipe, as an outside
// whole-process timer reads it.
//
// The rounds run offscreen and then on an X display: the one DISPLAY names, else an Xvfb of the phone's size
// that this program starts (and ends) itself. Without either, the display's part says why it was left out
// and the run stays offscreen. "--only offscreen" or "--only xcb" runs only that part.
//
//   build/bench/bench_startup [--pairs N] [--pin CPUS] [--idle SECONDS] [--serve SECONDS]
//                             [--only offscreen|xcb]
//
// "--pairs N" is the number of rounds. "--pin 0" (or "0,1") keeps the benchmark and the programs it times to
// those CPUs, as an outside timer that pins its commands does: the client's threads (the network's, the
// picture decoder's, the painter's) then share them, where unpinned they run beside the main thread.
// "--idle S" adds the client's CPU time over S seconds on the loaded home page (three runs). "--serve S" only
// starts the sandbox and the seeded settings, prints the environment and the commands (for timing them with
// an outside tool), and keeps the sandbox up for S seconds.
#include "platform/foundation/Config.h"
#include "support/SandboxProcess.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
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
    bool exitedCleanly = false; // exit status 0
    std::string out;
};

// The environment of the programs timed: this program's, with the platform's variables in place.
std::vector<std::string> childEnvironment;

void setChildEnvironment(const std::vector<std::string>& overrides) {
    childEnvironment.clear();
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const std::string& o) {
            return o.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!replaced)
            childEnvironment.push_back(entry);
    }
    childEnvironment.insert(childEnvironment.end(), overrides.begin(), overrides.end());
}

// Runs `argv` as a process of its own with stdout and stderr to a pipe that is read to its end (as an outside
// timer reads a command's output); wall time from the spawn to the reaped exit.
Run runProcess(const std::vector<std::string>& args) {
    std::vector<char*> envp;
    for (const std::string& e : childEnvironment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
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
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                                    childEnvironment.empty() ? environ : envp.data());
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
    run.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.exitedCleanly || run.out.find("READY") == std::string::npos)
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
    std::printf("%-38s %10.2f %10.2f %10.2f  %s\n", what, s.min, s.median, s.max, unit);
}

// Keeps this program, and so every program it starts, to the CPUs listed ("0" or "0,1"), as an outside timer
// that pins its commands does.
bool pinTo(const char* list) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const char* p = list; *p;) {
        char* end = nullptr;
        const long cpu = std::strtol(p, &end, 10);
        if (end == p || cpu < 0 || cpu >= CPU_SETSIZE)
            return false;
        CPU_SET(int(cpu), &set);
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',')
            return false;
    }
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

double loadAverage() {
    double load[1] = {0};
    getloadavg(load, 1);
    return load[0];
}

// An X display for the programs timed: the one DISPLAY names, else a virtual display of the phone's size
// (Xvfb, 375x667, 24-bit) of this program's own, on a display number Xvfb picks itself, ended with it.
class XDisplay {
public:
    XDisplay() = default;
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay() {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }

    // False, with the reason, when no display can be had.
    bool open(std::string* why) {
        if (const char* display = std::getenv("DISPLAY"); display && *display) {
            name = display;
            description = std::string("display ") + name;
            return true;
        }
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            *why = "no pipe";
            return false;
        }
        // Xvfb writes the display number it took to this descriptor, inherited without close-on-exec.
        const int childFd = fcntl(fds[1], F_DUPFD, 10);
        const std::string fdText = std::to_string(childFd);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fdText,      "-screen",
                                         "0",    "375x667x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&xvfb_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(childFd);
        close(fds[1]);
        if (spawned != 0) {
            xvfb_ = 0;
            close(fds[0]);
            *why = "no DISPLAY and no Xvfb to start";
            return false;
        }
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        // A start on a loaded machine takes a second or two; ten bound a display server that never comes up.
        while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            *why = "Xvfb did not start";
            return false;
        }
        name = ":" + number;
        description = "Xvfb " + name + " (375x667x24, this program's own)";
        return true;
    }

    std::string name;
    std::string description;

private:
    pid_t xvfb_ = 0;
};

struct Programs {
    std::string probe, text, bare;
};

// Times the three programs in `pairs` rounds on the platform the children's environment names and prints
// the figures; false when a run did not reach its first paint.
bool timeRounds(const char* where, const Programs& p, int pairs) {
    // One warm-up of each (page cache, font cache, the display's first clients), not counted.
    runProcess({p.probe});
    runProcess({p.text});
    runProcess({p.bare});
    std::vector<double> textMs, bareMs, clientMs, ratio, bareRatio, textCpu, clientCpu, textRss, clientRss,
        rssRatio;
    const double loadBefore = loadAverage();
    for (int i = 0; i < pairs; ++i) {
        // Reads what the sandbox logged meanwhile (its pipe holds 64 KiB; a full one stops the sandbox).
        QCoreApplication::processEvents();
        Run runs[3];
        const std::string* commands[3] = {&p.probe, &p.text, &p.bare};
        // Which program goes first rotates from round to round.
        for (int k = 0; k < 3; ++k) {
            const int which = (i + k) % 3;
            runs[which] = runProcess({*commands[which]});
        }
        const Run &c = runs[0], &t = runs[1], &b = runs[2];
        if (c.wallMs < 0 || t.wallMs < 0 || b.wallMs < 0) {
            std::fprintf(stderr, "%s, round %d: a run did not reach its first paint\n", where, i);
            for (int k = 0; k < 3; ++k)
                if (runs[k].wallMs < 0)
                    std::fprintf(stderr, "%s:\n%s\n", commands[k]->c_str(), runs[k].out.c_str());
            return false;
        }
        textMs.push_back(t.wallMs);
        bareMs.push_back(b.wallMs);
        clientMs.push_back(c.wallMs);
        ratio.push_back(c.wallMs / t.wallMs);
        bareRatio.push_back(c.wallMs / b.wallMs);
        textCpu.push_back(t.cpuMs);
        clientCpu.push_back(c.cpuMs);
        textRss.push_back(t.maxRssMiB);
        clientRss.push_back(c.maxRssMiB);
        rssRatio.push_back(c.maxRssMiB / t.maxRssMiB);
    }
    std::printf("start-up on %s, %d rounds (load average %.1f before, %.1f after)\n", where, pairs,
                loadBefore, loadAverage());
    std::printf("%-38s %10s %10s %10s\n", "", "min", "median", "max");
    printRow("text window to first paint", textMs, "ms wall");
    printRow("client to populated home page", clientMs, "ms wall");
    printRow("client / text window, round by round", ratio, "x (goal <= 1.3x)");
    printRow("bare window to first paint", bareMs, "ms wall");
    printRow("client / bare window", bareRatio, "x");
    printRow("text window CPU", textCpu, "ms");
    printRow("client CPU", clientCpu, "ms");
    printRow("text window peak resident", textRss, "MiB");
    printRow("client peak resident", clientRss, "MiB");
    printRow("client / text window peak resident", rssRatio, "x (goal <= 1.5x)");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int pairs = 20;
    double idleSeconds = 0;
    double serveSeconds = 0;
    bool offscreen = true, display = true;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--pin") == 0 && !pinTo(argv[i + 1])) {
            std::fprintf(stderr, "cannot pin to CPUs %s\n", argv[i + 1]);
            return 2;
        }
        if (std::strcmp(argv[i], "--pairs") == 0)
            pairs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--idle") == 0)
            idleSeconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--serve") == 0)
            serveSeconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--only") == 0) {
            offscreen = std::strcmp(argv[i + 1], "xcb") != 0;
            display = std::strcmp(argv[i + 1], "offscreen") != 0;
        }
    }
    // The children's settings, data and cache live in a fresh folder; the client is pointed at the sandbox.
    QTemporaryDir home;
    const QByteArray config = (home.path() + "/tessaly.ini").toLocal8Bit();
    // This program's own window system; the programs timed get theirs with each part of the run.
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
    const Programs programs{TESSALY_START_PROBE_BIN, TESSALY_TEXT_WINDOW_BIN, TESSALY_BARE_WINDOW_BIN};
    setChildEnvironment({"QT_QPA_PLATFORM=offscreen"});
    const Run seeded = runProcess({programs.probe, "--seed"});
    if (!seeded.exitedCleanly) {
        std::fprintf(stderr, "the client's seeding run failed:\n%s\n", seeded.out.c_str());
        return 1;
    }

    if (serveSeconds > 0) {
        for (const char* name : {"QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "TESSALY_CONFIG", baseVar.constData()})
            std::printf("export %s=%s\n", name, qgetenv(name).constData());
        std::printf("# client: %s\n# yardstick: %s\n# window that paints nothing: %s\n",
                    programs.probe.c_str(), programs.text.c_str(), programs.bare.c_str());
        std::printf("# on an X display: QT_QPA_PLATFORM=xcb and DISPLAY instead\n");
        std::fflush(stdout);
        // An event loop, not a sleep: the sandbox logs each request to a pipe that only the loop reads, and a
        // full pipe stops the sandbox.
        QTimer::singleShot(int(serveSeconds * 1000), &app, &QCoreApplication::quit);
        return app.exec();
    }

    if (offscreen && !timeRounds("offscreen", programs, pairs))
        return 1;
    if (display) {
        // A worker starts the client on a display, where Qt may load what offscreen never does (OpenGL).
        XDisplay x;
        std::string why;
        if (!x.open(&why)) {
            std::printf("start-up on an X display: not measured (%s)\n", why.c_str());
            if (!offscreen)
                return 1;
        } else {
            setChildEnvironment({"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.name});
            if (!timeRounds(x.description.c_str(), programs, pairs))
                return 1;
        }
    }

    if (idleSeconds > 0) {
        setChildEnvironment({"QT_QPA_PLATFORM=offscreen"});
        std::vector<double> percent;
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            const Run idle = runProcess({programs.probe, "--idle", std::to_string(idleSeconds)});
            const size_t at = idle.out.find("IDLE ");
            if (idle.wallMs < 0 || at == std::string::npos) {
                std::fprintf(stderr, "no idle figure\n");
                return 1;
            }
            double cpu = 0, wall = 0;
            std::sscanf(idle.out.c_str() + at, "IDLE %lf %lf", &cpu, &wall);
            percent.push_back(wall > 0 ? 100.0 * cpu / wall : -1);
        }
        std::printf("idle CPU on the home page over %.0f s, offscreen (3 runs):\n", idleSeconds);
        printRow("  % of one core", percent, "%");
    }
    return 0;
}
