// Tessaly worker client — one tile of the home page's grid.
#include "orders/HomeIconCCell.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"

#include <QResizeEvent>

namespace {
// Fixed pixel sizes: the square icon, the space between the icon and the texts, and the heights of
// the title and caption labels, which are stacked.
constexpr int kIconSide = 40;
constexpr int kIconGap = 12;
constexpr int kTitleHeight = 24;
constexpr int kDetailHeight = 18;
} // namespace

HomeIconCCell::HomeIconCCell(QWidget* parent) : plat::GridViewCell(QStringLiteral("cell"), parent) {
    setBackgroundColor(Qt::white);
    QWidget* content = contentView();
    imgView_ = new plat::ImageView(content);
    imgView_->setObjectName("imgView");
    imgView_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
    titleLabel_ = new plat::Label(content);
    titleLabel_->setObjectName("titleLabel");
    titleLabel_->setFont(plat::systemFont(18));
    titleLabel_->setTextColor(plat::rgba(0.2, 0.2, 0.2));
    detailLabel_ = new plat::Label(content);
    detailLabel_->setObjectName("detailLabel");
    detailLabel_->setFont(plat::systemFont(13));
    detailLabel_->setTextColor(plat::rgba(0.55, 0.55, 0.55));
    // Laid out once here so the subviews have frames before the first resize.
    layoutTile();
}

void HomeIconCCell::setItem(const HomeItem& item) {
    item_ = item;
    imgView_->setImageNamed(item.iconName);
    titleLabel_->setText(item.title);
    detailLabel_->setText(item.detailTitle);
}

void HomeIconCCell::resizeEvent(QResizeEvent* event) {
    plat::GridViewCell::resizeEvent(event);
    layoutTile();
}

void HomeIconCCell::layoutTile() {
    // Until the tile has a positive size, the layout assumes 187 by 100.
    const int w = width() > 0 ? width() : 187;
    const int h = height() > 0 ? height() : 100;
    // Icon on the left, the two texts beside it, the group centred in the tile.
    const int textW = std::max(0, int(w * 0.45));
    const int groupW = kIconSide + kIconGap + textW;
    // A tile narrower than the group puts the group at the left edge instead of a negative x.
    const int x = std::max(0, (w - groupW) / 2);
    imgView_->setGeometry(x, (h - kIconSide) / 2, kIconSide, kIconSide);
    const int textX = x + kIconSide + kIconGap;
    const int textTop = (h - kTitleHeight - kDetailHeight) / 2;
    titleLabel_->setGeometry(textX, textTop, std::max(0, w - textX), kTitleHeight);
    detailLabel_->setGeometry(textX, textTop + kTitleHeight, std::max(0, w - textX), kDetailHeight);
}
