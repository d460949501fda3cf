// Tessaly worker client — the application's drawings (SVG) painted into pictures, from the drawings plugin.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace plat {

// Paints SVG documents. It lives in a plugin (libtessaly-drawings.so, Qt Svg) so that a start that finds
// every drawing it shows already rendered on disk never maps Qt Svg.
class DrawingRenderer {
public:
    static constexpr char kFactoryName[] = "drawing-renderer";

    virtual ~DrawingRenderer() = default;
    // `source` painted on a transparent picture (premultiplied ARGB32) of `size` at pixel ratio `ratio`; the
    // drawing's own size when `size` is empty (24 x 24 when it names none). A null image when `source` is
    // not a drawing.
    virtual QImage render(const QByteArray& source, const QSize& size, qreal ratio) const = 0;

    // The plugin's renderer, loaded on the first call (on the main thread); null when the plugin is missing.
    static const DrawingRenderer* shared();
};

} // namespace plat
