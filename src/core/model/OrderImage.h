// Tessaly worker client — a proof photo chosen from the photo library, loaded from its asset address.
#pragma once

#include <QImage>
#include <QUrl>
#include <functional>
#include <memory>

// Made by orderImageWithAssetURL(), which starts loading at once; the images are null until loaded.
// Set `block` right after the call (before returning to the event loop): it is called once, from the
// event loop on the main thread, with true when both images are set, or false when the photo could not
// be loaded (the images then stay null). A record that is dropped before the load ends is never touched.
class OrderImage {
public:
    QImage image;          // the asset's full-screen image
    QImage thumbnailImage; // the asset's thumbnail
    QUrl assetURL;         // the photo-library address this record stands for
    std::function<void(bool loaded)> block;

    static std::shared_ptr<OrderImage> orderImageWithAssetURL(const QUrl& assetURL);
};
