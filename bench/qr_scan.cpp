// Tessaly benchmark — the scanner's decoding path on a 1280x720 camera frame with one QR code, against
// ZXing's ReadBarcodes on the same frame alone; the frames per second the scanner keeps up with; and how
// long the main thread is kept busy while the scan screen's reader runs at 30 frames per second.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_qr_scan
#include "Quick.h"
#include "app/QRCodeReaderView.h"
#include "platform/foundation/PluginLoader.h"
#include "platform/media/CodeScanner.h"
#include "platform/media/FrameSource.h"
#include "support/Wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

const char* kPayload = R"({"flag":0,"message":"","object":{"orderId":2077}})";

// The luminance of a camera frame (what the camera's Y plane gives the decoder): a mottled grey scene
// with the code held at 4 pixels per module, off the middle.
QImage cameraFrame() {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setEncoding(ZXing::CharacterSet::UTF8);
    writer.setMargin(0);
    const ZXing::BitMatrix m = writer.encode(std::string(kPayload), 0, 0);
    QImage frame(1280, 720, QImage::Format_Grayscale8);
    for (int y = 0; y < frame.height(); ++y) {
        uchar* line = frame.scanLine(y);
        for (int x = 0; x < frame.width(); ++x)
            line[x] = uchar(110 + ((x * 7 + y * 13) % 40));
    }
    QPainter p(&frame);
    const int scale = 4;
    const QPoint at(700, 260);
    p.fillRect(QRect(at - QPoint(16, 16), QSize(m.width() * scale + 32, m.height() * scale + 32)), Qt::white);
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            if (m.get(x, y))
                p.fillRect(at.x() + x * scale, at.y() + y * scale, scale, scale, Qt::black);
    return frame;
}

// Runs the event loop for `ms` milliseconds, sleeping while there is nothing to do (as the application does).
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

const QImage& frame() {
    static const QImage f = cameraFrame();
    return f;
}

// ZXing alone: ReadBarcodes of the frame's pixels, with the scanner's code kinds.
void BM_ReadBarcodesAlone(benchmark::State& state) {
    const QImage& f = frame();
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 |
                     ZXing::BarcodeFormat::Code128);
    for (auto _ : state) {
        const ZXing::ImageView view(f.constBits(), f.width(), f.height(), ZXing::ImageFormat::Lum,
                                    int(f.bytesPerLine()));
        const ZXing::Results results = ZXing::ReadBarcodes(view, hints);
        if (results.size() != 1)
            state.SkipWithError("code not read");
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_ReadBarcodesAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The work the reader's decoding thread does for one frame: the frame's picture, then decodeCodes.
void BM_ReaderPathWork(benchmark::State& state) {
    const plat::Frame f(frame());
    for (auto _ : state) {
        const QStringList texts = plat::decodeCodes(f.toImage());
        if (texts.size() != 1)
            state.SkipWithError("code not read");
        benchmark::DoNotOptimize(texts);
    }
}
BENCHMARK(BM_ReaderPathWork)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader's path: a frame from a source, decoded on the scanner's thread, the texts back on the main
// thread; one frame at a time, so this is the full round trip of a frame.
void BM_ReaderPath(benchmark::State& state) {
    plat::ImageFrameSource source({frame()});
    plat::CodeScanner scanner(&source);
    int reports = 0;
    QObject::connect(&scanner, &plat::CodeScanner::codesRecognised, [&](const QStringList&) { ++reports; });
    // Bounded: a reader that never answers (its plugin missing) ends the run with an error, not a stall.
    QTimer guard;
    guard.setSingleShot(true);
    bool late = false;
    QObject::connect(&guard, &QTimer::timeout, [&] { late = true; });
    scanner.start();
    for (auto _ : state) {
        const int before = reports;
        guard.start(5000);
        source.emitNext();
        while (reports == before && !late)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (reports == before) {
            state.SkipWithError("no codes came back from the scanner");
            break;
        }
    }
}
BENCHMARK(BM_ReaderPath)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames offered far faster than they can be read for `seconds`: the frames per second actually read.
double keptUpFramesPerSecond(double seconds) {
    plat::ImageFrameSource source({frame()}, 1, true);
    plat::CodeScanner scanner(&source);
    scanner.start();
    QElapsedTimer clock;
    clock.start();
    runFor(int(seconds * 1000));
    const double elapsed = clock.elapsed() / 1000.0;
    const int decoded = scanner.framesDecoded();
    scanner.stop();
    testsupport::waitUntil([&] { return !scanner.isDecoding(); }, 5000);
    return decoded / elapsed;
}

// The main thread's own user-mode CPU time: the work of its code, without time spent waiting for a core or
// in the kernel (page reclaim on this shared machine shows up there).
qint64 threadCpuNs() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return qint64(usage.ru_utime.tv_sec) * 1'000'000'000 + qint64(usage.ru_utime.tv_usec) * 1000;
}

struct MainThreadLoad {
    double longestBlockMs = 0; // the most CPU time the main thread spent between two timer ticks
    double longestGapMs = 0;   // the longest wall time between two ticks (includes waiting for a core)
    double busiest100Ms = 0;
    int framesRead = 0;
};

// The reader view on a phone-sized window, fed 30 frames per second for `seconds`. A 1 ms timer ticks on
// the main thread; a gap between ticks beyond its interval is time the main thread was kept from it.
MainThreadLoad mainThreadWhileScanning(double seconds) {
    QWidget window;
    window.resize(375, 667);
    QPointer<plat::ImageFrameSource> source;
    plat::setFrameSourceFactory([&](QObject* parent) {
        source =
            new plat::ImageFrameSource({frame().convertToFormat(QImage::Format_RGB32)}, 33, true, parent);
        return source;
    });
    struct Counter : QRCodeReaderViewDelegate {
        int read = 0;
        void readerScanResult(const QString&) override { ++read; }
    } counter;
    auto* reader = new QRCodeReaderView(QRect(0, 0, 375, 667), &window);
    reader->delegate = &counter;
    reader->loopDrawLine();
    window.show();
    // The first showing (layout, the overlay's pictures) is not scanning: it is left out.
    runFor(500);

    QList<qint64> ticks;    // wall clock
    QList<qint64> cpuTicks; // the main thread's own CPU time: what it spent working, not waiting its turn
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ticks.append(clock.nsecsElapsed());
        cpuTicks.append(threadCpuNs());
    });
    tick.start();
    runFor(int(seconds * 1000));
    tick.stop();
    reader->stop();
    plat::setFrameSourceFactory({});

    MainThreadLoad load;
    load.framesRead = counter.read;
    for (int i = 1; i < ticks.size(); ++i) {
        load.longestGapMs = std::max(load.longestGapMs, (ticks[i] - ticks[i - 1]) / 1e6);
        load.longestBlockMs = std::max(load.longestBlockMs, (cpuTicks[i] - cpuTicks[i - 1]) / 1e6);
    }
    // The main thread's CPU time within each 100 ms of wall time (windows starting at every tick).
    for (int i = 0, j = 0; i < ticks.size(); ++i) {
        while (j + 1 < ticks.size() && ticks[j + 1] <= ticks[i] + 100'000'000)
            ++j;
        load.busiest100Ms = std::max(load.busiest100Ms, (cpuTicks[j] - cpuTicks[i]) / 1e6);
    }
    delete reader;
    return load;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The code reader's plugin is next to the client, not next to the benchmarks.
    plat::PluginLoader::addSearchPath(TESSALY_PLUGIN_DIR);
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double fps = keptUpFramesPerSecond(benchquick::count(3.0, 0.2));
    std::printf("frames per second read when offered without limit: %.1f\n", fps);
    if (fps <= 0) {
        std::fprintf(stderr, "the scanner read no frame\n");
        return 1;
    }
    const MainThreadLoad load = mainThreadWhileScanning(benchquick::count(5.0, 0.2));
    std::printf("reader view at 30 fps for 5 s: frames read %d; main thread: longest busy stretch between "
                "two 1 ms ticks %.1f ms, busy time in the busiest 100 ms %.1f ms, longest wall gap %.1f ms\n",
                load.framesRead, load.longestBlockMs, load.busiest100Ms, load.longestGapMs);
    return 0;
}
