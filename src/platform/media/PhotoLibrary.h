// Tessaly worker client — the photo library: a folder of image files whose asset addresses are file URLs.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace plat {

// The images of one asset, as the library hands them out.
struct PhotoAsset {
    QUrl url;
    QImage fullScreenImage; // fits within the screen in pixels (750 x 1334), aspect kept
    QImage thumbnail;       // a 150 x 150 square cut from the middle
};

// Main thread only. Tests either point the library at a folder of their own (setRootPath) or replace
// the file reading altogether (setImageSourceForTesting).
class PhotoLibrary {
public:
    static PhotoLibrary& shared();

    // The folder whose image files are the library (default: the user's Pictures folder).
    QString rootPath() const;
    void setRootPath(const QString& path);

    // Asset addresses of the library's image files (png, jpg, jpeg, bmp, gif, webp), newest first (by the
    // second; files of the same second by name).
    QList<QUrl> assetURLs() const;

    // Looks an asset up. `done` runs once, from the event loop (never inside this call), with the asset,
    // or with nullopt when the address is not a readable image.
    void assetForURL(const QUrl& url, std::function<void(std::optional<PhotoAsset>)> done);

    // Tests: where full images come from (null QImage = not found); an empty function restores files.
    using ImageSource = std::function<QImage(const QUrl&)>;
    void setImageSourceForTesting(ImageSource source);

    // Every address asked for through assetForURL, in order.
    const QList<QUrl>& requestedURLs() const { return requested_; }
    void clearRequestedURLs() { requested_.clear(); }

private:
    PhotoLibrary();
    QString root_;
    ImageSource source_;
    QList<QUrl> requested_;
};

} // namespace plat
