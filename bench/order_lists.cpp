// Tessaly benchmark — the worker's own order list with 2,000 orders loaded (100 pages) against 20: the
// time of a reload plus one screen of scrolling, memory and live row widgets.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_order_lists
#include "ListBench.h"
#include "core/model/QXUser.h"
#include "orders/MyTaskFilterViewController.h"

namespace {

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
    MyTaskFilterViewController* list = new MyTaskFilterViewController;

    explicit ListOnScreen(int pages) {
        listbench::servePages(server, "center/toOrders", "ORDER_LIST", pages, kPageSize, orderJson);
        QXUser::sharedUser().uid = "7";
        list->setTaskType(MyTaskFilterViewController::kTaskTypeAlone);
        listbench::showAndLoad(
            list, pages, [this] { return list->layoutTableView(); },
            [this] { return int(list->taskList().size()); }, [this] { return list->curPage(); });
    }
    ~ListOnScreen() { plat::Application::resetKeyWindow(); }
};

void BM_ReloadAndScroll(benchmark::State& state) {
    const int pages = int(state.range(0));
    listbench::reloadAndScroll<ListOnScreen>(
        state, pages, pages * kPageSize, [](ListOnScreen& s) { return s.list->layoutTableView(); },
        [](ListOnScreen& s) { return int(s.list->taskList().size()); });
}
BENCHMARK(BM_ReloadAndScroll)
    ->Arg(1)
    ->Arg(kPages)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5)
    ->Repetitions(listbench::kRepetitions);

} // namespace

int main(int argc, char** argv) {
    return listbench::run(argc, argv, [] { listbench::printPairs("orders", kPages, kPageSize); });
}
