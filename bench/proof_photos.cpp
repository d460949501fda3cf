// Tessaly benchmark — 9 proof photos of 12 megapixels through loading, compression and the upload body,
// against encoding them once with QImage; with peak memory.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_proof_photos
#include "core/model/OrderImage.h"
#include "core/net/MultipartRequest.h"
#include "platform/media/PhotoLibrary.h"
#include "support/Wait.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kPhotos = 9;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000; // 12 megapixels

QTemporaryDir* folder = nullptr;
QList<QUrl> photoUrls;
QList<QImage> photos;

// Peak resident memory of this process in MiB (VmHWM).
double peakMiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Camera-like pictures: smooth light with fine grain, so that JPEG sizes are those of real photos.
void makePhotos() {
    folder = new QTemporaryDir;
    QImage base(kWidth, kHeight, QImage::Format_RGB32);
    QRandomGenerator rng(12);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(base.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int grain = int(rng.bounded(24));
            line[x] = qRgb((x * 255 / kWidth + grain) & 255, (y * 255 / kHeight + grain) & 255,
                           (120 + grain) & 255);
        }
    }
    for (int i = 0; i < kPhotos; ++i) {
        QImage photo = base.copy();
        photo.invertPixels(i % 2 ? QImage::InvertRgb : QImage::InvertRgba);
        const QString path = QDir(folder->path()).filePath(QString("IMG_%1.jpg").arg(i));
        QImageWriter writer(path, "jpeg");
        writer.setQuality(92);
        writer.write(photo);
        photoUrls << QUrl::fromLocalFile(path);
    }
    plat::PhotoLibrary::shared().setRootPath(folder->path());
}

// The pictures themselves, decoded, for the two measurements that start from full-size pictures in memory
// (made after the client's own path has been measured, so that its peak memory is its own).
void decodePhotos() {
    if (!photos.isEmpty())
        return;
    for (const QUrl& url : photoUrls)
        photos << QImage(url.toLocalFile()).convertToFormat(QImage::Format_RGB32);
}

double clientPeakMiB = 0;

double uploadSeconds = 0, loadSeconds = 0, baselineSeconds = 0, fullSizeSeconds = 0;
qint64 uploadBodyBytes = 0, fullSizeBodyBytes = 0;

// What the proof-photo screen does: load the chosen library photos, then build the multipart body.
void BM_LoadAndBuildUploadBody(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QList<std::shared_ptr<OrderImage>> items;
        int loaded = 0;
        for (const QUrl& url : photoUrls) {
            items << OrderImage::orderImageWithAssetURL(url);
            items.last()->block = [&loaded](bool ok) { loaded += ok ? 1 : 0; };
        }
        testsupport::waitUntil([&] { return loaded == kPhotos; }, 60000);
        const auto t1 = std::chrono::steady_clock::now();
        QList<QImage> images;
        for (const auto& item : items)
            images << item->image;
        const plat::UrlRequest request = MultipartRequest::creatPostRequestWithParems(
            {{"orderId", "3001"}, {"workerId", "7"}}, images, QStringList(images.size(), "finishImgUrls"),
            QUrl("http://127.0.0.1/app/center/finshOrder"));
        const auto t2 = std::chrono::steady_clock::now();
        uploadBodyBytes = request.body.size();
        loadSeconds = std::chrono::duration<double>(t1 - t0).count();
        uploadSeconds = std::chrono::duration<double>(t2 - t0).count();
        benchmark::DoNotOptimize(request.body.data());
    }
    clientPeakMiB = peakMiB();
    state.counters["body_MiB"] = double(uploadBodyBytes) / 1048576.0;
    state.counters["peak_MiB"] = clientPeakMiB;
}
BENCHMARK(BM_LoadAndBuildUploadBody)->Iterations(3)->Unit(benchmark::kMillisecond);

// The upload body built straight from the 12-megapixel pictures (each above 2 MiB, so each is encoded twice).
void BM_FullSizeUploadBody(benchmark::State& state) {
    decodePhotos();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const plat::UrlRequest request = MultipartRequest::creatPostRequestWithParems(
            {{"orderId", "3001"}, {"workerId", "7"}}, photos, QStringList(photos.size(), "finishImgUrls"),
            QUrl("http://127.0.0.1/app/center/finshOrder"));
        fullSizeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        fullSizeBodyBytes = request.body.size();
        benchmark::DoNotOptimize(request.body.data());
    }
    state.counters["body_MiB"] = double(fullSizeBodyBytes) / 1048576.0;
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_FullSizeUploadBody)->Iterations(1)->Unit(benchmark::kMillisecond);

// The yardstick: each 12-megapixel picture encoded once as a JPEG with QImage.
void BM_EncodeOnceWithQImage(benchmark::State& state) {
    decodePhotos();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        qint64 bytes = 0;
        for (const QImage& photo : photos) {
            QByteArray data;
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            photo.save(&buffer, "JPEG", 100);
            bytes += data.size();
        }
        baselineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_EncodeOnceWithQImage)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    makePhotos();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (baselineSeconds > 0) {
        std::printf(
            "load + upload body: %.0f ms (load %.0f ms), %.1f MiB; encode once with QImage: %.0f ms -> %.2fx "
            "(goal <= 2x)\n",
            uploadSeconds * 1000, loadSeconds * 1000, double(uploadBodyBytes) / 1048576.0,
            baselineSeconds * 1000, uploadSeconds / baselineSeconds);
        std::printf("peak memory of the client's path: %.0f MiB (goal <= 400)\n", clientPeakMiB);
        std::printf(
            "full-size body: %.0f ms, %.1f MiB -> %.2fx of the yardstick; peak with the 9 pictures held "
            "decoded: %.0f MiB\n",
            fullSizeSeconds * 1000, double(fullSizeBodyBytes) / 1048576.0, fullSizeSeconds / baselineSeconds,
            peakMiB());
    }
    delete folder;
    return 0;
}
