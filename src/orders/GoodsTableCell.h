// Tessaly worker client — the goods row of the order detail: the order's picture and description in an
// inner one-row table; a tap on the picture asks to open it full-screen.
#pragma once

#include "core/model/OrderRecords.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"

#include <functional>

namespace plat {
class ImageView;
class Label;
} // namespace plat

// The inner row: picture and description.
class GoodsDetailCell : public plat::TableViewCell {
    Q_OBJECT
public:
    explicit GoodsDetailCell(QWidget* parent = nullptr);

    plat::ImageView* imgView() const { return imgView_; }
    plat::Label* contentLabel() const { return contentLabel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    plat::ImageView* imgView_ = nullptr;
    plat::Label* contentLabel_ = nullptr;
};

class GoodsTableCell : public plat::TableViewCell,
                       private plat::TableViewDataSource,
                       private plat::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr double kInnerRowHeight = 99;

    explicit GoodsTableCell(QWidget* parent = nullptr);

    void setOrder(const Order& order);
    const Order& order() const { return order_; }
    // Told the picture's address when the picture is tapped.
    void setImageBlock(std::function<void(const QString& imageUrl)> block) { imageBlock_ = std::move(block); }

    // The picture's tap action.
    void imageClickIndex();

    plat::TableView* tbView() const { return tbView_; }
    plat::Label* titleLabel() const { return titleLabel_; }
    // The inner row, once the inner table shows it.
    GoodsDetailCell* detailCell() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int numberOfRowsInSection(plat::TableView* tableView, int section) override;
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;

    Order order_;
    std::function<void(const QString&)> imageBlock_;
    plat::TableView* tbView_ = nullptr;
    plat::Label* titleLabel_ = nullptr;
};
