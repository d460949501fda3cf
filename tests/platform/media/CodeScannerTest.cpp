// Tessaly tests — reading codes from pictures through the scanner's own path: QR, EAN-13 and Code 128
// pictures made with ZXing's writer, several codes in one picture, codes anywhere in a camera-sized frame,
// a picture without a code, and the scanner's one-frame-at-a-time decoding off the main thread.
#include "platform/media/CodeScanner.h"
#include "platform/foundation/Permissions.h"
#include "platform/media/FrameSource.h"
#include "platform/media/SoundEffect.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>

namespace {

// A code of `format` for `text`, drawn black on white at `scale` pixels per module with a quiet zone.
QImage codeImage(ZXing::BarcodeFormat format, const std::string& text, int scale = 4, int height = 0) {
    // The writer is asked for no margin, so the white quiet zone of ten modules on every side is
    // added here by hand; at the default scale of 4 that is 40 pixels.
    ZXing::MultiFormatWriter writer(format);
    writer.setEncoding(ZXing::CharacterSet::UTF8);
    writer.setMargin(0);
    // Both width and height are passed as 0 unless `height` is given, which leaves the matrix at
    // the size the writer picks.
    const ZXing::BitMatrix m = writer.encode(text, 0, height);
    const int quiet = 10 * scale;
    // A matrix of a single row, as a one-dimensional code may come out, is drawn as bars 80 pixels
    // tall; otherwise each module row takes `scale` pixels, so a 21 x 21 QR at scale 4 gives 84
    // rows and a 164 x 164 image.
    const int rows = m.height() == 1 ? 80 : m.height() * scale;
    QImage image(m.width() * scale + 2 * quiet, rows + 2 * quiet, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Each set module becomes a `scale`-wide black square, or a full-height bar starting at the
    // top of the quiet zone when the matrix has one row.
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            if (m.get(x, y))
                p.fillRect(quiet + x * scale, quiet + (m.height() == 1 ? 0 : y * scale), scale,
                           m.height() == 1 ? rows : scale, Qt::black);
    return image;
}

// A 1280 x 720 camera frame (grey noise-free background) with `codes` placed at `positions`.
QImage cameraFrame(const QList<QImage>& codes, const QList<QPoint>& positions) {
    // `positions` must hold at least as many points as `codes`, as each is read with at(); each
    // code is drawn with its top-left corner at its point.
    QImage frame(1280, 720, QImage::Format_RGB32);
    frame.fill(QColor(200, 200, 200));
    QPainter p(&frame);
    for (int i = 0; i < codes.size(); ++i)
        p.drawImage(positions.at(i), codes.at(i));
    return frame;
}

// Each payload goes through a different pixel format before decoding, so the scanner has to cope
// with grey, 24-bit, alpha and palette images as well as RGB32.
TEST(DecodeCodes, ReadsEveryKindTheScannerAsksFor) {
    struct Case {
        const char* name;
        ZXing::BarcodeFormat format;
        std::string text;
        QImage::Format pixels;
    };
    const Case cases[] = {
        {"QR, JSON payload", ZXing::BarcodeFormat::QRCode, R"({"flag":0,"object":{"orderId":2077}})",
         QImage::Format_RGB32},
        {"QR, Chinese text", ZXing::BarcodeFormat::QRCode, "提货码 2077", QImage::Format_Grayscale8},
        {"EAN-13", ZXing::BarcodeFormat::EAN13, "6901234567892", QImage::Format_RGB888},
        {"EAN-8", ZXing::BarcodeFormat::EAN8, "96385074", QImage::Format_ARGB32},
        {"Code 128", ZXing::BarcodeFormat::Code128, "TS20261213001", QImage::Format_Indexed8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = codeImage(c.format, c.text);
        // Threshold dithering keeps every pixel of the palette image pure black or white instead
        // of a dithered pattern at the module edges.
        image = c.pixels == QImage::Format_Indexed8 ? image.convertToFormat(c.pixels, Qt::ThresholdDither)
                                                    : image.convertToFormat(c.pixels);
        // Comparing with a one-element list also checks that nothing else is read and that the
        // text, the Chinese one included, comes back unchanged.
        EXPECT_EQ(plat::decodeCodes(image), QStringList{QString::fromStdString(c.text)});
    }
}

TEST(DecodeCodes, FindsCodesAnywhereInTheFrameAndNothingWhereThereIsNone) {
    // Scale 5 makes the QR larger; it is then placed flush with the bottom-right corner of the
    // frame.
    const QImage qr = codeImage(ZXing::BarcodeFormat::QRCode, R"({"flag":0,"object":{"orderId":1024}})", 5);
    // Far outside the middle square: the corner of the frame.
    EXPECT_EQ(plat::decodeCodes(cameraFrame({qr}, {QPoint(1280 - qr.width(), 720 - qr.height())})),
              QStringList{R"({"flag":0,"object":{"orderId":1024}})"});
    // A frame with nothing on it and a null image both give an empty list rather than an error.
    EXPECT_TRUE(plat::decodeCodes(cameraFrame({}, {})).isEmpty());
    EXPECT_TRUE(plat::decodeCodes(QImage()).isEmpty());
    // A kind the caller did not ask for is not read.
    const QImage ean = codeImage(ZXing::BarcodeFormat::EAN13, "6901234567892");
    // The second argument limits the kinds read, so a clean EAN-13 is ignored when only QR codes
    // are asked for.
    EXPECT_TRUE(plat::decodeCodes(ean, plat::CodeKind::QRCode).isEmpty());
}

TEST(DecodeCodes, SeveralCodesInOneFrameAreAllRead) {
    const QImage a = codeImage(ZXing::BarcodeFormat::QRCode, "first", 5);
    const QImage b = codeImage(ZXing::BarcodeFormat::QRCode, "second", 5);
    // The two codes sit far apart; the checks use contains(), so the order of the texts is not
    // fixed.
    const QStringList texts = plat::decodeCodes(cameraFrame({a, b}, {QPoint(40, 40), QPoint(800, 300)}));
    EXPECT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.contains("first"));
    EXPECT_TRUE(texts.contains("second"));
}

// Both frames are built once per test: one QR reading "pick-up" at (500, 200), and a plain grey
// frame.
struct ScannerFixture : ::testing::Test {
    QImage codeFrame =
        cameraFrame({codeImage(ZXing::BarcodeFormat::QRCode, "pick-up", 5)}, {QPoint(500, 200)});
    QImage emptyFrame = cameraFrame({}, {});
};

TEST_F(ScannerFixture, ReportsOnTheMainThreadOneFrameAtATime) {
    plat::ImageFrameSource source({codeFrame});
    plat::CodeScanner scanner(&source);
    QList<QStringList> reports;
    bool onMainThread = true;
    // `onMainThread` is combined with &&, so a single report from another thread keeps it false
    // for good.
    QObject::connect(&scanner, &plat::CodeScanner::codesRecognised, [&](const QStringList& texts) {
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        reports.append(texts);
    });
    scanner.start();
    // A burst of frames while the first one is decoded: one decodes, the newest waits, the rest are skipped.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(source.emitNext());
    // Right after the burst the first decode is still under way off the main thread.
    EXPECT_TRUE(scanner.isDecoding());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !scanner.isDecoding(); }, testsupport::machineTime(5000)));
    EXPECT_EQ(scanner.framesDecoded(), 2);
    EXPECT_EQ(scanner.framesSkipped(), 8);
    EXPECT_EQ(reports.size(), 2);
    // value(0) yields an empty list instead of failing when no report came.
    EXPECT_EQ(reports.value(0), QStringList{"pick-up"});
    EXPECT_TRUE(onMainThread);
}

TEST_F(ScannerFixture, StopDropsWhatIsStillUnderWayAndStartResumes) {
    plat::ImageFrameSource source({codeFrame});
    plat::CodeScanner scanner(&source);
    int reports = 0;
    QObject::connect(&scanner, &plat::CodeScanner::codesRecognised, [&] { ++reports; });
    scanner.start();
    EXPECT_EQ(source.startCount(), 1);
    ASSERT_TRUE(source.emitNext());
    // Stopping while the frame is being decoded must drop its result: the wait below lets the
    // decode finish, and still no report may arrive.
    scanner.stop();
    EXPECT_FALSE(source.isActive());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !scanner.isDecoding(); }, testsupport::machineTime(5000)));
    EXPECT_EQ(reports, 0);
    // Frames of a stopped source do not come; started again, they are read.
    EXPECT_FALSE(source.emitNext());
    scanner.start();
    ASSERT_TRUE(source.emitNext());
    ASSERT_TRUE(testsupport::waitUntil([&] { return reports == 1; }, testsupport::machineTime(5000)));
}

TEST_F(ScannerFixture, FramesWithoutCodesReportNothing) {
    plat::ImageFrameSource source({emptyFrame});
    plat::CodeScanner scanner(&source);
    int reports = 0;
    QObject::connect(&scanner, &plat::CodeScanner::codesRecognised, [&] { ++reports; });
    scanner.start();
    ASSERT_TRUE(source.emitNext());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return scanner.framesDecoded() == 1; }, testsupport::machineTime(5000)));
    EXPECT_EQ(reports, 0);
}

TEST(DecodeCodesAsync, AnswersOnTheMainThreadUnlessTheContextIsGone) {
    const QImage qr = codeImage(ZXing::BarcodeFormat::QRCode, "photo");
    std::optional<QStringList> answer;
    QObject context;
    plat::decodeCodesAsync(qr, plat::CodeKind::QRCode, &context, [&](QStringList texts) { answer = texts; });
    // The callback is only ever queued, never run inside decodeCodesAsync().
    EXPECT_FALSE(answer.has_value()); // never inside the call
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }, testsupport::machineTime(5000)));
    EXPECT_EQ(*answer, QStringList{"photo"});

    bool called = false;
    auto* gone = new QObject;
    plat::decodeCodesAsync(qr, plat::CodeKind::QRCode, gone, [&](QStringList) { called = true; });
    // The context is deleted before the answer can come back; spin(300) then gives the event loop
    // time in which a late answer would have run.
    delete gone;
    testsupport::spin(300);
    EXPECT_FALSE(called);
}

TEST(CameraFrameSource, WhatKeepsTheCameraFromScanningIsReported) {
    struct Case {
        const char* name;
        plat::AuthorizationStatus permission;
        bool cameraPresent;
        plat::FrameSource::Status status;
    };
    const Case cases[] = {
        {"permission denied", plat::AuthorizationStatus::Denied, true,
         plat::FrameSource::Status::NotAuthorized},
        {"permission restricted", plat::AuthorizationStatus::Restricted, true,
         plat::FrameSource::Status::NotAuthorized},
        {"no camera", plat::AuthorizationStatus::Authorized, false, plat::FrameSource::Status::NoCamera},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These permission settings are process-wide, which is why reset() restores them after the
        // loop.
        plat::Permissions::setCameraStatus(c.permission);
        plat::Permissions::setCameraAvailable(c.cameraPresent);
        // The camera from the media plugin, as the scan screen gets it.
        std::unique_ptr<plat::FrameSource> capture(plat::createFrameSource(nullptr));
        ASSERT_NE(capture, nullptr);
        EXPECT_EQ(capture->status(), c.status);
        // A source that is blocked stays inactive after start(), offers no torch and gives no
        // preview widget.
        capture->start();
        EXPECT_FALSE(capture->isActive());
        EXPECT_FALSE(capture->hasTorch());
        EXPECT_FALSE(capture->setTorchOn(true));
        EXPECT_EQ(capture->createPreview(nullptr), nullptr);
    }
    plat::Permissions::reset();
}

TEST(SoundEffect, RecordsEveryPlayThroughTheInstalledPlayer) {
    struct Recorder : plat::SoundEffect {
        QStringList* names;
        explicit Recorder(QStringList* n) : names(n) {}
        // Recorder keeps a pointer to the local `heard`, so setPlayer(nullptr) at the end must
        // remove it before that list goes out of scope.
        void play(const QString& name, const QString& type) override { names->append(name + '.' + type); }
    };
    QStringList heard;
    plat::SoundEffect::setPlayer(std::make_unique<Recorder>(&heard));
    // Cleared first so that played() holds only the two plays below; the calls pass no type, and
    // "wav" is the one that reaches the player.
    plat::SoundEffect::clearPlayed();
    plat::SoundEffect::playSound("noticeMusic");
    plat::SoundEffect::playSound("noticeMusic");
    EXPECT_EQ(heard, QStringList({"noticeMusic.wav", "noticeMusic.wav"}));
    EXPECT_EQ(plat::SoundEffect::played(), QStringList({"noticeMusic", "noticeMusic"}));
    plat::SoundEffect::setPlayer(nullptr);
}

} // namespace
