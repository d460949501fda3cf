// Tessaly worker client — text digests as lower-case hexadecimal.
#include "core/net/Hashes.h"

#include <openssl/evp.h>

namespace Hashes {
namespace {

QString digest(const EVP_MD* md, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), out, &length, md, nullptr) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), int(length)).toHex());
}

} // namespace

QString sha1(const QString& text) {
    return digest(EVP_sha1(), text);
}
QString md5(const QString& text) {
    return digest(EVP_md5(), text);
}
QString sha256(const QString& text) {
    return digest(EVP_sha256(), text);
}
QString sha512(const QString& text) {
    return digest(EVP_sha512(), text);
}

} // namespace Hashes
