// Tessaly worker client — the home page's tile row.
#include "orders/HomeCell.h"

#include "orders/HomeIconCCell.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"

#include <QResizeEvent>

namespace {
// One point between the tiles, drawn in the grid's background colour: the grid's lines.
constexpr qreal kTileGap = 1;
} // namespace

// The grid is a child of the content view and gets its frame only in resizeEvent; with scrolling
// off, every tile has to fit in the row's own height, and the cell answers the grid as its data
// source and delegate itself.
HomeCell::HomeCell(QWidget* parent) : plat::TableViewCell(QStringLiteral("HomeCell"), parent) {
    collectionView_ = new plat::GridView(contentView());
    collectionView_->setObjectName("collectionView");
    collectionView_->setBackgroundColor(plat::rgba(0.88, 0.88, 0.88));
    collectionView_->setMinimumInteritemSpacing(kTileGap);
    collectionView_->setMinimumLineSpacing(kTileGap);
    collectionView_->setScrollEnabled(false);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->registerClass<HomeIconCCell>(QStringLiteral("cell"));
    collectionView_->setDataSource(this);
    collectionView_->setDelegate(this);
}

// Keeps a copy of the list; the reload makes the grid ask numberOfItemsInSection and
// cellForItemAtIndexPath again, so the tiles show the new titles at once.
void HomeCell::setDatas(const QList<HomeItem>& datas) {
    datas_ = datas;
    collectionView_->reloadData();
}

int HomeCell::numberOfItemsInSection(plat::GridView*, int) {
    return int(datas_.size());
}

plat::GridViewCell* HomeCell::cellForItemAtIndexPath(plat::GridView* gridView,
                                                     const plat::IndexPath& indexPath) {
    auto* cell = gridView->dequeueReusableCell<HomeIconCCell>(QStringLiteral("cell"), indexPath);
    // A null cell, or a row past the list, gets no new item and keeps what it showed before.
    if (cell && indexPath.row < datas_.size())
        cell->setItem(datas_.at(indexPath.row));
    return cell;
}

QSizeF HomeCell::sizeForItemAtIndexPath(plat::GridView*, const plat::IndexPath&) {
    const qreal screenWidth = plat::Device::screenSize().width();
    // Two tiles share the screen's width and two lines share the row's height, each pair split by
    // one gap: on a screen 375 wide in a row 201 high, each tile is (375 - 1) / 2 = 187 by (201 -
    // 1) / 2 = 100.
    return QSizeF((screenWidth - kTileGap) * 0.5, (height() - kTileGap) * 0.5);
}

void HomeCell::didSelectItemAtIndexPath(plat::GridView* gridView, const plat::IndexPath& indexPath) {
    gridView->deselectItemAtIndexPath(indexPath);
    if (tapActionBlock_)
        tapActionBlock_(indexPath.row);
}

void HomeCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    // The frame is set before the reload, since sizeForItemAtIndexPath reads this cell's height().
    collectionView_->setGeometry(contentView()->rect());
    // The tiles' height follows the row's.
    collectionView_->reloadData();
}
