// Tessaly worker client — one row of the order hall: title, type, destination, pay, picture and the
// remaining time, counted down once a second.
#pragma once

#include "core/model/OrderRecords.h"
#include "orders/Countdown.h"
#include "platform/widgets/TableViewCell.h"

#include <QPointer>

namespace plat {
class ImageView;
class Label;
class Timer;
} // namespace plat

class TaskCell : public plat::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 100;

    explicit TaskCell(QWidget* parent = nullptr);
    ~TaskCell() override;

    void setOrder(const Order& order);
    const Order& order() const { return order_; }

    // Writes the order's remaining time into timeLabel.
    void refrehTimeLabel();
    // Stops the countdown; a later setOrder() starts it again.
    void invalidTimer();
    bool isCounting() const;

    plat::ImageView* imgView() const { return imgView_; }
    plat::Label* titleLabel() const { return titleLabel_; }
    plat::Label* addressLabel() const { return addressLabel_; }
    plat::Label* toAddressLabel() const { return toAddressLabel_; }
    plat::Label* priceLabel() const { return priceLabel_; }
    plat::Label* timeLabel() const { return timeLabel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRow();
    void fitTimeLabelFont();

    Order order_;
    orders::CellCountdown countdown_{this, [this] { refrehTimeLabel(); }};
    plat::ImageView* imgView_ = nullptr;
    plat::Label* titleLabel_ = nullptr;
    plat::Label* addressLabel_ = nullptr;
    plat::Label* toAddressLabel_ = nullptr;
    plat::Label* priceLabel_ = nullptr;
    plat::Label* timeLabel_ = nullptr;
};
