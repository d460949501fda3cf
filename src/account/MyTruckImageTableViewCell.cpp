// Tessaly worker client — one photo of the licence and vehicle photo page: the photo, its title and
// whether the server has it.
#include "account/MyTruckImageTableViewCell.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"

#include <algorithm>

namespace {
// kMargin is the left inset of the photo and the gap before the text column. kMarkSize is the side
// of the status mark.
constexpr int kMargin = 15;
constexpr int kMarkSize = 16;
} // namespace

MyTruckImageTableViewCell::MyTruckImageTableViewCell(QWidget* parent)
    : plat::TableViewCell(QStringLiteral("MyTruckImageTableViewCell"), parent) {
    setSelectionStyle(SelectionStyle::None);
    identifyImage_ = new plat::ImageView(contentView());
    identifyImage_->setObjectName(QStringLiteral("identifyImage"));
    identifyImage_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFill);
    identifyName_ = new plat::Label(contentView());
    identifyName_->setObjectName(QStringLiteral("identifyName"));
    identifyName_->setFont(plat::systemFont(16));
    identifyName_->setTextColor(QColor(0x33, 0x33, 0x33));
    identifyMark_ = new plat::ImageView(contentView());
    identifyMark_->setObjectName(QStringLiteral("identifyMark"));
    identifyStatus_ = new plat::Label(contentView());
    identifyStatus_->setObjectName(QStringLiteral("identifyStatus"));
    identifyStatus_->setFont(plat::systemFont(14));
    // Every new cell starts in the not-uploaded state, so the mark always has an image before it
    // is first configured.
    setIsupLoad(false);
}

void MyTruckImageTableViewCell::setIsupLoad(bool uploaded) {
    isupLoad_ = uploaded;
    identifyMark_->setImage(plat::imageNamed(
        uploaded ? QStringLiteral("right.png") : QStringLiteral("warning.png"), {kMarkSize, kMarkSize}));
    identifyStatus_->setText(uploaded ? QStringLiteral("已上传") : QStringLiteral("请上传"));
    identifyStatus_->setTextColor(uploaded ? plat::rgba(0.21, 0.62, 0.21) : plat::rgba(0.33, 0.33, 0.33));
}

// Example with content 320 x 130: the image is 110 high and min(160, 440 / 3 = 146) = 146 wide.
// The text column starts at x = 176, with the name at y = 35, 129 wide, and the mark at y = 71.
void MyTruckImageTableViewCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    const int h = contentView()->height();
    // Every photo fills one 4:3 tile (cropped to it), whatever its own shape, so the tiles line up.
    const int imageHeight = std::max(0, h - 20);
    const int imageWidth = std::min(w / 2, imageHeight * 4 / 3);
    identifyImage_->setGeometry(kMargin, 10, imageWidth, imageHeight);
    const int x = kMargin * 2 + imageWidth;
    // The name sits above the vertical centre and the mark and status below it. std::max keeps
    // widths from going negative in narrow cells.
    identifyName_->setGeometry(x, h / 2 - 30, std::max(0, w - x - kMargin), 26);
    identifyMark_->setGeometry(x, h / 2 + 6, kMarkSize, kMarkSize);
    identifyStatus_->setGeometry(x + kMarkSize + 6, h / 2 + 2, std::max(0, w - x - kMarkSize - 6 - kMargin),
                                 24);
}
