// Tessaly benchmark — the order hall with 2,000 orders loaded (100 pages): memory, the time of a reload
// against 20 orders, and idle CPU over 10 seconds with live countdowns.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_order_hall
#include "ListBench.h"
#include "Quick.h"
#include "core/model/QXUser.h"
#include "orders/HomeTaskViewController.h"
#include "orders/TaskCell.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/widgets/TableView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

using testsupport::ScriptedAnswer;

// Pages loaded for the large case. BM_ReloadHall runs once with 1 page and once with this many,
// and main compares the two runs.
constexpr int kPages = 100;

using benchprocess::processCpuSeconds;
using benchprocess::residentKiB;

// One order as the server lists it. The id sets the type (id % 5) and the wages (80 + id % 300, so
// id 301 gives "81.50"), and the creation time is the current time.
QJsonObject orderJson(int id) {
    return {{"ID", id},
            {"TITLE", QStringLiteral("三人布艺沙发送货安装 %1").arg(id)},
            {"STATE", 6},
            {"ORDER_TYPE", id % 5},
            {"WAGES", QString::number(80 + id % 300) + ".50"},
            {"COUNTY_NAME", "朝阳区"},
            {"CREATE_TIME", QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")},
            {"VALIDITY_PERIOD", "48"},
            {"COTENT", "布艺沙发一套，三人位，含安装"},
            {"ORDER_NO", QString("TS2026%1").arg(id, 8, 10, QChar('0'))}};
}

// The hall on screen against a server that has `pages` full pages of orders.
struct HallOnScreen {
    testsupport::ScriptedServer server;
    HomeTaskViewController* hall = nullptr;

    explicit HallOnScreen(int pages) {
        server.useAsApiBase();
        server.answerJson("common/getCounties", {{"code", 0}, {"COUNTY_LIST", QJsonArray{}}});
        // Serves page currPage with kPageSize orders numbered in sequence; if kPageSize is 20,
        // page 3 holds ids 41 to 60. Pages past `pages` come back with an empty list.
        server.handle("home/toOrders", [pages](const testsupport::RecordedRequest& r) {
            const int page = r.queryValue("currPage").toInt();
            QJsonArray list;
            if (page <= pages)
                for (int i = 0; i < HomeTaskViewController::kPageSize; ++i)
                    list.append(orderJson((page - 1) * HomeTaskViewController::kPageSize + i + 1));
            return ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}, {"ORDER_LIST", list}});
        });
        QXUser::sharedUser().uid = "7";
        QXUser::sharedUser().CITY_ID = "110105";
        hall = new HomeTaskViewController;
        auto* nav = new plat::NavigationController(hall);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Waits up to 10 s for the first page. The loop below then asks for pages 2 to `pages` one
        // at a time and waits until curPage reaches each one, so a page that never arrives costs
        // only the timeout. With pages == 1 the loop does nothing.
        testsupport::waitUntil([&] { return hall->taskList().size() == HomeTaskViewController::kPageSize; },
                               10000);
        // Load more, page after page, as the worker scrolling to the end does.
        for (int page = 2; page <= pages; ++page) {
            hall->tableView()->beginLoadingMore();
            testsupport::waitUntil([&] { return hall->curPage() == page; }, 10000);
        }
    }
    // Nothing here deletes the hall or the navigation controller; resetting the key window is the
    // only teardown.
    ~HallOnScreen() { plat::Application::resetKeyWindow(); }
};

// Keyed by page count and filled by BM_ReloadHall. main reads both maps after every benchmark has
// run.
std::map<int, double> reloadSeconds;
std::map<int, long> memoryKiB;

void BM_ReloadHall(benchmark::State& state) {
    const int pages = int(state.range(0));
    // Memory is measured around building the hall, so the growth covers the loaded pages and the
    // screen, before any reload.
    const long before = residentKiB();
    HallOnScreen screen(pages);
    const long loaded = residentKiB() - before;
    // Skips instead of timing a hall that holds fewer orders than asked for, for example when a
    // page timed out.
    if (int(screen.hall->taskList().size()) != pages * HomeTaskViewController::kPageSize) {
        state.SkipWithError("the pages did not load");
        return;
    }
    plat::TableView* table = screen.hall->tableView();
    // A separate clock, so per-reload time is spent / iterations and main can compare it across
    // the two page counts.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        table->reloadData();
        // Lets the work the reload queued run inside the iteration.
        QCoreApplication::processEvents();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    reloadSeconds[pages] = spent.count() / double(state.iterations());
    memoryKiB[pages] = loaded;
    state.counters["orders"] = double(screen.hall->taskList().size());
    state.counters["rss_growth_KiB"] = double(loaded);
    state.counters["live_cells"] = table->liveCellCount();
}
BENCHMARK(BM_ReloadHall)
    ->Arg(1)
    ->Arg(kPages)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(benchquick::minTime(1.0));

// Stays -1 unless the idle benchmark ran, so main prints the CPU line only in that case.
double idleCpuPercent = -1;

void BM_IdleWithLiveCountdowns(benchmark::State& state) {
    HallOnScreen screen(kPages);
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        // A real event loop that sleeps between events (the test helpers poll).
        QEventLoop loop;
        // The idle period is 10,000 ms or 100 ms, whichever benchquick::count picks.
        QTimer::singleShot(benchquick::count(10000, 100), &loop, &QEventLoop::quit);
        loop.exec();
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall0;
        // CPU time over wall time, as a percentage of one core: 0.05 s of CPU over 10 s gives 0.5.
        idleCpuPercent = 100.0 * (processCpuSeconds() - cpu0) / wall.count();
    }
    // Counts visible TaskCell rows still counting down after the idle period, which shows the
    // period ran with live timers.
    int counting = 0;
    for (auto* cell : screen.hall->tableView()->visibleCells())
        if (auto* row = dynamic_cast<TaskCell*>(cell); row && row->isCounting())
            ++counting;
    state.counters["cpu_percent_of_one_core"] = idleCpuPercent;
    state.counters["rows_counting_down"] = counting;
}
// A single iteration, since each one builds a full hall and waits out the whole idle period.
BENCHMARK(BM_IdleWithLiveCountdowns)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return listbench::run(argc, argv, [] {
        // The ratio is printed only when both page counts ran; 0.2 ms against 0.1 ms prints 2.00x.
        if (reloadSeconds.count(1) && reloadSeconds.count(kPages))
            std::printf(
                "reload with 2000 orders / with 20: %.2fx; memory for 2000 orders: %ld KiB (20: %ld KiB)\n",
                reloadSeconds[kPages] / reloadSeconds[1], memoryKiB[kPages], memoryKiB[1]);
        if (idleCpuPercent >= 0)
            std::printf("idle CPU with live countdowns: %.2f %% of one core (goal <= 1 %%)\n",
                        idleCpuPercent);
    });
}
