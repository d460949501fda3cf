// Tessaly benchmark — a JSON GET round trip through QXNetAPIClient against a bare QNetworkAccessManager GET
// of the same loopback server, in the same run, with the ratio printed (goal: at most 1.10x).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_net_roundtrip
#include "core/net/QXNetAPIClient.h"
#include "core/net/Sha1Sign.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "support/ScriptedServer.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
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

// Interleaved repetitions, so both sides see the same machine load.
BENCHMARK(BM_BareGet)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ServiceClientGet)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_BareGet)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ServiceClientGet)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

// Keeps the console output and remembers the mean time per name for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto& [sum, count] = times[run.benchmark_name()];
            sum += run.GetAdjustedRealTime();
            ++count;
        }
    }
    double mean(const std::string& name) const {
        const auto it = times.find(name);
        return it == times.end() || it->second.second == 0 ? 0 : it->second.first / it->second.second;
    }

private:
    std::map<std::string, std::pair<double, int>> times;
};

} // namespace

int main(int argc, char** argv) {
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

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.mean("BM_BareGet/min_time:1.000/real_time");
    const double client = reporter.mean("BM_ServiceClientGet/min_time:1.000/real_time");
    if (bare > 0 && client > 0)
        std::printf("service client / bare GET: %.3fx (%.1f us vs %.1f us; goal <= 1.10x)\n", client / bare,
                    client, bare);
    benchmark::Shutdown();
    return 0;
}
