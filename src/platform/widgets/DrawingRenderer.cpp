// Tessaly worker client — the drawings plugin's renderer.
#include "platform/widgets/DrawingRenderer.h"

#include "platform/foundation/PluginLoader.h"

namespace plat {

const DrawingRenderer* DrawingRenderer::shared() {
    static const std::unique_ptr<DrawingRenderer> renderer =
        PluginLoader::create<DrawingRenderer>(QStringLiteral("tessaly-drawings"));
    return renderer.get();
}

} // namespace plat
