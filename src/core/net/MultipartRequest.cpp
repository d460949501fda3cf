// Tessaly worker client — the multipart/form-data POST request of photo uploads, byte for byte.
#include "core/net/MultipartRequest.h"

#include "core/net/NetHelper.h"

#include "platform/net/HttpSessionManager.h"

#include <QBuffer>
#include <QDateTime>
#include <QLoggingCategory>

// Set at QtInfoMsg, so the per-field debug lines below stay silent unless logging rules turn on
// debug output for this category.
Q_LOGGING_CATEGORY(lcMultipart, "tessaly.net.multipart", QtInfoMsg)

namespace MultipartRequest {
namespace {

QByteArray encodeJpeg(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

} // namespace

// One full-quality encoding decides. If it fits within kMaxJpegBytes it is sent as is. Otherwise
// the quality is scaled by cap over size: a 4194304-byte best encoding gives factor 0.5 and
// quality 50. qBound keeps the retry between 0 and 99, and its size is not measured again.
QByteArray jpegForUpload(const QImage& image) {
    const QByteArray best = encodeJpeg(image, 100);
    if (best.size() <= kMaxJpegBytes)
        return best;
    // Scale the quality by how far the best encoding overshoots, as a fraction of 1.0 mapped to 0-100.
    const double factor = double(kMaxJpegBytes) / double(best.size());
    return encodeJpeg(image, qBound(0, int(factor * 100.0), 99));
}

plat::UrlRequest creatPostRequestWithParems(const QVariantMap& params, const QList<QImage>& images,
                                            const QStringList& imageNames, const QUrl& url) {
    static const QByteArray crlf = "\r\n";
    const QByteArray boundary = kBoundary;
    QByteArray body;
    // QVariantMap iterates in sorted key order, so the text fields go out in that order.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        body += "--" + boundary + crlf;
        body += "Content-Disposition: form-data; name=\"" + it.key().toUtf8() + "\"" + crlf + crlf;
        body += plat::parameterText(it.value()).toUtf8() + crlf;
        // Only the field name: values may hold a password's cipher text or a code.
        qCDebug(lcMultipart) << "upload field" << it.key();
    }
    for (int i = 0; i < images.size(); ++i) {
        const QByteArray jpeg = jpegForUpload(images[i]);
        // The time to the second plus the index i keeps file names apart within one request, even
        // when every photo is encoded in the same second.
        const QString fileName = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) +
                                 QString::number(i) + ".jpg";
        // An image past the end of imageNames gets an empty field name rather than an out-of-range
        // read.
        const QString name = i < imageNames.size() ? imageNames[i] : QString();
        body += "--" + boundary + crlf;
        body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"; filename=\"" +
                fileName.toUtf8() + "\"" + crlf;
        body += "Content-Type: image/jpge,image/gif, image/jpeg, image/pjpeg, image/pjpeg" + crlf + crlf;
        body += jpeg;
        body += crlf;
    }
    body += "--" + boundary + "--";

    plat::UrlRequest request;
    request.request = QNetworkRequest(url);
    request.request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    // The length is taken from the finished body, so it must be set after the closing delimiter is
    // appended.
    request.request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    request.method = "POST";
    request.body = body;
    request.timeoutMs = NetHelper::uploadTimeoutMs();
    return request;
}

} // namespace MultipartRequest
