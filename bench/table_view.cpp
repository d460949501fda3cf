// Tessaly benchmark — table view: reloadData plus scrolling one screen, 10,000 rows against 20.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_table_view
#include "Quick.h"
#include "platform/widgets/TableView.h"

#include <QApplication>
#include <QLabel>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

// The table is sized to a 375x667 screen, so one screen of scrolling is 667 points.
constexpr int kScreenWidth = 375;
constexpr int kScreenHeight = 667;
constexpr int kScrollSteps = 10;

// A list as the screens build them: one section, a registered cell class with two labels, and row
// heights from the delegate.
class OrderRow : public plat::TableViewCell {
public:
    OrderRow() {
        title = new QLabel(contentView());
        title->setGeometry(15, 8, 300, 20);
        price = new QLabel(contentView());
        price->setGeometry(15, 30, 200, 18);
    }
    QLabel* title;
    QLabel* price;
};

// One object serves as both data source and delegate; `count` is set from the benchmark's argument
// before the table is shown.
struct Orders : plat::TableViewDataSource, plat::TableViewDelegate {
    int count = 0;
    int numberOfRowsInSection(plat::TableView*, int) override { return count; }
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* table, const plat::IndexPath& path) override {
        // The identifier has to match the name the benchmark registers with `registerClass`.
        auto* cell = table->dequeueReusableCell<OrderRow>("OrderRow", path);
        cell->title->setText(QStringLiteral("订单 %1").arg(path.row));
        // The price is the row times 1.5 with two decimals: row 7 shows "10.50元".
        cell->price->setText(QStringLiteral("%1元").arg(path.row * 1.5, 0, 'f', 2));
        return cell;
    }
    qreal heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath& path) override {
        // Heights cycle 60, 80, 100 over each three rows (row 4 is 80), so offsets can't be worked
        // out from one fixed height.
        return 60 + (path.row % 3) * 20;
    }
};

// Keyed by row count and filled when each benchmark run ends, so `main` can compare 10000 rows
// with 20 after all runs.
std::map<int, double> secondsPerIteration;
std::map<int, int> maxLiveCells;
std::map<int, int> maxVisibleRows;

void BM_ReloadAndScrollOneScreen(benchmark::State& state) {
    Orders orders;
    orders.count = int(state.range(0));
    plat::TableView table;
    table.resize(kScreenWidth, kScreenHeight);
    table.registerClass<OrderRow>("OrderRow");
    table.setDataSource(&orders);
    table.setDelegate(&orders);
    table.show();
    table.reloadData();
    int live = 0;
    int visible = 0;
    bool down = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Each iteration reloads first, so the time covers a reload plus the scroll.
        table.reloadData();
        // One screen down, then (next iteration) one screen back up, in finger-sized steps.
        const qreal from = table.contentOffset().y();
        for (int i = 1; i <= kScrollSteps; ++i)
            table.setContentOffset(QPointF(0, from + (down ? 1 : -1) * kScreenHeight * i / kScrollSteps));
        down = !down;
        live = qMax(live, table.liveCellCount());
        visible = qMax(visible, int(table.indexPathsForVisibleRows().size()));
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // Measured here as well as by the library, because the library's own figure isn't kept for use
    // after the run.
    secondsPerIteration[orders.count] = spent.count() / double(state.iterations());
    maxLiveCells[orders.count] = live;
    maxVisibleRows[orders.count] = visible;
    state.counters["live_cells_max"] = live;
    state.counters["visible_rows_max"] = visible;
}
BENCHMARK(BM_ReloadAndScrollOneScreen)
    ->Arg(20)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(benchquick::minTime(1.0));

} // namespace

int main(int argc, char** argv) {
    // A platform the caller set is kept; this must come before `QApplication` reads it.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratio is printed only when both sizes ran, e.g. when a filter leaves one out it is
    // skipped.
    if (secondsPerIteration.count(20) && secondsPerIteration.count(10000)) {
        const double ratio = secondsPerIteration[10000] / secondsPerIteration[20];
        std::printf("10000 rows / 20 rows: %.2fx (goal <= 1.20x); live cells %d with %d rows in view "
                    "(goal <= in view + 2)\n",
                    ratio, maxLiveCells[10000], maxVisibleRows[10000]);
    }
    return 0;
}
