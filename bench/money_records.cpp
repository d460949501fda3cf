// Tessaly benchmark — "我的资金" with 2,000 money records loaded (100 pages) against 20: the time of a reload
// plus one screen of scrolling, memory and live row widgets.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_money_records
#include "ListBench.h"
#include "core/model/QXUser.h"
#include "settings/MyMoneyRecordViewController.h"

namespace {

constexpr int kPages = 100;
constexpr int kPageSize = MyMoneyRecordViewController::kPageSize;

// Incomes and withdrawals alternate, with amounts of every size and both signs.
QJsonObject recordJson(int id) {
    const bool income = id % 3 != 0;
    const double amount = (id * 37 % 100000) / 100.0 + 0.005 * (id % 2);
    return {{"ID", QString::number(id)},
            {"MONEY", (income ? "" : "-") + QString::number(amount, 'f', 3)},
            {"TYPE", income ? 1 : 2},
            {"TRANSACTION_TIME", "2026-12-01 09:30:00"},
            {"REMAINDER", QString::number(100000 - amount, 'f', 2)}};
}

// The money records on screen against a server that has `pages` full pages of them.
struct RecordsOnScreen {
    testsupport::ScriptedServer server;
    MyMoneyRecordViewController* money = new MyMoneyRecordViewController;

    explicit RecordsOnScreen(int pages) {
        listbench::servePages(server, "center/getMoneyRecords", "RECORD_LIST", pages, kPageSize, recordJson);
        QXUser::sharedUser().uid = "7";
        listbench::showAndLoad(
            money, pages, [this] { return money->tableView(); },
            [this] { return int(money->recordList().size()); }, [this] { return money->curPage(); });
    }
    ~RecordsOnScreen() { plat::Application::resetKeyWindow(); }
};

void BM_ReloadAndScroll(benchmark::State& state) {
    const int pages = int(state.range(0));
    listbench::reloadAndScroll<RecordsOnScreen>(
        state, pages, pages * kPageSize, [](RecordsOnScreen& s) { return s.money->tableView(); },
        [](RecordsOnScreen& s) { return int(s.money->recordList().size()); });
}
BENCHMARK(BM_ReloadAndScroll)
    ->Arg(1)
    ->Arg(kPages)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5)
    ->Repetitions(listbench::kRepetitions);

} // namespace

int main(int argc, char** argv) {
    return listbench::run(argc, argv, [] { listbench::printPairs("money records", kPages, kPageSize); });
}
