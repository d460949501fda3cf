// Tessaly worker client — Triple-DES, from the crypto plugin.
#include "platform/foundation/TripleDesCipher.h"

#include "platform/foundation/PluginLoader.h"

namespace plat {

const TripleDesCipher* TripleDesCipher::shared() {
    static const std::unique_ptr<TripleDesCipher> cipher =
        PluginLoader::create<TripleDesCipher>(QStringLiteral("tessaly-crypto"));
    return cipher.get();
}

} // namespace plat
