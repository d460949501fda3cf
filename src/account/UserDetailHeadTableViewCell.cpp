// Tessaly worker client — the avatar row of the personal information.
#include "account/UserDetailHeadTableViewCell.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"

#include <algorithm>

namespace {
constexpr int kMargin = 15;
constexpr int kArrowSize = 14;
} // namespace

// The arrow is kept as no member; resizeEvent finds it again by its object name.
UserDetailHeadTableViewCell::UserDetailHeadTableViewCell(QWidget* parent)
    : plat::TableViewCell(QStringLiteral("UserDetailHeadTableViewCell"), parent) {
    setSelectionStyle(SelectionStyle::None);
    userName_ = new plat::Label(contentView());
    userName_->setObjectName(QStringLiteral("userName"));
    userName_->setFont(plat::systemFont(15));
    userName_->setTextColor(QColor(0x33, 0x33, 0x33));
    headImage_ = new plat::ImageView(plat::imageNamed(QStringLiteral("head")), contentView());
    headImage_->setObjectName(QStringLiteral("headImage"));
    headImage_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFill);
    auto* arrow = new plat::ImageView(
        plat::imageNamed(QStringLiteral("cell_arrow"), {kArrowSize, kArrowSize}), contentView());
    arrow->setObjectName(QStringLiteral("arrowImgView"));
}

void UserDetailHeadTableViewCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    const int h = contentView()->height();
    // The avatar's side is the row height minus 14, leaving 7 above and below. For h = 51 the side
    // is 37 at y = 7. It is clamped to 0 for very short rows.
    const int side = std::max(0, h - 14);
    userName_->setGeometry(kMargin, 0, 120, h);
    if (auto* arrow = contentView()->findChild<plat::ImageView*>(QStringLiteral("arrowImgView")))
        arrow->setGeometry(w - kMargin - kArrowSize, (h - kArrowSize) / 2, kArrowSize, kArrowSize);
    // The avatar sits 8 to the left of the arrow. With w = 320 the arrow is at x = 291 and the
    // avatar at x = 246.
    headImage_->setGeometry(w - kMargin - kArrowSize - 8 - side, (h - side) / 2, side, side);
    // A radius of half the side turns the square image into a circle.
    headImage_->setCornerRadius(side / 2.0);
}
