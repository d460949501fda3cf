// Tessaly worker client — application images looked up by name.
#include "platform/widgets/Images.h"
#include "platform/widgets/DrawingRenderer.h"
#include "platform/widgets/RenderedImageStore.h"
#include "platform/widgets/WidgetsLogging.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

namespace plat {

// Category under which this file logs its one-time warning for a missing image and its debug line
// for a rendering that could not be kept.
Q_LOGGING_CATEGORY(lcWidgets, "tessaly.platform.widgets")

namespace {

const QColor kPlaceholderFill(230, 230, 230);
const QColor kPlaceholderEdge(214, 214, 214);

// The resource path of `name`, or empty when there is none.
QString resourcePath(const QString& name) {
    // Caches misses too (an empty path), so each name reaches the resource system once. Keys are
    // names as given, so "logo" and "logo.png" are separate entries.
    static QHash<QString, QString> found;
    if (auto it = found.constFind(name); it != found.cend())
        return *it;
    QString base = name;
    QString path;
    // A name with an extension is tried as given. chop(4) then strips that four-character
    // extension so the loop can try the bare name, e.g. a missing "logo.png" goes on to
    // ":/images/logo.svg".
    if (base.endsWith(".png") || base.endsWith(".jpg") || base.endsWith(".svg")) {
        if (QFile::exists(":/images/" + base))
            path = ":/images/" + base;
        base.chop(4);
    }
    // The order sets precedence for one base name: SVG before PNG before JPG.
    for (const char* ext : {".svg", ".png", ".jpg"}) {
        if (!path.isEmpty())
            break;
        const QString candidate = ":/images/" + base + QLatin1String(ext);
        if (QFile::exists(candidate))
            path = candidate;
    }
    found.insert(name, path);
    return path;
}

qreal deviceRatio() {
    // Falls back to 1.0 when no application object exists yet.
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

// A drawing rendered for `size` (its own size when `size` is not valid). Renderings are kept on disk: a start
// reads what an earlier one rendered instead of parsing and painting the drawing again.
QPixmap renderDrawing(const QString& path, QSize size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray source = file.readAll();
    const qreal ratio = deviceRatio();
    // An invalid size (-1 by -1) or one with a zero side means the drawing's own size, passed on
    // as QSize().
    const bool ownSize = !size.isValid() || size.isEmpty();
    RenderedImageStore& store = RenderedImageStore::shared();
    // The key covers the source bytes, the size and the ratio, so an edited drawing or another
    // screen density gets its own rendering.
    const QString key = RenderedImageStore::keyFor(source, ownSize ? QSize() : size, ratio);
    // A kept rendering made for another device ratio is ignored and the drawing is painted again.
    if (QImage kept = store.load(key); !kept.isNull() && qFuzzyCompare(kept.devicePixelRatio(), ratio))
        return QPixmap::fromImage(std::move(kept));
    const DrawingRenderer* renderer = DrawingRenderer::shared();
    // With no renderer the image is null, and imageNamed() shows the placeholder instead.
    QImage image = renderer ? renderer->render(source, ownSize ? QSize() : size, ratio) : QImage();
    if (image.isNull())
        return {};
    // Failing to keep the rendering is only logged; it is still returned.
    if (!store.store(key, image))
        qCDebug(lcWidgets) << "rendered image not kept:" << path;
    return QPixmap::fromImage(std::move(image));
}

QPixmap render(const QString& path, QSize size) {
    if (path.endsWith(".svg"))
        return renderDrawing(path, size);
    QPixmap pixmap(path);
    if (pixmap.isNull() || !size.isValid() || size.isEmpty())
        return pixmap;
    // Fits within `size` keeping aspect, e.g. 200x100 into 50x50 gives 50x25.
    return pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QPixmap placeholderImage(const QSize& size) {
    // Same 48x48 default as imageNamed() uses for a missing image.
    const QSize s = size.isValid() && !size.isEmpty() ? size : QSize(48, 48);
    static QHash<QPair<int, int>, QPixmap> cache;
    const auto key = qMakePair(s.width(), s.height());
    if (auto it = cache.constFind(key); it != cache.cend())
        return *it;
    QPixmap pixmap(s);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // 15% of the shorter side, e.g. 7.2 for 48x48.
    const qreal radius = qMin(s.width(), s.height()) * 0.15;
    painter.setPen(QPen(kPlaceholderEdge, 1));
    painter.setBrush(kPlaceholderFill);
    // The half-pixel inset puts the 1-pixel pen on pixel centres, so the edge is not clipped.
    painter.drawRoundedRect(QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.end();
    cache.insert(key, pixmap);
    return pixmap;
}

bool hasImageNamed(const QString& name) {
    return !name.isEmpty() && !resourcePath(name).isEmpty();
}

QPixmap imageNamed(const QString& name, const QSize& size) {
    static QHash<QString, QPixmap> cache;
    // QSize() gives "name@-1x-1", so the two overloads share entries only for that size.
    const QString key = name + '@' + QString::number(size.width()) + 'x' + QString::number(size.height());
    if (auto it = cache.constFind(key); it != cache.cend())
        return *it;
    const QString path = resourcePath(name);
    QPixmap pixmap = path.isEmpty() ? QPixmap() : render(path, size);
    // Failures are not cached: each call tries the lookup and rendering again, but warns only once
    // per name.
    if (pixmap.isNull()) {
        static QSet<QString> warned;
        if (!warned.contains(name)) {
            warned.insert(name);
            qCWarning(lcWidgets) << "no application image named" << name;
        }
        // The placeholder has its own cache, keyed by size.
        return placeholderImage(size.isValid() && !size.isEmpty() ? size : QSize(48, 48));
    }
    cache.insert(key, pixmap);
    return pixmap;
}

QPixmap imageNamed(const QString& name) {
    return imageNamed(name, QSize());
}

QIcon iconNamed(const QString& name) {
    static QHash<QString, QIcon> cache;
    if (auto it = cache.constFind(name); it != cache.cend())
        return *it;
    QIcon icon(imageNamed(name));
    // Only real images are cached, so a missing name's placeholder icon is built again on each
    // call.
    if (hasImageNamed(name))
        cache.insert(name, icon);
    return icon;
}

} // namespace plat
