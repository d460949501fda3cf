// Tessaly worker client — text digests as lower-case hexadecimal.
#pragma once

#include <QString>

namespace Hashes {

// Digest of the UTF-8 bytes of `text`, lower-case hex: 40, 32, 64 and 128 digits.
QString sha1(const QString& text);
QString md5(const QString& text);
QString sha256(const QString& text);
QString sha512(const QString& text);

} // namespace Hashes
