// Tessaly benchmark — a JSON GET round trip through QXNetAPIClient against a bare QNetworkAccessManager GET
// of the same loopback server, in interleaved pairs in the same run, with the median ratio printed (goal:
// at most 1.10x).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_net_roundtrip
#include "Quick.h"
#include "core/net/QXNetAPIClient.h"
#include "core/net/Sha1Sign.h"
#include "platform/foundation/Allocator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "support/ScriptedServer.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

testsupport::ScriptedServer* server = nullptr;
const QVariantMap kParams{{"workerId", "1001"}, {"currPage", 1}, {"pageSize", 20}};

void BM_ServiceClientGet(benchmark::State& state) {
    QXNetAPIClient& client = QXNetAPIClient::sharedJsonClient();
    QEventLoop loop;
    for (auto _ : state) {
        bool ok = false;
        client.requestJsonDataWithPath("home/index", kParams, 0,
                                       [&](const QJsonValue& answer, const std::optional<NetError>& error) {
                                           ok = !error && answer.isObject();
                                           loop.quit();
                                       });
        loop.exec();
        if (!ok)
            state.SkipWithError("request failed");
    }
}

void BM_BareGet(benchmark::State& state) {
    QNetworkAccessManager nam;
    // The same address and query the client sends (signature included), built once.
    QUrl url(server->baseUrl() + "home/index");
    url.setQuery(QString::fromLatin1(plat::percentEscapedQuery(QXNetAPIClient::signedParams(kParams))));
    QEventLoop loop;
    for (auto _ : state) {
        QNetworkReply* reply = nam.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError || body.isEmpty())
            state.SkipWithError("request failed");
        delete reply;
    }
}

// Keeps the console output and remembers each run's time per name, in order, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            cpuTimes[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        }
    }
    std::vector<double> of(const std::string& name) const {
        const auto it = times.find(name);
        return it == times.end() ? std::vector<double>() : it->second;
    }
    // The main thread's CPU time per request (the scripted server answers from a thread of its own), which
    // a loaded machine disturbs far less than the wall time.
    std::vector<double> cpuOf(const std::string& name) const {
        const auto it = cpuTimes.find(name);
        return it == cpuTimes.end() ? std::vector<double>() : it->second;
    }

private:
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, std::vector<double>> cpuTimes;
};

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    plat::keepFreedMemoryForReuse(); // as the client's main() does
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    testsupport::ScriptedServer scripted;
    scripted.answerJson("home/index", {{"code", 0}, {"RESULT", 0}, {"CAROUSEL_LIST", QJsonArray{}}});
    scripted.useAsApiBase();
    server = &scripted;
    // The client's progress overlay goes on the key window; shown as in the app unless
    // TESSALY_BENCH_HIDDEN_WINDOW is set (then the overlay is made but never painted).
    if (qEnvironmentVariableIsEmpty("TESSALY_BENCH_HIDDEN_WINDOW"))
        plat::Application::keyWindow()->show();

    // Interleaved pairs, so both sides see the same machine load; the median of the pairs' ratios
    // is the figure (the shared build machine is noisy).
    const int kPairs = benchquick::count(7, 1);
    for (int i = 0; i < kPairs; ++i) {
        benchmark::RegisterBenchmark("BM_BareGet", BM_BareGet)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(benchquick::minTime(0.5))
            ->UseRealTime();
        benchmark::RegisterBenchmark("BM_ServiceClientGet", BM_ServiceClientGet)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(benchquick::minTime(0.5))
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::vector<double> bare = reporter.of("BM_BareGet");
    const std::vector<double> client = reporter.of("BM_ServiceClientGet");
    if (!bare.empty() && bare.size() == client.size()) {
        std::vector<double> ratios;
        for (size_t i = 0; i < bare.size(); ++i)
            ratios.push_back(client[i] / bare[i]);
        std::printf(
            "service client / bare GET: median %.3fx over %zu pairs (range %.3fx-%.3fx; medians %.1f us "
            "vs %.1f us; goal <= 1.10x)\n",
            median(ratios), ratios.size(), *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end()), median(client), median(bare));
        const std::vector<double> bareCpu = reporter.cpuOf("BM_BareGet");
        const std::vector<double> clientCpu = reporter.cpuOf("BM_ServiceClientGet");
        std::vector<double> cpuRatios;
        for (size_t i = 0; i < bareCpu.size() && i < clientCpu.size(); ++i)
            cpuRatios.push_back(clientCpu[i] / bareCpu[i]);
        std::printf("main-thread CPU per request, client / bare: min %.3fx, median %.3fx, max %.3fx (medians "
                    "%.1f us vs %.1f us)\n",
                    *std::min_element(cpuRatios.begin(), cpuRatios.end()), median(cpuRatios),
                    *std::max_element(cpuRatios.begin(), cpuRatios.end()), median(clientCpu),
                    median(bareCpu));
        std::printf("wall per request, client / bare: min %.3fx, median %.3fx, max %.3fx\n",
                    *std::min_element(ratios.begin(), ratios.end()), median(ratios),
                    *std::max_element(ratios.begin(), ratios.end()));
    }
    benchmark::Shutdown();
    return 0;
}
