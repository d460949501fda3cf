// Tessaly worker client — the drawings plugin (libtessaly-drawings.so): SVG documents painted with Qt Svg.
#include "platform/foundation/FactoryPlugin.h"
#include "platform/foundation/PluginFactories.h"
#include "platform/widgets/DrawingRenderer.h"

#include <QObject>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Draws SVG source into a transparent ARGB image through Qt Svg.
class SvgDrawingRenderer : public plat::DrawingRenderer {
public:
    QImage render(const QByteArray& source, const QSize& size, qreal ratio) const override {
        // Parses the bytes. Unreadable SVG makes the renderer invalid, and the result is then a
        // null image.
        QSvgRenderer renderer(source);
        if (!renderer.isValid())
            return {};
        // An empty requested size falls back to the document's own size. A document without one
        // gets 24×24.
        QSize target = size.isEmpty() ? renderer.defaultSize() : size;
        if (target.isEmpty())
            target = QSize(24, 24);
        // The pixel size is the logical size times the ratio. For example, 24×24 at ratio 2 gives
        // 48×48 pixels. A size that allocates nothing yields a null image, caught below.
        QImage image(target * ratio, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Scales the whole document onto the whole image.
        renderer.render(&painter);
        painter.end();
        // With the ratio set, the 48×48 image paints as 24×24 logical pixels.
        image.setDevicePixelRatio(ratio);
        return image;
    }
};

TESSALY_PLUGIN_FACTORY(plat::DrawingRenderer, SvgDrawingRenderer)

} // namespace

class DrawingsPlugin : public QObject, public plat::FactoryPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TessalyFactoryPlugin_iid)
    Q_INTERFACES(plat::FactoryPlugin)
public:
    void* create(const char* name) override { return plat::plugin::create(name); }
};

#include "DrawingsPlugin.moc"
