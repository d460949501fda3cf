// Tessaly benchmark — building the multipart body of an upload of three 12-megapixel photos.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_net_multipart
#include "Quick.h"
#include "core/net/MultipartRequest.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// 4000 x 3000 is 12,000,000 pixels, and in RGB32 each image takes 48,000,000 bytes in memory.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Camera-like: smooth light with fine grain, so the JPEG sizes are those of real photos.
QImage photo(quint32 seed) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            // The grain runs from 0 to 23 and is added to all three channels of a pixel.
            const int grain = int(rng.bounded(24));
            // Red rises across the width, green down the height, and blue stays near 120; & 255
            // wraps any sum over 255, so near the right edge 254 + 5 becomes 3.
            line[x] = qRgb((x * 255 / kWidth + grain) & 255, (y * 255 / kHeight + grain) & 255,
                           (120 + grain) & 255);
        }
    }
    return image;
}

const QList<QImage>& photos() {
    // The three images are built on the first call only, from seeds 1, 2 and 3, so they differ
    // from each other but are the same on every run.
    static const QList<QImage> list{photo(1), photo(2), photo(3)};
    return list;
}

void BM_MultipartThreePhotos(benchmark::State& state) {
    const QVariantMap fields{{"orderId", "2080"},
                             {"workerId", "1001"},
                             {"reqTime", "2026-12-13 08:00:00"},
                             {"reqEncStr", "0123456789ABCDEF0123456789ABCDEF01234567"}};
    // One name per photo, in the same order as photos(), all under the same field name.
    const QStringList names{"finishImgUrls", "finishImgUrls", "finishImgUrls"};
    const QUrl url("http://127.0.0.1:8808/app/center/finshOrder");
    qint64 bytes = 0;
    for (auto _ : state) {
        const plat::UrlRequest request =
            MultipartRequest::creatPostRequestWithParems(fields, photos(), names, url);
        // Only the last iteration's body size is kept, and body_MiB reports it.
        bytes = request.body.size();
        benchmark::DoNotOptimize(request.body.constData());
    }
    state.counters["body_MiB"] = double(bytes) / (1024.0 * 1024.0);
}
// A fixed iteration count: 3, or 1 in the quick setting.
BENCHMARK(BM_MultipartThreePhotos)->Unit(benchmark::kMillisecond)->Iterations(benchquick::count(3, 1));

// The floor: encoding the three photos once each at quality 1.0 with QImage.
void BM_JpegEncodeOnly(benchmark::State& state) {
    for (auto _ : state) {
        for (const QImage& image : photos()) {
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", 100);
            benchmark::DoNotOptimize(jpeg.constData());
        }
    }
}
BENCHMARK(BM_JpegEncodeOnly)->Unit(benchmark::kMillisecond)->Iterations(benchquick::count(3, 1));

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Building the images here keeps their generation out of the first benchmark's timed loop.
    photos();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
