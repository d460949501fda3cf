// Tessaly worker client — the photo library on a folder of image files.
#include "platform/media/PhotoLibrary.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

Q_LOGGING_CATEGORY(lcPhotoLibrary, "tessaly.media.photolibrary")

namespace plat {

namespace {

constexpr QSize kFullScreenPixels(750, 1334);
constexpr int kThumbnailPixels = 150;

const QStringList& imagePatterns() {
    static const QStringList patterns = {"*.png",  "*.jpg", "*.jpeg", "*.bmp", "*.gif",
                                         "*.webp", "*.PNG", "*.JPG",  "*.JPEG"};
    return patterns;
}

// The size `stored` is shown at on the full screen (no larger than it is).
QSize fullScreenSize(const QSize& stored) {
    if (stored.width() <= kFullScreenPixels.width() && stored.height() <= kFullScreenPixels.height())
        return stored;
    return stored.scaled(kFullScreenPixels, Qt::KeepAspectRatio);
}

// Decodes the file at the size the library keeps (the full-screen picture): a JPEG decoder scales while it
// decodes, so a 12-megapixel photo costs a fraction of its full decode and never sits in memory at full size.
QImage readFile(const QUrl& url) {
    if (!url.isLocalFile())
        return QImage();
    QImageReader reader(url.toLocalFile());
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        // The bound applies to the picture as shown, after its orientation is applied.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize shown = turned ? stored.transposed() : stored;
        const QSize target = fullScreenSize(shown);
        if (target != shown)
            reader.setScaledSize(turned ? target.transposed() : target);
    }
    return reader.read();
}

QImage fullScreen(const QImage& image) {
    if (image.width() <= kFullScreenPixels.width() && image.height() <= kFullScreenPixels.height())
        return image;
    return image.scaled(kFullScreenPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage thumbnail(const QImage& image) {
    const QImage filled = image.scaled(kThumbnailPixels, kThumbnailPixels, Qt::KeepAspectRatioByExpanding,
                                       Qt::SmoothTransformation);
    return filled.copy((filled.width() - kThumbnailPixels) / 2, (filled.height() - kThumbnailPixels) / 2,
                       kThumbnailPixels, kThumbnailPixels);
}

} // namespace

PhotoLibrary::PhotoLibrary() : root_(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)) {}

PhotoLibrary& PhotoLibrary::shared() {
    static PhotoLibrary library;
    return library;
}

QString PhotoLibrary::rootPath() const {
    return root_;
}

void PhotoLibrary::setRootPath(const QString& path) {
    root_ = path;
}

QList<QUrl> PhotoLibrary::assetURLs() const {
    QList<QUrl> urls;
    if (root_.isEmpty())
        return urls;
    QFileInfoList files = QDir(root_).entryInfoList(imagePatterns(), QDir::Files | QDir::Readable);
    // Newest first by the second; photos of the same second (copied or unpacked together) by name, so
    // "2" comes before "10" and the order is the same on every run.
    QCollator names;
    names.setNumericMode(true);
    std::stable_sort(files.begin(), files.end(), [&names](const QFileInfo& a, const QFileInfo& b) {
        const qint64 ta = a.lastModified().toSecsSinceEpoch(), tb = b.lastModified().toSecsSinceEpoch();
        if (ta != tb)
            return ta > tb;
        return names.compare(a.fileName(), b.fileName()) < 0;
    });
    for (const QFileInfo& file : std::as_const(files))
        urls.append(QUrl::fromLocalFile(file.absoluteFilePath()));
    return urls;
}

void PhotoLibrary::assetForURL(const QUrl& url, std::function<void(std::optional<PhotoAsset>)> done) {
    requested_.append(url);
    // The lookup answers from the event loop, as the phone's library did from its own queue.
    QTimer::singleShot(0, QCoreApplication::instance(), [this, url, done = std::move(done)] {
        const QImage image = source_ ? source_(url) : readFile(url);
        if (image.isNull()) {
            qCDebug(lcPhotoLibrary) << "no readable photo at" << url.toString();
            if (done)
                done(std::nullopt);
            return;
        }
        if (done)
            done(PhotoAsset{url, fullScreen(image), thumbnail(image)});
    });
}

void PhotoLibrary::setImageSourceForTesting(ImageSource source) {
    source_ = std::move(source);
}

} // namespace plat
