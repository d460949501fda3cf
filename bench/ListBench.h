// Tessaly benchmark — a paged list on screen with many pages loaded against one: a reload plus one screen of
// scrolling (ten steps, alternately down and up), the live row widgets, the memory the loaded pages took,
// and the ratio of the two printed pair by pair. A benchmark file describes its list (a PagedList) and
// hands it to runPagedList().
#pragma once

#include "BenchProcess.h"
#include "Quick.h"
#include "core/model/QXUser.h"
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace listbench {

// The repetitions of each size; Google Benchmark's runs that only find the iteration count come before them.
constexpr int kRepetitions = 5;

// Answers `route` with full pages of `pageSize` items under `listKey` up to page `pages` (asked for by
// "currPage"), empty pages after; `item` makes the item of a 1-based number.
inline void servePages(testsupport::ScriptedServer& server, const QString& route, const QString& listKey,
                       int pages, int pageSize, std::function<QJsonObject(int)> item) {
    server.useAsApiBase();
    server.handle(route, [=](const testsupport::RecordedRequest& r) {
        const int page = r.queryValue("currPage").toInt();
        QJsonArray list;
        if (page <= pages)
            for (int i = 0; i < pageSize; ++i)
                list.append(item((page - 1) * pageSize + i + 1));
        return testsupport::ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}, {listKey, list}});
    });
}

// Pushes `screen` over a plain root on the key window, waits for its first page, then loads pages 2 to
// `pages` through its table's load-more footer (`curPage` tells the page last taken).
inline void showAndLoad(plat::ViewController* screen, int pages,
                        const std::function<plat::TableView*()>& table, const std::function<int()>& rows,
                        const std::function<int()>& curPage) {
    auto* nav = new plat::NavigationController(new plat::ViewController);
    plat::Window* window = plat::Application::keyWindow();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    nav->pushViewController(screen, false);
    testsupport::waitUntil([&] { return rows() > 0; }, 10000);
    for (int page = 2; page <= pages; ++page) {
        table()->beginLoadingMore();
        testsupport::waitUntil([&] { return curPage() == page; }, 10000);
    }
}

// A list screen of the client, as the benchmark drives it.
template <class Screen> struct PagedList {
    const char* what; // "orders"
    int pages;        // the big list's pages (the small one has one)
    int pageSize;
    QString route, listKey; // the operation that pages it and its answer's list key
    std::function<QJsonObject(int)> item;
    std::function<Screen*()> make;
    std::function<plat::TableView*(Screen*)> table;
    std::function<int(Screen*)> rows;
    std::function<int(Screen*)> curPage;
};

struct Results {
    std::map<int, std::vector<double>> samples; // pages -> seconds per iteration, one per repetition
    std::map<int, long> memoryKiB;              // pages -> resident growth while they loaded
};

inline Results& results() {
    static Results r;
    return r;
}

// One repetition: the list with `pages` pages on screen, then reloads and scrolls.
template <class Screen>
void reloadAndScroll(benchmark::State& state, const PagedList<Screen>& list, int pages) {
    const long before = benchprocess::residentKiB();
    testsupport::ScriptedServer server;
    servePages(server, list.route, list.listKey, pages, list.pageSize, list.item);
    QXUser::sharedUser().uid = "7";
    Screen* screen = list.make();
    showAndLoad(
        screen, pages, [&] { return list.table(screen); }, [&] { return list.rows(screen); },
        [&] { return list.curPage(screen); });
    const long loaded = benchprocess::residentKiB() - before;
    if (list.rows(screen) != pages * list.pageSize) {
        state.SkipWithError("the pages did not load");
        plat::Application::resetKeyWindow();
        return;
    }
    plat::TableView* view = list.table(screen);
    int maxLive = 0;
    bool down = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        view->reloadData();
        for (int step = 1; step <= 10; ++step)
            view->setContentOffset(QPointF(0, down ? 66.7 * step : 667 - 66.7 * step));
        down = !down;
        QCoreApplication::processEvents();
        maxLive = std::max(maxLive, view->liveCellCount());
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    results().samples[pages].push_back(spent.count() / double(state.iterations()));
    results().memoryKiB[pages] = loaded;
    state.counters["rows"] = double(list.rows(screen));
    state.counters["rss_growth_KiB"] = double(loaded);
    state.counters["live_cells_max"] = maxLive;
    plat::Application::resetKeyWindow();
}

// Repetitions ran one page, then `pages`: pairs them in order and prints min/median/max of the ratios.
inline void printPairs(const char* what, int pages, int pageSize) {
    auto lastRuns = [](const std::vector<double>& all) {
        return std::vector<double>(all.end() - std::min<std::ptrdiff_t>(kRepetitions, all.size()), all.end());
    };
    const std::vector<double> small = lastRuns(results().samples[1]);
    const std::vector<double> large = lastRuns(results().samples[pages]);
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(small.size(), large.size()); ++i)
        ratios.push_back(large[i] / small[i]);
    std::sort(ratios.begin(), ratios.end());
    if (ratios.empty())
        return;
    std::printf("reload + scroll, %d %s / %d, %zu pairs: min %.2fx median %.2fx max %.2fx (goal <= 1.2x); "
                "memory for %d %s: %ld KiB (%d: %ld KiB)\n",
                pages * pageSize, what, pageSize, ratios.size(), ratios.front(), ratios[ratios.size() / 2],
                ratios.back(), pages * pageSize, what, results().memoryKiB[pages], pageSize,
                results().memoryKiB[1]);
}

// The benchmark program: offscreen unless told otherwise, a settings file and a cache folder of its own (so
// every run renders the screens' drawings afresh through the drawings plugin, as a first start does, rather
// than finding them kept by an earlier run), the benchmarks, then `report`.
inline int run(int argc, char** argv, const std::function<void()>& report) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("TESSALY_CONFIG", (home.path() + "/tessaly.ini").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    QApplication app(argc, argv);
    plat::Application::setup(app.arguments());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report();
    return 0;
}

// The whole program of a list benchmark: one page against `list.pages`, five repetitions each, then the
// pairs.
template <class Screen> int runPagedList(int argc, char** argv, const PagedList<Screen>& list) {
    for (int pages : {1, list.pages})
        benchmark::RegisterBenchmark(
            "BM_ReloadAndScroll",
            [list, pages](benchmark::State& state) { reloadAndScroll(state, list, pages); })
            ->Arg(pages)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(benchquick::minTime(0.5))
            ->Repetitions(benchquick::count(kRepetitions, 1));
    return run(argc, argv, [&] { printPairs(list.what, list.pages, list.pageSize); });
}

} // namespace listbench
