// Tessaly worker client — Triple-DES, from the crypto plugin (libtessaly-crypto.so, OpenSSL's libcrypto).
#pragma once

#include <QByteArray>

namespace plat {

// One pass of Triple-DES with PKCS#7 padding. The cipher lives in a plugin so that a start which computes
// no cipher text (a returning worker's silent login sends the stored one) never maps libcrypto.
class TripleDesCipher {
public:
    static constexpr char kFactoryName[] = "triple-des";
    enum class Mode { Ecb, Cbc };

    virtual ~TripleDesCipher() = default;
    // `key` is 24 bytes, `iv` 8 bytes for Cbc (ignored for Ecb). Writes the result to *output; false when
    // the input cannot be deciphered (wrong length, bad padding) or the cipher fails.
    virtual bool run(Mode mode, const QByteArray& key, const QByteArray& iv, bool encrypting,
                     const QByteArray& input, QByteArray* output) const = 0;

    // The plugin's cipher, loaded on the first call (on the main thread); null when the plugin is missing.
    static const TripleDesCipher* shared();
};

} // namespace plat
