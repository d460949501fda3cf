// Tessaly worker client — loading a chosen proof photo from the photo library.
#include "core/model/OrderImage.h"

#include "platform/media/PhotoLibrary.h"

std::shared_ptr<OrderImage> OrderImage::orderImageWithAssetURL(const QUrl& assetURL) {
    auto record = std::make_shared<OrderImage>();
    record->assetURL = assetURL;
    std::weak_ptr<OrderImage> weak = record;
    plat::PhotoLibrary::shared().assetForURL(assetURL, [weak](std::optional<plat::PhotoAsset> asset) {
        const auto self = weak.lock();
        if (!self)
            return;
        if (asset) {
            self->image = asset->fullScreenImage;
            self->thumbnailImage = asset->thumbnail;
        }
        if (self->block) {
            // Copied first: the block may drop the last other reference to the record.
            const auto block = self->block;
            block(asset.has_value());
        }
    });
    return record;
}
