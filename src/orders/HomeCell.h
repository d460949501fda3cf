// Tessaly worker client — the home page's tile row: four HomeItems in a 2 x 2 grid.
#pragma once

#include "orders/HomeItem.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/TableViewCell.h"

#include <QList>
#include <functional>

// A table row whose grid reads datas_ for its tiles and passes each tap, as the tile's index into
// datas_, to the block set by setTapActionBlock; with no block set, a tap only clears the
// selection.
class HomeCell : public plat::TableViewCell, public plat::GridViewDataSource, public plat::GridViewDelegate {
    Q_OBJECT
public:
    explicit HomeCell(QWidget* parent = nullptr);

    // Setting the tiles reloads the grid.
    void setDatas(const QList<HomeItem>& datas);
    const QList<HomeItem>& datas() const { return datas_; }
    // Told the tapped tile's index.
    void setTapActionBlock(std::function<void(int)> block) { tapActionBlock_ = std::move(block); }

    plat::GridView* collectionView() const { return collectionView_; }

    int numberOfItemsInSection(plat::GridView* gridView, int section) override;
    plat::GridViewCell* cellForItemAtIndexPath(plat::GridView* gridView,
                                               const plat::IndexPath& indexPath) override;
    QSizeF sizeForItemAtIndexPath(plat::GridView* gridView, const plat::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(plat::GridView* gridView, const plat::IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Tile order: index i here is grid row i and the index handed to tapActionBlock_.
    QList<HomeItem> datas_;
    std::function<void(int)> tapActionBlock_;
    // Created in the constructor as a child of contentView(), so Qt's parent deletes it with the
    // cell.
    plat::GridView* collectionView_ = nullptr;
};
