// Tessaly worker client — the crypto plugin (libtessaly-crypto.so): Triple-DES on OpenSSL's libcrypto, kept
// out of the executable so that a start which computes no cipher text never maps libcrypto.
#include "platform/foundation/FactoryPlugin.h"
#include "platform/foundation/PluginFactories.h"
#include "platform/foundation/TripleDesCipher.h"

#include <QObject>
#include <memory>
#include <openssl/evp.h>

namespace {

// Triple-DES (three-key EDE) on libcrypto's EVP interface, in ECB or CBC mode, with libcrypto's
// default block padding.
class OpenSslTripleDes : public plat::TripleDesCipher {
public:
    // Encrypts or decrypts all of `input` in one call. It returns false, with `output`
    // unspecified, when the key or IV has the wrong length or any libcrypto step fails.
    bool run(Mode mode, const QByteArray& key, const QByteArray& iv, bool encrypting, const QByteArray& input,
             QByteArray* output) const override {
        // Three 8-byte DES keys make 24 bytes, and a CBC IV is one 8-byte block. ECB takes no IV,
        // so its size is not checked.
        if (key.size() != 24 || (mode == Mode::Cbc && iv.size() != 8))
            return false;
        // The context is freed on every return path, the early `return false` ones included.
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
        if (!ctx)
            return false;
        // Any mode other than Ecb gets CBC.
        const EVP_CIPHER* cipher = mode == Mode::Ecb ? EVP_des_ede3_ecb() : EVP_des_ede3_cbc();
        const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
        const auto* ivBytes =
            mode == Mode::Cbc ? reinterpret_cast<const unsigned char*>(iv.constData()) : nullptr;
        // Every return below needs this: the cipher, key, IV and direction are fixed here, with no
        // IV for ECB.
        if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyBytes, ivBytes, encrypting ? 1 : 0) != 1)
            return false;
        // Update can write up to one block less than input plus a block, and Final one more block.
        // Sixteen bytes cover both. For example, a 10-byte input encrypts to 16 bytes.
        output->resize(input.size() + 16);
        int written = 0, tail = 0;
        auto* out = reinterpret_cast<unsigned char*>(output->data());
        if (EVP_CipherUpdate(ctx.get(), out, &written,
                             reinterpret_cast<const unsigned char*>(input.constData()),
                             int(input.size())) != 1)
            return false;
        // Encrypting, this writes the padding block. Decrypting, it checks and strips the padding,
        // and fails on bad padding or a wrong key.
        if (EVP_CipherFinal_ex(ctx.get(), out + written, &tail) != 1)
            return false;
        // Trims the spare room down to the bytes actually produced.
        output->resize(written + tail);
        return true;
    }
};

// Makes OpenSslTripleDes available under the TripleDesCipher interface to this plugin's `create`.
TESSALY_PLUGIN_FACTORY(plat::TripleDesCipher, OpenSslTripleDes)

} // namespace

class CryptoPlugin : public QObject, public plat::FactoryPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TessalyFactoryPlugin_iid)
    Q_INTERFACES(plat::FactoryPlugin)
public:
    // Hands the requested name to plat::plugin::create and returns its object, or its null.
    void* create(const char* name) override { return plat::plugin::create(name); }
};

#include "CryptoPlugin.moc"
