// Tessaly worker client — reading barcodes and QR codes from pictures with ZXing.
#include "platform/media/CodeScanner.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
// Texts as UTF-8 (std::string) rather than the older wide strings.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

Q_LOGGING_CATEGORY(lcCodeScanner, "tessaly.platform.codescanner")

namespace plat {
namespace {

ZXing::BarcodeFormats zxingFormats(CodeKinds kinds) {
    ZXing::BarcodeFormats formats;
    if (kinds & CodeKind::QRCode)
        formats |= ZXing::BarcodeFormat::QRCode;
    if (kinds & CodeKind::EAN13)
        formats |= ZXing::BarcodeFormat::EAN13;
    if (kinds & CodeKind::EAN8)
        formats |= ZXing::BarcodeFormat::EAN8;
    if (kinds & CodeKind::Code128)
        formats |= ZXing::BarcodeFormat::Code128;
    return formats;
}

// The pixel layout of `image` as the reader takes it, without a copy where the layout allows.
std::optional<ZXing::ImageFormat> readerFormat(QImage::Format format) {
    switch (format) {
    case QImage::Format_Grayscale8:
        return ZXing::ImageFormat::Lum;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ZXing::ImageFormat::BGRX : ZXing::ImageFormat::XRGB;
    case QImage::Format_RGB888:
        return ZXing::ImageFormat::RGB;
    case QImage::Format_BGR888:
        return ZXing::ImageFormat::BGR;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return ZXing::ImageFormat::RGBX;
    default:
        return std::nullopt;
    }
}

QThreadPool& sharedPhotoPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

} // namespace

QStringList decodeCodes(const QImage& source, CodeKinds kinds) {
    QStringList texts;
    if (source.isNull() || !kinds)
        return texts;
    QImage image = source;
    std::optional<ZXing::ImageFormat> format = readerFormat(image.format());
    if (!format) {
        image = image.convertToFormat(QImage::Format_Grayscale8);
        format = ZXing::ImageFormat::Lum;
    }
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), *format,
                                int(image.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(zxingFormats(kinds));
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints))
        if (result.isValid())
            texts.append(QString::fromStdString(result.text()));
    return texts;
}

void decodeCodesAsync(QImage image, CodeKinds kinds, QObject* context,
                      std::function<void(QStringList)> done) {
    QPointer<QObject> guard(context);
    sharedPhotoPool().start([image = std::move(image), kinds, guard, done = std::move(done)] {
        const QStringList texts = decodeCodes(image, kinds);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, texts] {
                if (guard)
                    done(texts);
            },
            Qt::QueuedConnection);
    });
}

CodeScanner::CodeScanner(FrameSource* source, QObject* parent) : QObject(parent), source_(source) {
    pool_.setMaxThreadCount(1);
    if (source_)
        connect(source_, &FrameSource::frameAvailable, this, &CodeScanner::frameArrived);
}

CodeScanner::~CodeScanner() {
    scanning_ = false;
    pool_.waitForDone();
}

void CodeScanner::start() {
    scanning_ = true;
    if (source_)
        source_->start();
}

void CodeScanner::stop() {
    scanning_ = false;
    ++generation_;
    waiting_.reset();
    if (source_)
        source_->stop();
}

void CodeScanner::frameArrived(const Frame& frame) {
    if (!scanning_ || frame.isNull())
        return;
    if (inFlight_) {
        if (waiting_)
            ++skipped_;
        waiting_ = frame;
        return;
    }
    launch(frame);
}

void CodeScanner::launch(Frame frame) {
    inFlight_ = true;
    const quint64 generation = generation_;
    const CodeKinds kinds = kinds_;
    pool_.start([this, frame = std::move(frame), generation, kinds] {
        const QStringList texts = decodeCodes(frame.toImage(), kinds);
        // `this` outlives the task: its pool waits for it before the object goes.
        QMetaObject::invokeMethod(
            this, [this, generation, texts] { decodedFrame(generation, texts); }, Qt::QueuedConnection);
    });
}

void CodeScanner::decodedFrame(quint64 generation, const QStringList& texts) {
    inFlight_ = false;
    ++decoded_;
    if (generation == generation_ && scanning_ && !texts.isEmpty()) {
        qCDebug(lcCodeScanner) << "codes in frame:" << texts.size();
        Q_EMIT codesRecognised(texts);
    }
    // The handler may have stopped the scanner; then the waiting frame is gone too.
    if (scanning_ && waiting_) {
        Frame next = std::move(*waiting_);
        waiting_.reset();
        launch(std::move(next));
    }
}

} // namespace plat
