// Tessaly worker client — one tile of the home page's 2 x 2 grid: icon, large text and caption.
#pragma once

#include "orders/HomeItem.h"
#include "platform/widgets/GridView.h"

namespace plat {
class ImageView;
class Label;
} // namespace plat

class HomeIconCCell : public plat::GridViewCell {
    Q_OBJECT
public:
    explicit HomeIconCCell(QWidget* parent = nullptr);

    void setItem(const HomeItem& item);
    const HomeItem& item() const { return item_; }

    plat::ImageView* imgView() const { return imgView_; }
    plat::Label* titleLabel() const { return titleLabel_; }
    plat::Label* detailLabel() const { return detailLabel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutTile();

    HomeItem item_;
    plat::ImageView* imgView_ = nullptr;
    plat::Label* titleLabel_ = nullptr;
    plat::Label* detailLabel_ = nullptr;
};
