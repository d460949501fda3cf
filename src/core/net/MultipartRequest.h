// Tessaly worker client — the multipart/form-data POST request of photo uploads, byte for byte.
#pragma once

#include "platform/net/UrlSession.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

namespace MultipartRequest {

// The fixed boundary of every upload.
inline constexpr const char* kBoundary = "0xKhTmLbOuNdArY";
// A photo whose best-quality JPEG is larger than this is encoded again at a lower quality.
inline constexpr qint64 kMaxJpegBytes = 2097152;

// A POST to `url` (30 s time-out): all fields in key order, then image i under imageNames[i] as
// "<yyyyMMddHHmmss><i>.jpg", closed by "--boundary--" without a final CRLF; "Content-Type" and
// "Content-Length" set. `imageNames` has one name per image.
plat::UrlRequest creatPostRequestWithParems(const QVariantMap& params, const QList<QImage>& images,
                                            const QStringList& imageNames, const QUrl& url);

// The JPEG bytes an image is sent as (quality 100, or lower when that exceeds kMaxJpegBytes).
QByteArray jpegForUpload(const QImage& image);

} // namespace MultipartRequest
