// Tessaly worker client — the Triple-DES password cipher.
#include "core/net/ThreeDES.h"

#include "platform/foundation/Config.h"
#include "platform/foundation/TripleDesCipher.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace ThreeDES {
namespace {

constexpr int kKeyBytes = 24;

QString transform(plat::TripleDesCipher::Mode mode, const QByteArray& key, const QByteArray& iv,
                  const QString& text, bool encrypting) {
    QByteArray input;
    if (encrypting) {
        input = text.toUtf8();
    } else {
        auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // An empty text gives a null QString even though it decodes as valid Base64.
        if (!decoded || text.isEmpty())
            return {};
        input = *decoded;
    }
    const plat::TripleDesCipher* cipher = plat::TripleDesCipher::shared();
    QByteArray output;
    // A missing shared cipher or a failed run both give a null QString, so callers cannot tell
    // these failures apart.
    if (!cipher || !cipher->run(mode, key, iv, encrypting, input, &output))
        return {};
    return encrypting ? QString::fromLatin1(output.toBase64()) : QString::fromUtf8(output);
}

// Cuts the UTF-8 bytes to 24, then zero-fills: "abc" gives 3 bytes and 21 zero bytes, while a
// 30-byte text keeps only its first 24.
QByteArray passwordKey(const QString& keyText) {
    QByteArray key = keyText.toUtf8().left(kKeyBytes);
    key.append(QByteArray(kKeyBytes - key.size(), '\0'));
    return key;
}

QByteArray derivedKey(const QString& keyText) {
    const QByteArray digest = QCryptographicHash::hash(keyText.toUtf8(), QCryptographicHash::Sha1);
    // The 20-byte digest gives bytes 0-15 and then bytes 0-7, 24 bytes in all, so the third 8-byte
    // key repeats the first.
    return digest.left(16) + digest.left(8);
}

QByteArray variantIv() {
    // Cut or zero-filled to 8 bytes, one DES block.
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
    // Only direction 0 encrypts: any other value, 2 as well as 1, decrypts. ECB takes no IV, so an
    // empty one is passed.
    return transform(plat::TripleDesCipher::Mode::Ecb, passwordKey(key), {}, text, encryptOrDecrypt == 0);
}

QString encrypt(const QString& plainText, const QString& key) {
    return transform(plat::TripleDesCipher::Mode::Cbc, derivedKey(key), variantIv(), plainText, true);
}

QString decrypt(const QString& cipherText, const QString& key) {
    return transform(plat::TripleDesCipher::Mode::Cbc, derivedKey(key), variantIv(), cipherText, false);
}

} // namespace ThreeDES
