// Tessaly worker client — the codes plugin (libtessaly-codes.so): reading QR and bar codes with ZXing, kept
// out of the executable so that a start which scans nothing never maps ZXing.
#include "platform/foundation/FactoryPlugin.h"
#include "platform/foundation/PluginFactories.h"
#include "platform/media/CodeReader.h"

#include <QObject>
// Texts as UTF-8 (std::string) rather than the older wide strings.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

namespace {

ZXing::BarcodeFormats zxingFormats(plat::CodeKinds kinds) {
    ZXing::BarcodeFormats formats;
    if (kinds & plat::CodeKind::QRCode)
        formats |= ZXing::BarcodeFormat::QRCode;
    if (kinds & plat::CodeKind::EAN13)
        formats |= ZXing::BarcodeFormat::EAN13;
    if (kinds & plat::CodeKind::EAN8)
        formats |= ZXing::BarcodeFormat::EAN8;
    if (kinds & plat::CodeKind::Code128)
        formats |= ZXing::BarcodeFormat::Code128;
    return formats;
}

// The pixel layout of `format` as the reader takes it.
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

class ZXingCodeReader : public plat::CodeReader {
public:
    QStringList read(const QImage& image, plat::CodeKinds kinds) const override {
        QStringList texts;
        if (image.isNull() || !kinds)
            return texts;
        // Read in place where the reader takes the pixel layout; any other is made grey first.
        QImage pixels = image;
        std::optional<ZXing::ImageFormat> format = readerFormat(pixels.format());
        if (!format) {
            pixels = pixels.convertToFormat(QImage::Format_Grayscale8);
            format = ZXing::ImageFormat::Lum;
        }
        const ZXing::ImageView view(pixels.constBits(), pixels.width(), pixels.height(), *format,
                                    int(pixels.bytesPerLine()));
        ZXing::DecodeHints hints;
        hints.setFormats(zxingFormats(kinds));
        for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints))
            if (result.isValid())
                texts.append(QString::fromStdString(result.text()));
        return texts;
    }
};

TESSALY_PLUGIN_FACTORY(plat::CodeReader, ZXingCodeReader)

} // namespace

class CodesPlugin : public QObject, public plat::FactoryPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TessalyFactoryPlugin_iid)
    Q_INTERFACES(plat::FactoryPlugin)
public:
    void* create(const char* name) override { return plat::plugin::create(name); }
};

#include "CodesPlugin.moc"
