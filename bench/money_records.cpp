// Tessaly benchmark — "我的资金" with 2,000 money records loaded (100 pages) against 20: the time of a reload
// plus one screen of scrolling, memory and live row widgets.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_money_records
#include "ListBench.h"
#include "core/model/QXUser.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "settings/MyMoneyRecordViewController.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QJsonArray>

namespace {

using testsupport::ScriptedAnswer;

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
    MyMoneyRecordViewController* money = nullptr;

    explicit RecordsOnScreen(int pages) {
        server.useAsApiBase();
        server.handle("center/getMoneyRecords", [pages](const testsupport::RecordedRequest& r) {
            const int page = r.queryValue("currPage").toInt();
            QJsonArray records;
            if (page <= pages)
                for (int i = 0; i < kPageSize; ++i)
                    records.append(recordJson((page - 1) * kPageSize + i + 1));
            return ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}, {"RECORD_LIST", records}});
        });
        QXUser::sharedUser().uid = "7";
        money = new MyMoneyRecordViewController;
        auto* nav = new plat::NavigationController(new plat::ViewController);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        nav->pushViewController(money, false);
        testsupport::waitUntil([&] { return money->recordList().size() == kPageSize; }, 10000);
        for (int page = 2; page <= pages; ++page) {
            money->tableView()->beginLoadingMore();
            testsupport::waitUntil([&] { return money->curPage() == page; }, 10000);
        }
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
    return listbench::run(argc, argv, "money records", kPages, kPageSize);
}
