// Tessaly benchmark — the order map with 2,000 pins against the same map with 20: one frame of panning and
// one zoom step (goal: at most 1.5x), in interleaved pairs, and the pin widgets alive while it runs; and
// opening the map (made, shown and painted) with 20,000 pins against 2,000 (goal: at most 10x).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_map_view
#include "Quick.h"
#include "core/model/OrderRecords.h"
#include "orders/TaskMapViewController.h"
#include "platform/map/FixedPositionSource.h"
#include "platform/map/LocationService.h"
#include "platform/map/MapView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>

namespace {

const QGeoCoordinate kCentre(32.0603, 118.7969);

// The same 20 orders in view around the centre for both maps; the big map adds 1,980 over a city of
// about 10 x 11 km around them.
QList<Order> orders(int count) {
    std::mt19937 random(2016);
    std::uniform_real_distribution<double> nearLat(-0.0012, 0.0012), nearLng(-0.0008, 0.0008);
    std::uniform_real_distribution<double> cityLat(-0.05, 0.05), cityLng(-0.055, 0.055);
    QList<Order> list;
    for (int i = 0; i < count; ++i) {
        Order o;
        o.idStr = QString::number(3000 + i);
        o.title = QStringLiteral("三人布艺沙发送货安装 %1").arg(i);
        o.wages = "317.25";
        o.countyName = QStringLiteral("玄武区");
        const bool near = i < 20;
        o.addressLat = kCentre.latitude() + (near ? nearLat(random) : cityLat(random));
        o.addressLng = kCentre.longitude() + (near ? nearLng(random) : cityLng(random));
        list.append(o);
    }
    return list;
}

// The map screen on a 375x667 window, centred on kCentre at zoom 18.
struct MapOnScreen {
    TaskMapViewController* screen = nullptr;
    plat::MapView* map = nullptr;

    explicit MapOnScreen(int pins) {
        screen = new TaskMapViewController;
        screen->setOrderList(orders(pins));
        auto* nav = new plat::NavigationController(screen);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        QCoreApplication::processEvents();
        map = screen->mapView();
        map->setCenterCoordinate(kCentre);
        map->repaint();
    }
    ~MapOnScreen() {
        plat::Application::resetKeyWindow();
        QCoreApplication::processEvents();
    }
};

std::map<int, int> maxLivePins;

void recordLive(int pins, const plat::MapView* map) {
    maxLivePins[pins] = std::max(maxLivePins[pins], map->liveAnnotationViewCount());
}

// One frame of a drag: the map moves 24 points and is painted (pins included). The drag goes round a
// square, so pins leave and enter at the edges and the map ends where it started.
void BM_PanFrame(benchmark::State& state) {
    const int pins = int(state.range(0));
    MapOnScreen screen(pins);
    static const QPointF steps[] = {{24, 0}, {0, 24}, {-24, 0}, {0, -24}};
    int step = 0;
    for (auto _ : state) {
        screen.map->panBy(steps[(step++ / 4) % 4]);
        screen.map->repaint();
        recordLive(pins, screen.map);
    }
    state.counters["live_pins"] = maxLivePins[pins];
}

// One zoom step: 18 -> 17 or back, around the middle, painted.
void BM_ZoomStep(benchmark::State& state) {
    const int pins = int(state.range(0));
    MapOnScreen screen(pins);
    bool out = true;
    for (auto _ : state) {
        screen.map->setZoomLevel(out ? 17 : 18);
        out = !out;
        screen.map->repaint();
        recordLive(pins, screen.map);
    }
    state.counters["live_pins"] = maxLivePins[pins];
}

// Opening the map: the screen made with its orders, shown and painted once (pins set up, placed and drawn),
// then closed.
void BM_OpenMap(benchmark::State& state) {
    const int pins = int(state.range(0));
    const QList<Order> list = orders(pins);
    for (auto _ : state) {
        auto* screen = new TaskMapViewController;
        screen->setOrderList(list);
        auto* nav = new plat::NavigationController(screen);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        QCoreApplication::processEvents();
        screen->mapView()->repaint();
        state.PauseTiming();
        plat::Application::resetKeyWindow();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.run_name.function_name + "/" + run.run_name.args].push_back(run.GetAdjustedRealTime());
    }
    std::map<std::string, std::vector<double>> times;
};

void printRatios(const PairReporter& reporter, const char* what, const std::string& small,
                 const std::string& big, const char* sizes = "2000 pins / 20 pins",
                 const char* goal = "goal <= 1.5x") {
    const auto s = reporter.times.find(small), b = reporter.times.find(big);
    if (s == reporter.times.end() || b == reporter.times.end() || s->second.size() != b->second.size())
        return;
    std::vector<double> ratios;
    for (size_t i = 0; i < s->second.size(); ++i)
        ratios.push_back(b->second[i] / s->second[i]);
    std::sort(ratios.begin(), ratios.end());
    std::vector<double> bigTimes = b->second, smallTimes = s->second;
    std::sort(bigTimes.begin(), bigTimes.end());
    std::sort(smallTimes.begin(), smallTimes.end());
    std::printf("%s, %s over %zu pairs: min %.2fx, median %.2fx, max %.2fx (%s); median %.1f vs %.1f (%s)\n",
                what, sizes, ratios.size(), ratios.front(), ratios[ratios.size() / 2], ratios.back(), goal,
                bigTimes[bigTimes.size() / 2], smallTimes[smallTimes.size() / 2],
                big.find("Open") != std::string::npos ? "ms" : "us");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("TESSALY_CONFIG", (home.path() + "/tessaly.ini").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    QApplication app(argc, argv);
    plat::Application::setup(app.arguments());
    // No position: the map stays where the bench puts it.
    plat::LocationService::setSourceFactoryForTesting(
        [](QObject* parent) { return new plat::FixedPositionSource(QGeoCoordinate(), parent); });

    // Interleaved pairs, so both sides see the same machine load.
    const int kPairs = benchquick::count(5, 1);
    for (int i = 0; i < kPairs; ++i)
        for (int pins : {20, 2000}) {
            benchmark::RegisterBenchmark("BM_PanFrame", BM_PanFrame)
                ->Arg(pins)
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(benchquick::minTime(0.3))
                ->UseRealTime();
            benchmark::RegisterBenchmark("BM_ZoomStep", BM_ZoomStep)
                ->Arg(pins)
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(benchquick::minTime(0.3))
                ->UseRealTime();
        }
    for (int i = 0; i < kPairs; ++i)
        for (int pins : {2000, 20000})
            benchmark::RegisterBenchmark("BM_OpenMap", BM_OpenMap)
                ->Arg(pins)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(benchquick::minTime(0.3))
                ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter, "pan frame", "BM_PanFrame/20", "BM_PanFrame/2000");
    printRatios(reporter, "zoom step", "BM_ZoomStep/20", "BM_ZoomStep/2000");
    printRatios(reporter, "open and paint", "BM_OpenMap/2000", "BM_OpenMap/20000", "20000 pins / 2000 pins",
                "goal <= 10x");
    std::printf("live pin widgets (max while panning and zooming): 20 pins: %d, 2000 pins: %d\n",
                maxLivePins[20], maxLivePins[2000]);
    benchmark::Shutdown();
    return 0;
}
