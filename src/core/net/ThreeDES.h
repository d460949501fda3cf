// Tessaly worker client — the Triple-DES password cipher.
#pragma once

#include <QString>

namespace ThreeDES {

// Password cipher text: Triple-DES ECB, PKCS#7, key = first 24 UTF-8 bytes of the "des/key" setting,
// standard Base64. The same password always gives the same text.
QString encrypt3DES(const QString& plainText);
// The inverse; a null QString when the text is not valid Base64 cipher text for the key.
QString decrypt3DES(const QString& cipherText);

// The common core: direction 0 encrypts (UTF-8 in, Base64 out), 1 decrypts (Base64 in, UTF-8 out).
// A key shorter than 24 bytes is padded with zero bytes. Gives a null QString on failure.
QString TripleDES(const QString& text, int encryptOrDecrypt, const QString& key);

// Second variant: key = SHA-1(key text) bytes 0-15 followed by bytes 0-7, CBC with the "des/iv" setting
// as IV, PKCS#7, Base64. Null QString on failure.
QString encrypt(const QString& plainText, const QString& key);
QString decrypt(const QString& cipherText, const QString& key);

} // namespace ThreeDES
