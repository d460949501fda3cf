// tessaly-sandbox — pick-up QR codes as pictures in the demo photo library.
#include "QrImages.h"

#include "Server.h"
#include "Store.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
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

QString demoPhotosDir() {
    const QStringList args = Server::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--photos-dir"));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

bool writePickupPhoto(qint64 orderId) {
    if (demoPhotosDir().isEmpty() || orderId <= 0)
        return true;
    return writeImage(qrImage(pickupPayload(orderId)), orderFile(orderId));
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
