// Tessaly benchmark — 9 proof photos of 12 megapixels through loading, compression and the upload body,
// against encoding them once with QImage; with peak memory.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_proof_photos [PAIRS]
#include "Quick.h"
#include "core/model/OrderImage.h"
#include "core/net/MultipartRequest.h"
#include "platform/foundation/Allocator.h"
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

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

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct ClientRun {
    double loadSeconds = 0, totalSeconds = 0;
    qint64 bodyBytes = 0;
};

// What the proof-photo screen does: load the chosen library photos, then build the multipart body.
ClientRun loadAndBuildUploadBody() {
    ClientRun run;
    const auto t0 = std::chrono::steady_clock::now();
    QList<std::shared_ptr<OrderImage>> items;
    int loaded = 0;
    for (const QUrl& url : photoUrls) {
        items << OrderImage::orderImageWithAssetURL(url);
        items.last()->block = [&loaded](bool ok) { loaded += ok ? 1 : 0; };
    }
    testsupport::waitUntil([&] { return loaded == kPhotos; }, 60000);
    run.loadSeconds = seconds(t0);
    QList<QImage> images;
    for (const auto& item : items)
        images << item->image;
    const plat::UrlRequest request = MultipartRequest::creatPostRequestWithParems(
        {{"orderId", "3001"}, {"workerId", "7"}}, images, QStringList(images.size(), "finishImgUrls"),
        QUrl("http://127.0.0.1/app/center/finshOrder"));
    run.totalSeconds = seconds(t0);
    run.bodyBytes = request.body.size();
    return run;
}

// The upload body built straight from the 12-megapixel pictures (each above 2 MiB, so each is encoded twice).
std::pair<double, qint64> fullSizeUploadBody() {
    const auto t0 = std::chrono::steady_clock::now();
    const plat::UrlRequest request = MultipartRequest::creatPostRequestWithParems(
        {{"orderId", "3001"}, {"workerId", "7"}}, photos, QStringList(photos.size(), "finishImgUrls"),
        QUrl("http://127.0.0.1/app/center/finshOrder"));
    return {seconds(t0), request.body.size()};
}

// The yardstick: each 12-megapixel picture encoded once as a JPEG with QImage.
double encodeOnceWithQImage() {
    const auto t0 = std::chrono::steady_clock::now();
    for (const QImage& photo : photos) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPEG", 100);
    }
    return seconds(t0);
}

struct Spread {
    double min, median, max;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return {v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.back()};
}

void printRow(const char* what, const std::vector<double>& v, const char* unit) {
    const Spread s = spread(v);
    std::printf("%-40s %9.2f %9.2f %9.2f  %s\n", what, s.min, s.median, s.max, unit);
}

} // namespace

// Pairs of (client's path, yardstick) in one run, alternating which goes first; the client's peak memory is
// taken before the bench itself holds the 9 decoded pictures.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_proof_photos [PAIRS]
int main(int argc, char** argv) {
    plat::keepFreedMemoryForReuse(); // as the client's main() does
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : benchquick::count(5, 1);
    makePhotos();
    const ClientRun first = loadAndBuildUploadBody();
    const double clientPeak = peakMiB();
    decodePhotos();
    std::vector<double> client, load, yardstick, ratio;
    for (int i = 0; i < pairs; ++i) {
        double y = 0;
        ClientRun c;
        if (i % 2) {
            y = encodeOnceWithQImage();
            c = loadAndBuildUploadBody();
        } else {
            c = loadAndBuildUploadBody();
            y = encodeOnceWithQImage();
        }
        client.push_back(c.totalSeconds * 1000);
        load.push_back(c.loadSeconds * 1000);
        yardstick.push_back(y * 1000);
        ratio.push_back(c.totalSeconds / y);
    }
    const auto [fullSeconds, fullBytes] = fullSizeUploadBody();
    std::printf("9 photos of 12 MP, %d pairs\n%-40s %9s %9s %9s\n", pairs, "", "min", "median", "max");
    printRow("client: load 9 photos + upload body", client, "ms");
    printRow("  of which loading", load, "ms");
    printRow("yardstick: encode the 9 once (QImage)", yardstick, "ms");
    printRow("client / yardstick, pair by pair", ratio, "x (goal <= 2)");
    std::printf("upload body %.1f MiB; peak resident memory of the client's path %.0f MiB (goal <= 400)\n",
                double(first.bodyBytes) / 1048576.0, clientPeak);
    std::printf("full-size body for comparison: %.0f ms, %.1f MiB; peak with the 9 pictures held decoded: "
                "%.0f MiB\n",
                fullSeconds * 1000, double(fullBytes) / 1048576.0, peakMiB());
    delete folder;
    return 0;
}
