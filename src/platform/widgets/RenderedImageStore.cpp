// Tessaly worker client — application images kept on disk as they were rendered.
#include "platform/widgets/RenderedImageStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

#include <cstring>

namespace plat {

namespace {

// Header: magic, width, height, bytes per line, pixel ratio in thousandths; each a little-endian 32-bit
// number.
constexpr quint32 kMagic = 0x31474d54; // "TMG1"
constexpr int kHeaderWords = 5;
// The header is five 4-byte words, so 20 bytes precede the pixels in every file.
constexpr qint64 kHeaderBytes = kHeaderWords * 4;
// Caps each side so width * 4 always fits in 32 bits; at 8192 × 8192 the pixel data is 268,435,456
// bytes.
constexpr int kLargestSide = 8192;

} // namespace

RenderedImageStore::RenderedImageStore(QString folder) : folder_(std::move(folder)) {}

RenderedImageStore& RenderedImageStore::shared() {
    // A function-local static, built on the first call and reused afterwards; C++ makes that first
    // construction run once even across threads.
    static RenderedImageStore store(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                    QStringLiteral("/rendered-images"));
    return store;
}

QString RenderedImageStore::keyFor(const QByteArray& source, const QSize& pixelSize, qreal ratio) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(source);
    // Appends text such as "640x480@2000" for 640 × 480 at ratio 2.0, so the same drawing at
    // another size or ratio gets another key; ratios equal to the nearest thousandth share a key.
    hash.addData(QByteArray::number(pixelSize.width()) + 'x' + QByteArray::number(pixelSize.height()) + '@' +
                 QByteArray::number(qRound(ratio * 1000)));
    // A SHA-1 digest in hex is 40 characters, usable directly as a file name.
    return QString::fromLatin1(hash.result().toHex());
}

QImage RenderedImageStore::load(const QString& key) const {
    QFile file(folder_ + '/' + key);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    char raw[kHeaderBytes];
    if (file.read(raw, kHeaderBytes) != kHeaderBytes)
        return {};
    quint32 header[kHeaderWords];
    for (int i = 0; i < kHeaderWords; ++i)
        header[i] = qFromLittleEndian<quint32>(raw + 4 * i);
    const quint32 width = header[1], height = header[2], bytesPerLine = header[3], ratioMilli = header[4];
    // Every field is checked before anything is allocated; for 100 × 50 the file must be exactly
    // 20 + 400 * 50 = 20020 bytes, so a truncated or padded file is rejected.
    if (header[0] != kMagic || width == 0 || height == 0 || width > kLargestSide || height > kLargestSide ||
        bytesPerLine != width * 4 || ratioMilli == 0 ||
        file.size() != kHeaderBytes + qint64(bytesPerLine) * height)
        return {};
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    // A failed allocation yields a null image, which is passed on as a miss.
    if (image.isNull())
        return {};
    // Rows of four bytes per pixel need no padding: the pixels are read straight into the picture.
    const qint64 pixelBytes = qint64(bytesPerLine) * height;
    // The single read into bits() is only valid when the image's own row stride equals the stored
    // one.
    if (image.bytesPerLine() != qsizetype(bytesPerLine) ||
        file.read(reinterpret_cast<char*>(image.bits()), pixelBytes) != pixelBytes)
        return {};
    // Thousandths back to a ratio: 1500 becomes 1.5.
    image.setDevicePixelRatio(ratioMilli / 1000.0);
    return image;
}

bool RenderedImageStore::store(const QString& key, const QImage& picture) const {
    if (picture.isNull() || picture.width() > kLargestSide || picture.height() > kLargestSide)
        return false;
    // Converted so the stored bytes are in the one format that load() reads back.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!QDir().mkpath(folder_))
        return false;
    const quint32 bytesPerLine = quint32(image.width()) * 4;
    const quint32 header[kHeaderWords] = {kMagic, quint32(image.width()), quint32(image.height()),
                                          bytesPerLine, quint32(qRound(image.devicePixelRatio() * 1000))};
    QByteArray bytes(kHeaderBytes + qint64(bytesPerLine) * image.height(), Qt::Uninitialized);
    for (int i = 0; i < kHeaderWords; ++i)
        qToLittleEndian<quint32>(header[i], bytes.data() + 4 * i);
    char* pixels = bytes.data() + kHeaderBytes;
    // Copied row by row through each scanline pointer, so the file holds rows packed at width * 4
    // whatever stride the image uses.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pixels + qint64(y) * bytesPerLine, image.constScanLine(y), bytesPerLine);
    QSaveFile file(folder_ + '/' + key);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // QSaveFile writes to a temporary file and only replaces the target on commit; on any earlier
    // failure the old file stays as it was.
    return file.commit();
}

} // namespace plat
