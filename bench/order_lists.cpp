// Tessaly benchmark — the worker's own order list with 2,000 orders loaded (100 pages) against 20: the
// time of a reload plus one screen of scrolling, memory and live row widgets.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_order_lists
#include "BenchProcess.h"
#include "core/model/QXUser.h"
#include "orders/MyTaskFilterViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/widgets/TableView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

using testsupport::ScriptedAnswer;

constexpr int kPages = 100;
constexpr int kPageSize = MyTaskFilterViewController::kPageSize;

QJsonObject orderJson(int id) {
    return {{"ID", id},
            {"TITLE", QStringLiteral("三人布艺沙发送货安装 %1").arg(id)},
            {"STATE", id % 6},
            {"ORDER_TYPE", id % 5},
            {"WAGES", QString::number(80 + id % 300) + ".50"},
            {"CREATE_TIME", "2026-12-01 09:30:00"},
            {"VALIDITY_PERIOD", "48"},
            {"ORDER_NO", QString("TS2026%1").arg(id, 8, 10, QChar('0'))}};
}

// A list of its own ("全部") on screen against a server that has `pages` full pages of orders.
struct ListOnScreen {
    testsupport::ScriptedServer server;
    MyTaskFilterViewController* list = nullptr;

    explicit ListOnScreen(int pages) {
        server.useAsApiBase();
        server.handle("center/toOrders", [pages](const testsupport::RecordedRequest& r) {
            const int page = r.queryValue("currPage").toInt();
            QJsonArray orders;
            if (page <= pages)
                for (int i = 0; i < kPageSize; ++i)
                    orders.append(orderJson((page - 1) * kPageSize + i + 1));
            return ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}, {"ORDER_LIST", orders}});
        });
        QXUser::sharedUser().uid = "7";
        list = new MyTaskFilterViewController;
        list->setTaskType(MyTaskFilterViewController::kTaskTypeAlone);
        auto* nav = new plat::NavigationController(new plat::ViewController);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        nav->pushViewController(list, false);
        testsupport::waitUntil([&] { return list->taskList().size() == kPageSize; }, 10000);
        for (int page = 2; page <= pages; ++page) {
            list->layoutTableView()->beginLoadingMore();
            testsupport::waitUntil([&] { return list->curPage() == page; }, 10000);
        }
    }
    ~ListOnScreen() { plat::Application::resetKeyWindow(); }
};

std::map<int, std::vector<double>> samples; // pages -> seconds per iteration, one per repetition
std::map<int, long> memoryKiB;

void BM_ReloadAndScroll(benchmark::State& state) {
    const int pages = int(state.range(0));
    const long before = benchprocess::residentKiB();
    ListOnScreen screen(pages);
    const long loaded = benchprocess::residentKiB() - before;
    if (int(screen.list->taskList().size()) != pages * kPageSize) {
        state.SkipWithError("the pages did not load");
        return;
    }
    plat::TableView* table = screen.list->layoutTableView();
    int maxLive = 0;
    bool down = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        table->reloadData();
        // One screen of scrolling in ten steps, alternately down and up.
        for (int step = 1; step <= 10; ++step)
            table->setContentOffset(QPointF(0, down ? 66.7 * step : 667 - 66.7 * step));
        down = !down;
        QCoreApplication::processEvents();
        maxLive = std::max(maxLive, table->liveCellCount());
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    samples[pages].push_back(spent.count() / double(state.iterations()));
    memoryKiB[pages] = loaded;
    state.counters["orders"] = double(screen.list->taskList().size());
    state.counters["rss_growth_KiB"] = double(loaded);
    state.counters["live_cells_max"] = maxLive;
}
BENCHMARK(BM_ReloadAndScroll)
    ->Arg(1)
    ->Arg(kPages)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5)
    ->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("TESSALY_CONFIG", (home.path() + "/tessaly.ini").toLocal8Bit());
    QApplication app(argc, argv);
    plat::Application::setup(app.arguments());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Repetitions ran 20 orders, then 2,000: pair them in order.
    const auto& small = samples[1];
    const auto& large = samples[kPages];
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(small.size(), large.size()); ++i)
        ratios.push_back(large[i] / small[i]);
    std::sort(ratios.begin(), ratios.end());
    if (!ratios.empty())
        std::printf(
            "reload + scroll, 2000 orders / 20, %zu pairs: min %.2fx median %.2fx max %.2fx (goal <= 1.2x); "
            "memory for 2000 orders: %ld KiB (20: %ld KiB)\n",
            ratios.size(), ratios.front(), ratios[ratios.size() / 2], ratios.back(), memoryKiB[kPages],
            memoryKiB[1]);
    return 0;
}
