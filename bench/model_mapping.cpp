// Tessaly benchmark — mapping a "home/toOrders" answer of 1,000 orders into records, against parsing it.
#include "Quick.h"
#include "core/model/OrderRecords.h"
#include "platform/foundation/Allocator.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One figure serves three places: the number of orders in the answer, the items counted per
// iteration, and the size BM_MapOrders checks each mapped list against, so changing it keeps them
// in step.
constexpr int kOrders = 1000;

// One answer as the server sends it: ids and amounts sometimes as numbers, sometimes as texts.
QByteArray ordersAnswer() {
    QJsonArray list;
    for (int i = 0; i < kOrders; ++i) {
        QJsonObject o;
        o["ID"] = 100000 + i;
        o["TITLE"] = QStringLiteral("三人位布艺沙发 %1").arg(i);
        o["STATE"] = i % 8;
        o["COTENT"] = QStringLiteral("请轻拿轻放，上楼需要搬运");
        o["CREATE_TIME"] = "2026-12-01 10:00:00";
        o["ORDER_NO"] = QStringLiteral("TS2026120100%1").arg(i);
        // Odd i gives a number and even i gives a text, so half the records carry this key in each
        // form and the mapping has to accept both.
        o["VALIDITY_PERIOD"] = i % 2 ? QJsonValue(48) : QJsonValue("24");
        o["DELIVERY_PERIOD"] = "2";
        o["INSTALL_PERIOD"] = "1";
        o["GET_TIME"] = "2026-12-02 09:00:00";
        o["ORDER_IMG"] = QStringLiteral("http://img.tessaly.example/orders/%1.jpg").arg(i);
        // The same alternation with different values: i = 3 gives the number 123.5, i = 4 gives
        // the text "84".
        o["WAGES"] = i % 2 ? QJsonValue(120.5 + i) : QJsonValue(QString::number(80 + i));
        o["TYPE"] = 1;
        o["PROVINCE_NAME"] = "上海市";
        o["CITY_NAME"] = "上海市";
        o["COUNTY_NAME"] = "浦东新区";
        o["SET_CONTACTS"] = "仓库管理员";
        o["SET_PHONE"] = "13800138000";
        o["SET_ADDRESS"] = "外高桥物流园 5 号库";
        o["SET_PROVINCE"] = "上海市";
        o["SET_CITY"] = "上海市";
        o["SET_COUNTY"] = "浦东新区";
        o["GET_CONTACTS"] = "王先生";
        o["GET_PHONE"] = "13912345678";
        o["GET_ADDRESS"] = "世纪大道 100 号 12 楼";
        o["GET_PROVINCE"] = "上海市";
        o["GET_CITY"] = "上海市";
        o["GET_COUNTY"] = "浦东新区";
        o["ADDRESS_LNG"] = 121.5 + i * 1e-4;
        // Longitude is always a number and latitude always a text, so both forms also appear
        // within a single record.
        o["ADDRESS_LAT"] = QString::number(31.2 + i * 1e-4);
        o["INTEGRAL"] = 10;
        o["FLOOR"] = i % 10;
        o["ORDER_TYPE"] = i % 5;
        o["OPERATE_TIME"] = "2026-12-01 10:05:00";
        o["NOW_TIME"] = "2026-12-01 11:00:00";
        o["VOLUME"] = 2.5;
        list.append(o);
    }
    // Compact output has no indentation, and these are the bytes that BM_ParseAnswer counts as
    // processed.
    return QJsonDocument(QJsonObject{{"code", 0}, {"RESULT", 0}, {"ORDER_LIST", list}})
        .toJson(QJsonDocument::Compact);
}

const QByteArray& answer() {
    // A function-local static builds the answer on the first call only, so building 1,000 orders
    // stays out of every timed loop and all the runs read the same bytes.
    static const QByteArray bytes = ordersAnswer();
    return bytes;
}

// The parse that every answer goes through anyway.
void BM_ParseAnswer(benchmark::State& state) {
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(answer());
        benchmark::DoNotOptimize(doc);
    }
    // Multiplying by kOrders makes the report show orders per second, not answers per second.
    state.SetItemsProcessed(state.iterations() * kOrders);
    state.SetBytesProcessed(state.iterations() * answer().size());
}
BENCHMARK(BM_ParseAnswer)->Unit(benchmark::kMillisecond);

// Turning the parsed answer into 1,000 Order records.
void BM_MapOrders(benchmark::State& state) {
    // Parsing is done once before the loop, so only the mapping is timed.
    const QJsonObject object = QJsonDocument::fromJson(answer()).object();
    for (auto _ : state) {
        QList<Order> orders = Order::listFromJson(object.value("ORDER_LIST"));
        benchmark::DoNotOptimize(orders);
        // The size is checked on every iteration; a short list stops the run with an error rather
        // than reporting a time for less work.
        if (orders.size() != kOrders)
            state.SkipWithError("wrong number of orders");
    }
    state.SetItemsProcessed(state.iterations() * kOrders);
}
BENCHMARK(BM_MapOrders)->Unit(benchmark::kMillisecond);

// Both, as the API manager does per answer.
void BM_ParseAndMapOrders(benchmark::State& state) {
    for (auto _ : state) {
        // Parsing and mapping are both inside the loop here, so this time is roughly the sum of
        // the two benchmarks above.
        const QJsonObject object = QJsonDocument::fromJson(answer()).object();
        QList<Order> orders = Order::listFromJson(object.value("ORDER_LIST"));
        benchmark::DoNotOptimize(orders);
    }
    state.SetItemsProcessed(state.iterations() * kOrders);
}
BENCHMARK(BM_ParseAndMapOrders)->Unit(benchmark::kMillisecond);

// Parse and map in pairs within one run (each side the mean of a batch of 20), alternating which goes first;
// printed as min/median/max of the pairs.
void pairedRatio(int pairs) {
    using Clock = std::chrono::steady_clock;
    // Each side of a pair is the mean of 20 calls, returned in milliseconds per call.
    constexpr int kBatch = 20;
    // This object is parsed once outside the batches, and mapBatch reads it by reference, so a map
    // batch times only listFromJson.
    const QJsonObject parsed = QJsonDocument::fromJson(answer()).object();
    auto parseBatch = [] {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            QJsonDocument doc = QJsonDocument::fromJson(answer());
            benchmark::DoNotOptimize(doc);
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kBatch;
    };
    auto mapBatch = [&parsed] {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            QList<Order> orders = Order::listFromJson(parsed.value("ORDER_LIST"));
            benchmark::DoNotOptimize(orders);
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kBatch;
    };
    std::vector<double> parse, map, ratio;
    for (int i = 0; i < pairs; ++i) {
        double p = 0, m = 0;
        // Odd pairs map first and even pairs parse first, so going second does not always fall to
        // the same side.
        if (i % 2) {
            m = mapBatch();
            p = parseBatch();
        } else {
            p = parseBatch();
            m = mapBatch();
        }
        parse.push_back(p);
        map.push_back(m);
        // The ratio is taken within one pair; a value above 1 means mapping took longer than
        // parsing in that pair.
        ratio.push_back(m / p);
    }
    // v is taken by value, so sorting it leaves the caller's vectors unchanged; with the default
    // 11 pairs the median is v[5], and with 4 it would be the mean of v[1] and v[2].
    auto row = [](const char* what, std::vector<double> v, const char* unit) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        std::printf("%-34s %8.3f %8.3f %8.3f  %s\n", what, v.front(),
                    n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.back(), unit);
    };
    std::printf("1,000 orders, %d pairs\n%-34s %8s %8s %8s\n", pairs, "", "min", "median", "max");
    row("parse (QJsonDocument::fromJson)", parse, "ms");
    row("map 1,000 orders", map, "ms");
    row("map / parse, pair by pair", ratio, "x (goal <= 1.0)");
}

} // namespace

// build/bench/bench_model_mapping [--pairs N] [benchmark flags]: the Google Benchmark runs, then the pairs.
int main(int argc, char** argv) {
    plat::keepFreedMemoryForReuse(); // as the client's main() does
    QCoreApplication app(argc, argv);
    // The default is 11 pairs, or 1 in the quick setting; a "--pairs" argument replaces either.
    int pairs = benchquick::count(11, 1);
    // The i + 1 < argc bound guarantees a value follows the flag; a value that atoi reads as 0 or
    // below becomes 1, and if the flag appears twice the last one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--pairs") == 0)
            pairs = std::max(1, std::atoi(argv[i + 1]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The pairs run after Shutdown, so their table prints below Google Benchmark's output.
    pairedRatio(pairs);
    return 0;
}
