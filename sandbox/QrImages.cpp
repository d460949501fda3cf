// tessaly-sandbox — pick-up QR codes as pictures in the demo photo library.
#include "QrImages.h"

#include "Server.h"
#include "Store.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <algorithm>
#include <cstdio>

namespace sandbox {
namespace {

constexpr int kQuietModules = 4;

// Codes a warehouse hands out that the client must refuse, with the reason it shows.
struct RefusedCode {
    const char* file;
    int flag;
    const char* message;
};
constexpr RefusedCode kRefusedCodes[] = {
    {"pickup-refused-expired.png", 1, "该提货码已过期，请联系仓库重新打印"},
    {"pickup-refused-warehouse.png", 2, "请到订单指定的仓库提货"},
};

bool writeImage(const QImage& image, const QString& file) {
    const QString dir = demoPhotosDir();
    if (dir.isEmpty())
        return true;
    if (!QDir().mkpath(dir) || !image.save(QDir(dir).filePath(file), "PNG")) {
        std::fprintf(stderr, "tessaly-sandbox: cannot write demo photo %s\n", qPrintable(file));
        return false;
    }
    return true;
}

// A 5 x 7 dot font of the characters order numbers are made of (the sandbox draws without a font
// system): each row's five dots, the leftmost in bit 4.
struct Glyph {
    char c;
    uchar rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};

const Glyph* glyphOf(QChar c) {
    for (const Glyph& g : kGlyphs)
        if (QChar(g.c) == c.toUpper())
            return &g;
    return nullptr; // drawn as a space
}

// Whether row `y` of a grayscale picture is all white.
bool isWhiteRow(const QImage& image, int y) {
    const uchar* line = image.constScanLine(y);
    return std::all_of(line, line + image.width(), [](uchar v) { return v >= 128; });
}

QString orderFile(qint64 orderId) {
    return QStringLiteral("pickup-order-%1.png").arg(orderId);
}

} // namespace

QByteArray pickupPayload(qint64 orderId) {
    const QJsonObject payload{{"flag", 0}, {"message", ""}, {"object", QJsonObject{{"orderId", orderId}}}};
    return QJsonDocument(payload).toJson(QJsonDocument::Compact);
}

QImage qrImage(const QByteArray& text, int side) {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setEncoding(ZXing::CharacterSet::UTF8);
    writer.setMargin(0);
    const ZXing::BitMatrix matrix = writer.encode(text.toStdString(), 0, 0);
    const int modules = matrix.width() + 2 * kQuietModules;
    const int scale = std::max(1, side / modules);
    const int offset = (side - matrix.width() * scale) / 2;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                for (int dy = 0; dy < scale; ++dy) {
                    uchar* line = image.scanLine(offset + y * scale + dy);
                    std::fill(line + offset + x * scale, line + offset + (x + 1) * scale, uchar(0));
                }
    return image;
}

QImage withCaption(const QImage& code, const QString& caption) {
    if (caption.isEmpty())
        return code;
    // Dots of a size that fits the caption across the picture, between 2 and 6 pixels.
    const int columns = int(caption.size()) * 6 - 1;
    const int dot = std::clamp((code.width() * 9 / 10) / std::max(1, columns), 2, 6);
    const int margin = 2 * dot;
    const int textBottom = code.height() + margin + 7 * dot;
    // A photo library's grid shows a square cut from the middle of each picture. The number gets at least as
    // much white below it as the code has above its modules, so that square holds the modules and the
    // number alike, and at least a margin of white below the number inside the square; should the two not
    // fit in it, the number stays whole and the cut takes the code's top instead (the picture itself still
    // reads whole).
    int above = 0;
    while (above < code.height() && isWhiteRow(code, above))
        ++above;
    const int height = std::max(textBottom + above, 2 * (textBottom + margin) - code.width());
    QImage image(code.width(), height, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code.height(); ++y)
        std::copy_n(code.constScanLine(y), code.width(), image.scanLine(y));
    const int left = std::max(0, (image.width() - columns * dot) / 2);
    const int top = code.height() + margin;
    for (int i = 0; i < caption.size(); ++i) {
        const Glyph* glyph = glyphOf(caption.at(i));
        if (!glyph)
            continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (!(glyph->rows[row] & (0x10 >> col)))
                    continue;
                const int x = left + (i * 6 + col) * dot;
                if (x + dot > image.width())
                    continue;
                for (int dy = 0; dy < dot; ++dy)
                    std::fill_n(image.scanLine(top + row * dot + dy) + x, dot, uchar(0));
            }
    }
    return image;
}

QString demoPhotosDir() {
    const QStringList args = Server::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--photos-dir"));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

bool writePickupPhoto(qint64 orderId) {
    if (demoPhotosDir().isEmpty() || orderId <= 0)
        return true;
    // The order's number under the code, so the photo library tells the pictures apart.
    QString number;
    {
        Store& store = Store::instance();
        Store::Lock lock(store);
        if (const QJsonObject* order = store.orderById(QString::number(orderId)))
            number = order->value("ORDER_NO").toString();
    }
    if (number.isEmpty())
        number = QString::number(orderId);
    return writeImage(withCaption(qrImage(pickupPayload(orderId)), number), orderFile(orderId));
}

bool writeDemoPhotos() {
    if (demoPhotosDir().isEmpty())
        return true;
    QList<qint64> awaiting;
    {
        Store& store = Store::instance();
        Store::Lock lock(store);
        for (const QJsonObject& order : store.orders) {
            const int state = order.value("STATE").toInt();
            if (!order.value("WORKER_ID").toString().isEmpty() && (state == 0 || state == 7))
                awaiting.append(order.value("ID").toString().toLongLong());
        }
    }
    bool ok = true;
    for (qint64 id : awaiting)
        ok = writePickupPhoto(id) && ok;
    for (const RefusedCode& code : kRefusedCodes) {
        const QJsonObject payload{{"flag", code.flag}, {"message", QString::fromUtf8(code.message)}};
        ok = writeImage(qrImage(QJsonDocument(payload).toJson(QJsonDocument::Compact)), code.file) && ok;
    }
    return ok;
}

} // namespace sandbox
