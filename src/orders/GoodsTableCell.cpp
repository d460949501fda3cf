// Tessaly worker client — the goods row of the order detail: the order's picture and description in an
// inner one-row table; a tap on the picture asks to open it full-screen.
#include "orders/GoodsTableCell.h"

#include "core/util/ViewCategories.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"

#include <QUrl>
#include <algorithm>

namespace {
constexpr int kMargin = 10;
constexpr int kTitleHeight = 40;
// Two margins plus the picture give the inner row height: 10 + 79 + 10 = 99, which is
// kInnerRowHeight.
constexpr int kPictureSize = 79;
} // namespace

GoodsDetailCell::GoodsDetailCell(QWidget* parent)
    : plat::TableViewCell(CellCategory::cellIdentify<GoodsDetailCell>(), parent) {
    setSelectionStyle(SelectionStyle::None);
    imgView_ = new plat::ImageView(contentView());
    imgView_->setObjectName(QStringLiteral("imgView"));
    imgView_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFill);
    // Interaction is enabled so the picture can emit the tapped signal connected in
    // cellForRowAtIndexPath.
    imgView_->setUserInteractionEnabled(true);
    imgView_->setCursor(Qt::PointingHandCursor);
    contentLabel_ = new plat::Label(contentView());
    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    contentLabel_->setFont(plat::systemFont(14));
    contentLabel_->setTextColor(QColor(80, 80, 80));
    contentLabel_->setNumberOfLines(0);
}

void GoodsDetailCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    // Before the content view is laid out its width is 0, so the cell's own width is used instead.
    const int width = contentView()->width() > 0 ? contentView()->width() : this->width();
    imgView_->setGeometry(kMargin, kMargin, kPictureSize, kPictureSize);
    // The description starts right of the picture at 10 * 2 + 79 = 99; in a 375-wide row it is 375
    // - 99 - 10 = 266 wide and as tall as the picture.
    const int x = kMargin * 2 + kPictureSize;
    contentLabel_->setGeometry(x, kMargin, std::max(0, width - x - kMargin), kPictureSize);
}

GoodsTableCell::GoodsTableCell(QWidget* parent)
    : plat::TableViewCell(CellCategory::cellIdentify<GoodsTableCell>(), parent) {
    setSelectionStyle(SelectionStyle::None);
    titleLabel_ = new plat::Label(contentView());
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setFont(plat::boldSystemFont(16));
    titleLabel_->setText(QStringLiteral("货物信息"));
    tbView_ = new plat::TableView(contentView());
    tbView_->setObjectName(QStringLiteral("tbView"));
    // The inner table is exactly one row tall (see resizeEvent), so scrolling is disabled to keep
    // it from scrolling inside the outer list.
    tbView_->setScrollEnabled(false);
    tbView_->setSeparatorStyle(plat::TableView::SeparatorStyle::None);
    // The class is registered before the data source is set, so dequeueReusableCell can hand back
    // a GoodsDetailCell on the first fill.
    tbView_->registerClass<GoodsDetailCell>(CellCategory::cellIdentify<GoodsDetailCell>());
    tbView_->setDataSource(this);
    tbView_->setDelegate(this);
}

void GoodsTableCell::setOrder(const Order& order) {
    order_ = order;
    // Reloading fills the inner row again from the new order_.
    tbView_->reloadData();
}

void GoodsTableCell::imageClickIndex() {
    // The address passed is order_'s at tap time, so it follows the latest setOrder even if the
    // row was filled earlier; with no block a tap does nothing.
    if (imageBlock_)
        imageBlock_(order_.orderImgUrl);
}

GoodsDetailCell* GoodsTableCell::detailCell() const {
    // Null until the inner table has built row 0 of section 0.
    return qobject_cast<GoodsDetailCell*>(tbView_->cellForRowAtIndexPath(plat::IndexPath{0, 0}));
}

void GoodsTableCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    const int width = contentView()->width() > 0 ? contentView()->width() : this->width();
    titleLabel_->setGeometry(kMargin, 0, std::max(0, width - 2 * kMargin), kTitleHeight);
    // The outer row is laid out as a 40-pixel title above a 99-pixel inner table, 139 pixels in
    // all.
    tbView_->setGeometry(0, kTitleHeight, width, int(kInnerRowHeight));
}

int GoodsTableCell::numberOfRowsInSection(plat::TableView*, int) {
    return 1;
}

plat::TableViewCell* GoodsTableCell::cellForRowAtIndexPath(plat::TableView* tableView,
                                                           const plat::IndexPath&) {
    auto* cell =
        tableView->dequeueReusableCell<GoodsDetailCell>(CellCategory::cellIdentify<GoodsDetailCell>());
    // A null dequeue result is replaced by a new cell, so a row is always returned.
    if (!cell)
        cell = new GoodsDetailCell;
    // "pic_none" is passed as the placeholder for the picture's address.
    cell->imgView()->setImageWithURL(QUrl(order_.orderImgUrl), QStringLiteral("pic_none"));
    cell->contentLabel()->setText(order_.content);
    // One connection per picture, however often the row is filled.
    connect(cell->imgView(), &plat::ImageView::tapped, this, &GoodsTableCell::imageClickIndex,
            Qt::UniqueConnection);
    return cell;
}

qreal GoodsTableCell::heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) {
    // Matches the inner table's height, so its single row fills it exactly.
    return kInnerRowHeight;
}
