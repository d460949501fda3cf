// Tessaly benchmark — the worker's own order list with 2,000 orders loaded (100 pages) against 20: the
// time of a reload plus one screen of scrolling, memory and live row widgets.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_order_lists
#include "ListBench.h"
#include "orders/MyTaskFilterViewController.h"

namespace {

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

} // namespace

int main(int argc, char** argv) {
    using Screen = MyTaskFilterViewController;
    return listbench::runPagedList<Screen>(
        argc, argv,
        {"orders", 100, Screen::kPageSize, "center/toOrders", "ORDER_LIST", orderJson,
         [] {
             // A list of its own ("全部").
             auto* list = new Screen;
             list->setTaskType(Screen::kTaskTypeAlone);
             return list;
         },
         [](Screen* s) { return s->layoutTableView(); }, [](Screen* s) { return int(s->taskList().size()); },
         [](Screen* s) { return s->curPage(); }});
}
