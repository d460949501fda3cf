// Tessaly worker client — the add tile of the proof-photo collection.
#include "orders/AddImageCCell.h"

#include "orders/ImageCCell.h"
#include "platform/widgets/ImageView.h"

#include <algorithm>

// The add picture goes in a child of the content view, while the border shared with the photo
// tiles is added to the content view itself.
AddImageCCell::AddImageCCell(QWidget* parent) : plat::GridViewCell(QStringLiteral("AddImageCCell"), parent) {
    setObjectName("AddImageCCell");
    imageView_ = new plat::ImageView(contentView());
    imageView_->setObjectName("addImageView");
    imageView_->setContentMode(plat::ImageView::ContentMode::Center);
    imageView_->setImageNamed("add_image");
    contentView()->setObjectName("tileContent");
    ImageCCell::addTileBorder(contentView());
}

void AddImageCCell::resizeEvent(QResizeEvent* event) {
    plat::GridViewCell::resizeEvent(event);
    // The picture is inset one pixel on every side so it stays inside the border; std::max keeps a
    // tile under 2 pixels from giving a negative size (width 1 gives 0, not -1).
    imageView_->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - 2));
}
