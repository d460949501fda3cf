// Tessaly worker client — text digests as lower-case hexadecimal.
#include "core/net/Hashes.h"

#include <QCryptographicHash>

namespace Hashes {
namespace {

// Qt's own digests: every request is signed with one, and OpenSSL's first use (its provider set-up) would
// fall in the start-up's first request.
QString digest(QCryptographicHash::Algorithm algorithm, const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), algorithm).toHex());
}

} // namespace

QString sha1(const QString& text) {
    return digest(QCryptographicHash::Sha1, text);
}
QString md5(const QString& text) {
    return digest(QCryptographicHash::Md5, text);
}
QString sha256(const QString& text) {
    return digest(QCryptographicHash::Sha256, text);
}
QString sha512(const QString& text) {
    return digest(QCryptographicHash::Sha512, text);
}

} // namespace Hashes
