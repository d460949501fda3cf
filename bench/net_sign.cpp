// Tessaly benchmark — signing a typical parameter set (the order hall's), and the password cipher.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_net_sign
#include "core/net/QXNetAPIClient.h"
#include "core/net/Sha1Sign.h"
#include "core/net/ThreeDES.h"
#include "platform/foundation/PluginLoader.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

const QVariantMap kOrderHall{{"workerId", "1001"},    {"state", 6},    {"orderType", 2},
                             {"getCountyId", 320102}, {"currPage", 1}, {"pageSize", 20}};

void BM_Sha1SignParams(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Sha1Sign::sha1SignParams(kOrderHall));
}
BENCHMARK(BM_Sha1SignParams);

// What the client adds per request: the signature plus the caller's entries on top.
void BM_SignedParams(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(QXNetAPIClient::signedParams(kOrderHall));
}
BENCHMARK(BM_SignedParams);

void BM_Encrypt3DES(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ThreeDES::encrypt3DES("Tessaly2026!"));
}
BENCHMARK(BM_Encrypt3DES);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    plat::PluginLoader::addSearchPath(TESSALY_PLUGIN_DIR); // the cipher's plugin is next to the client
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
