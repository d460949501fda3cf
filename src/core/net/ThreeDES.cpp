// Tessaly worker client — the Triple-DES password cipher.
#include "core/net/ThreeDES.h"

#include "core/config/Config.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <memory>
#include <openssl/evp.h>

namespace ThreeDES {
namespace {

constexpr int kKeyBytes = 24;

// One pass of `cipher` over `input` into `output`; false on failure (bad padding, wrong length).
bool run(const EVP_CIPHER* cipher, const QByteArray& key, const QByteArray& iv, bool encrypting,
         const QByteArray& input, QByteArray* output) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx)
        return false;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* ivBytes = iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyBytes, ivBytes, encrypting ? 1 : 0) != 1)
        return false;
    output->resize(input.size() + 16);
    int written = 0, tail = 0;
    auto* out = reinterpret_cast<unsigned char*>(output->data());
    if (EVP_CipherUpdate(ctx.get(), out, &written, reinterpret_cast<const unsigned char*>(input.constData()),
                         int(input.size())) != 1)
        return false;
    if (EVP_CipherFinal_ex(ctx.get(), out + written, &tail) != 1)
        return false;
    output->resize(written + tail);
    return true;
}

QString transform(const EVP_CIPHER* cipher, const QByteArray& key, const QByteArray& iv, const QString& text,
                  bool encrypting) {
    QByteArray input;
    if (encrypting) {
        input = text.toUtf8();
    } else {
        auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || text.isEmpty())
            return {};
        input = *decoded;
    }
    QByteArray output;
    if (!run(cipher, key, iv, encrypting, input, &output))
        return {};
    return encrypting ? QString::fromLatin1(output.toBase64()) : QString::fromUtf8(output);
}

QByteArray passwordKey(const QString& keyText) {
    QByteArray key = keyText.toUtf8().left(kKeyBytes);
    key.append(QByteArray(kKeyBytes - key.size(), '\0'));
    return key;
}

QByteArray derivedKey(const QString& keyText) {
    const QByteArray digest = QCryptographicHash::hash(keyText.toUtf8(), QCryptographicHash::Sha1);
    return digest.left(16) + digest.left(8);
}

QByteArray variantIv() {
    QByteArray iv = config::value("des/iv").toUtf8().left(8);
    iv.append(QByteArray(8 - iv.size(), '\0'));
    return iv;
}

} // namespace

QString encrypt3DES(const QString& plainText) {
    return TripleDES(plainText, 0, config::value("des/key"));
}

QString decrypt3DES(const QString& cipherText) {
    return TripleDES(cipherText, 1, config::value("des/key"));
}

QString TripleDES(const QString& text, int encryptOrDecrypt, const QString& key) {
    return transform(EVP_des_ede3_ecb(), passwordKey(key), {}, text, encryptOrDecrypt == 0);
}

QString encrypt(const QString& plainText, const QString& key) {
    return transform(EVP_des_ede3_cbc(), derivedKey(key), variantIv(), plainText, true);
}

QString decrypt(const QString& cipherText, const QString& key) {
    return transform(EVP_des_ede3_cbc(), derivedKey(key), variantIv(), cipherText, false);
}

} // namespace ThreeDES
