// Tessaly benchmark — "我的资金" with 2,000 money records loaded (100 pages) against 20: the time of a reload
// plus one screen of scrolling, memory and live row widgets.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_money_records
#include "ListBench.h"
#include "settings/MyMoneyRecordViewController.h"

namespace {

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

} // namespace

int main(int argc, char** argv) {
    using Screen = MyMoneyRecordViewController;
    return listbench::runPagedList<Screen>(
        argc, argv,
        {"money records", 100, Screen::kPageSize, "center/getMoneyRecords", "RECORD_LIST", recordJson,
         [] { return new Screen; }, [](Screen* s) { return s->tableView(); },
         [](Screen* s) { return int(s->recordList().size()); }, [](Screen* s) { return s->curPage(); }});
}
