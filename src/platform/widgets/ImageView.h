// Tessaly worker client — image view with content modes, rounded corners and remote pictures.
#pragma once

#include "platform/widgets/AlignedPicture.h"
#include "platform/widgets/RemoteImageCache.h"

#include <QColor>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

namespace plat {

// Shows one picture. Remote pictures go through RemoteImageCache: setImageWithURL() shows the placeholder
// at once and the picture when it arrives; when the view is given another URL (a reused cell), the answer
// for the old one is dropped, so only the newest request lands.
// By default the view takes no touches (they go to the cell or scroll view below); with
// setUserInteractionEnabled(true) a click emits tapped().
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const QPixmap& image, QWidget* parent = nullptr);

    // Shows `image` and forgets any pending remote load.
    void setImage(const QPixmap& image);
    QPixmap image() const;
    // Shows the application image `name` (plat::imageNamed).
    void setImageNamed(const QString& name);
    // The same rendered for `size`, but only when the view is first painted (or its image asked for):
    // a view that is gone before it reaches the screen never pays for the rendering.
    void setImageNamedLazily(const QString& name, const QSize& size);

    // Shows the picture at `url`, with `placeholder` until it arrives and when it fails.
    // An empty or invalid URL just shows the placeholder. A picture of the worker's own records is asked
    // for with RemoteImageCache::Scope::Worker, so logging out forgets it.
    void setImageWithURL(const QUrl& url, const QPixmap& placeholder,
                         RemoteImageCache::Scope scope = RemoteImageCache::Scope::Shared);
    // The same with the application image `placeholderName` as placeholder (none when empty).
    void setImageWithURL(const QUrl& url, const QString& placeholderName = QString(),
                         RemoteImageCache::Scope scope = RemoteImageCache::Scope::Shared);
    // The URL last asked for (empty after setImage()).
    QUrl imageURL() const { return url_; }
    // True while a remote picture is on its way.
    bool isLoading() const { return ticket_ != 0; }

    void setContentMode(ContentMode mode);
    ContentMode contentMode() const { return mode_; }
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return radius_; }
    // Fill behind the picture (transparent by default).
    void setBackgroundColor(const QColor& color);

    void setUserInteractionEnabled(bool enabled) { interactive_ = enabled; }
    bool isUserInteractionEnabled() const { return interactive_; }

    QSize sizeHint() const override;

signals:
    // A remote picture arrived (ok) or failed (the placeholder stays). Not emitted for a picture that was
    // already in the memory cache: setImageWithURL() shows that one at once.
    void imageLoaded(bool ok);
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void cancelPending();
    void resolveLazyImage() const;
    // Declares the view opaque while what it paints covers all of it (an opaque picture filling it, or a
    // solid background), so a repaint of it (a pager's slide) does not repaint what lies beneath.
    void updateOpaque();

    mutable QPixmap image_;
    mutable QString lazyName_;
    QSize lazySize_;
    QUrl url_;
    RemoteImageCache::Ticket ticket_ = 0;
    ContentMode mode_ = ContentMode::ScaleToFill;
    qreal radius_ = 0;
    QColor background_ = Qt::transparent;
    bool interactive_ = false;
    bool pressed_ = false;
    // The picture scaled to the size it is drawn at, made once per picture and size.
    AlignedPicture picture_;
};

} // namespace plat
