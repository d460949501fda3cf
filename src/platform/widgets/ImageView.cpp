// Tessaly worker client — image view with content modes, rounded corners and remote pictures.
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace plat {

namespace {
// Pictures larger than this are not examined for transparent pixels (taken as not opaque).
constexpr qint64 kMaxExaminedPixels = 512 * 512;

// Whether every pixel of `image` is opaque; remembered per picture (placeholders are shared).
bool fullyOpaque(const QPixmap& image) {
    // A null pixmap counts as not opaque.
    if (image.isNull())
        return false;
    if (!image.hasAlphaChannel())
        return true;
    // Example: a 600x500 picture (300000 pixels) is over 512x512 (262144) and is taken as not
    // opaque without scanning.
    if (qint64(image.width()) * image.height() > kMaxExaminedPixels)
        return false;
    // Results are kept per cacheKey() in a static table shared by all views; past 256 entries the
    // table is emptied completely, not trimmed.
    static QHash<qint64, bool> known;
    if (auto it = known.constFind(image.cacheKey()); it != known.cend())
        return *it;
    // Converting to ARGB32 lets each scanline be read as QRgb values; the scan stops at the first
    // pixel that is not fully opaque.
    const QImage pixels = image.toImage().convertToFormat(QImage::Format_ARGB32);
    bool opaque = true;
    for (int y = 0; y < pixels.height() && opaque; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (qAlpha(line[x]) != 255) {
                opaque = false;
                break;
            }
    }
    if (known.size() > 256)
        known.clear();
    known.insert(image.cacheKey(), opaque);
    return opaque;
}
} // namespace

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

ImageView::ImageView(const QPixmap& image, QWidget* parent) : QWidget(parent), image_(image) {}

void ImageView::cancelPending() {
    if (ticket_) {
        RemoteImageCache::instance().cancel(ticket_);
        ticket_ = 0;
    }
}

void ImageView::setImage(const QPixmap& image) {
    cancelPending();
    // Clearing the URL and the lazy name keeps a late remote answer or a lazy rendering from
    // replacing `image`.
    url_.clear();
    lazyName_.clear();
    image_ = image;
    updateOpaque();
    updateGeometry();
    update();
}

QPixmap ImageView::image() const {
    resolveLazyImage();
    return image_;
}

void ImageView::setImageNamedLazily(const QString& name, const QSize& size) {
    // This cancels any remote load and clears the URL; the name is recorded afterwards, because
    // setImage() clears it.
    setImage(QPixmap());
    lazyName_ = name;
    lazySize_ = size;
}

void ImageView::resolveLazyImage() const {
    // const but changes the mutable members; clearing the name means the image is rendered only
    // once.
    if (lazyName_.isEmpty())
        return;
    image_ = imageNamed(lazyName_, lazySize_);
    lazyName_.clear();
}

void ImageView::setImageNamed(const QString& name) {
    setImage(imageNamed(name));
}

void ImageView::setImageWithURL(const QUrl& url, const QString& placeholderName,
                                RemoteImageCache::Scope scope) {
    setImageWithURL(url, placeholderName.isEmpty() ? QPixmap() : imageNamed(placeholderName), scope);
}

void ImageView::setImageWithURL(const QUrl& url, const QPixmap& placeholder, RemoteImageCache::Scope scope) {
    cancelPending();
    url_ = url;
    lazyName_.clear();
    auto& cache = RemoteImageCache::instance();
    if (scope == RemoteImageCache::Scope::Worker)
        cache.markWorkerPicture(url); // also when it shows from memory below
    // A picture already in memory shows at once, so reused cells do not flash their placeholder.
    const QPixmap hit = url.isValid() && !url.isEmpty() ? cache.cachedImage(url) : QPixmap();
    image_ = hit.isNull() ? placeholder : hit;
    updateOpaque();
    update();
    // Only a valid, non-empty URL that missed the memory cache goes to the network.
    if (!hit.isNull() || !url.isValid() || url.isEmpty())
        return;
    // The ticket is this view's newest request; answers for older ones were cancelled above, and the
    // URL check covers an answer already on its way through the event loop.
    ticket_ = cache.load(
        url, this,
        [this, url](const QPixmap& image, bool ok) {
            // An answer for a URL the view no longer shows is ignored, including after setImage()
            // cleared url_.
            if (url != url_)
                return;
            // The ticket is cleared before the signal, so handlers of imageLoaded see isLoading()
            // false; on failure the placeholder stays.
            ticket_ = 0;
            if (ok) {
                image_ = image;
                updateOpaque();
                updateGeometry();
                update();
            }
            emit imageLoaded(ok);
        },
        scope);
}

void ImageView::setContentMode(ContentMode mode) {
    mode_ = mode;
    updateOpaque();
    update();
}

void ImageView::setCornerRadius(qreal radius) {
    radius_ = radius;
    updateOpaque();
    update();
}

void ImageView::setBackgroundColor(const QColor& color) {
    background_ = color;
    updateOpaque();
    update();
}

void ImageView::updateOpaque() {
    bool opaque = false;
    // With rounded corners the corners are clipped away, so the view is never opaque.
    if (radius_ <= 0) {
        // Aspect-fit and Center may leave margins, so only the two filling modes can count on the
        // picture.
        const bool fills = mode_ == ContentMode::ScaleToFill || mode_ == ContentMode::ScaleAspectFill;
        opaque = background_.alpha() == 255 || (fills && lazyName_.isEmpty() && fullyOpaque(image_));
    }
    // The attribute changes only when the result differs.
    if (opaque != testAttribute(Qt::WA_OpaquePaintEvent))
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

QSize ImageView::sizeHint() const {
    // A pending image of a known size needs no rendering to answer.
    if (!lazyName_.isEmpty() && lazySize_.isValid() && !lazySize_.isEmpty())
        return lazySize_;
    resolveLazyImage();
    if (image_.isNull())
        return QSize(0, 0);
    // The size in device-independent pixels: a 200x200 pixmap at ratio 2 gives 100x100.
    return (QSizeF(image_.size()) / image_.devicePixelRatio()).toSize();
}

void ImageView::paintEvent(QPaintEvent*) {
    if (!lazyName_.isEmpty()) {
        resolveLazyImage();
        // Opacity is known only once the lazy image exists, so it is worked out again here.
        updateOpaque();
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    if (radius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds, radius_, radius_);
        painter.setClipPath(clip);
    } else {
        painter.setClipRect(bounds);
    }
    if (background_.alpha() > 0)
        painter.fillRect(bounds, background_);
    if (image_.isNull() || bounds.isEmpty())
        return;
    const QSizeF imageSize = QSizeF(image_.size()) / image_.devicePixelRatio();
    QRectF target = bounds;
    switch (mode_) {
    case ContentMode::ScaleToFill:
        break;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // Example: a 200x100 picture in a 100x100 view fits as 100x50 (y 25 to 75) or fills as
        // 200x100 (x -50 to 150, cut by the clip).
        const QSizeF scaled = imageSize.scaled(bounds.size(), mode_ == ContentMode::ScaleAspectFit
                                                                  ? Qt::KeepAspectRatio
                                                                  : Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF(0, 0), scaled);
        target.moveCenter(bounds.center());
        break;
    }
    case ContentMode::Center:
        // The picture keeps its natural size, centred; any overflow is clipped.
        target = QRectF(QPointF(0, 0), imageSize);
        target.moveCenter(bounds.center());
        break;
    }
    // On whole pixels, outwards, so a filling picture still covers the view.
    picture_.draw(painter, image_, target, devicePixelRatioF());
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    if (!interactive_) {
        // An ignored press goes on to the parent, such as a cell or scroll view.
        event->ignore();
        return;
    }
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (!interactive_) {
        event->ignore();
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    const bool wasPressed = pressed_;
    pressed_ = false;
    event->accept();
    // tapped() needs a left-button press on this view and a release inside its bounds.
    if (wasPressed && inside)
        emit tapped();
}

} // namespace plat
