// Tessaly worker client — a photo tile of the proof-photo collection, and the chosen photo it shows.
#include "orders/ImageCCell.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"

#include <QPixmap>

namespace {

// Side of the square delete button; resizeEvent pins it to the tile's top-right corner, and the
// icon is loaded at this same size.
constexpr int kDeleteSide = 20;

} // namespace

// Paints a 1-pixel grey border on the tile. The selector uses the widget's object name, so it must
// be set before the call; the constructor sets "tileContent" before calling this.
// WA_StyledBackground lets a plain QWidget draw its stylesheet border.
void ImageCCell::addTileBorder(QWidget* tile) {
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; }")
                            .arg(tile->objectName(), plat::rgba(0.68, 0.67, 0.68).name()));
}

ImageCCell::ImageCCell(QWidget* parent) : plat::GridViewCell(QStringLiteral("ImageCCell"), parent) {
    setObjectName("ImageCCell");
    imageView_ = new plat::ImageView(contentView());
    imageView_->setObjectName("imageView");
    imageView_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFill);
    imageView_->setImageNamed("pic_none");
    deleteButton_ = new plat::Button(contentView());
    deleteButton_->setObjectName("deleteButton");
    deleteButton_->setImage(plat::imageNamed("photo_delete", QSize(kDeleteSide, kDeleteSide)));
    // The tile only re-emits the click as deleteTapped; removing the photo is left to whoever
    // listens.
    connect(deleteButton_, &plat::Button::clicked, this, &ImageCCell::deleteTapped);
    auto* failed = new plat::Label(contentView());
    failed->setObjectName("failedLabel");
    failed->setText(QStringLiteral("加载失败\n点击重试"));
    failed->setFont(plat::systemFont(11));
    failed->setTextColor(Qt::white);
    failed->setAlignment(Qt::AlignHCenter);
    failed->setNumberOfLines(0);
    failed->setBackgroundColor(plat::rgba(0.82, 0.15, 0.15, 0.85));
    // Mouse events pass through the label, so a tap on a failed tile still reaches the cell and
    // can start the reload.
    failed->setAttribute(Qt::WA_TransparentForMouseEvents);
    failed->hide();
    failedLabel_ = failed;
    contentView()->setObjectName("tileContent");
    addTileBorder(contentView());
}

// A thumbnail is shown only when the photo is Loaded and has an image. A null photo, a Loading
// photo, a Failed photo, or a Loaded photo without an image all show "pic_none". The failure label
// appears only for Failed.
void ImageCCell::setPhoto(const std::shared_ptr<ProofPhoto>& photo) {
    photo_ = photo;
    if (photo && photo->state == ProofPhoto::State::Loaded && photo->oImage)
        imageView_->setImage(QPixmap::fromImage(photo->oImage->thumbnailImage));
    else
        imageView_->setImageNamed("pic_none");
    failedLabel_->setVisible(photo && photo->state == ProofPhoto::State::Failed);
}

// Clears the shown photo, so a reused tile never shows its previous photo or failure state before
// setPhoto runs again.
void ImageCCell::prepareForReuse() {
    plat::GridViewCell::prepareForReuse();
    photo_.reset();
    imageView_->setImageNamed("pic_none");
    failedLabel_->hide();
}

void ImageCCell::resizeEvent(QResizeEvent* event) {
    plat::GridViewCell::resizeEvent(event);
    // Insets the image and label by 1 pixel so the border stays visible; for example, a 70 x 70
    // tile gets a 68 x 68 image at (1, 1). std::max keeps sizes from going negative on tiles under
    // 2 pixels.
    imageView_->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - 2));
    failedLabel_->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - 2));
    deleteButton_->setGeometry(width() - kDeleteSide, 0, kDeleteSide, kDeleteSide);
    // The failure label is created after the button and would otherwise cover it, so the button is
    // raised to stay on top.
    deleteButton_->raise();
}
