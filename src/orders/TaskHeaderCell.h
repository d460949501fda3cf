// Tessaly worker client — the order header row: title, pay, number, type, the live countdown and the
// deadline.
#pragma once

#include "core/model/OrderRecords.h"
#include "platform/widgets/TableViewCell.h"

#include <QPointer>

namespace plat {
class Label;
class ImageView;
class Timer;
} // namespace plat

// First row of the order detail and of the proof-photo screen. The countdown ticks once a second from
// the first order it gets until invalidTimer() or the cell's end (the timer belongs to the cell).
class TaskHeaderCell : public plat::TableViewCell {
    Q_OBJECT
public:
    explicit TaskHeaderCell(QWidget* parent = nullptr);
    ~TaskHeaderCell() override;

    void setOrder(const Order& order);
    const Order& order() const { return order_; }

    // Writes the remaining time of the order into timeLabel.
    void refrehTimeLabel();
    // Stops the countdown; a later setOrder() starts a new one.
    void invalidTimer();
    bool isCounting() const;

    // Row height for an order: grows with the title's height beyond one line.
    static double cellHeightByOrder(const Order& order);
    // "<deadline>前完成任务": createTime plus the whole hours of validityPeriod; empty when createTime
    // cannot be read.
    static QString requireText(const Order& order);

    plat::Label* titleLabel() const { return titleLabel_; }
    plat::Label* timeLabel() const { return timeLabel_; }
    plat::Label* priceLabel() const { return priceLabel_; }
    plat::Label* numberLabel() const { return numberLabel_; }
    plat::Label* requireLabel() const { return requireLabel_; }
    plat::Label* typeLabel() const { return typeLabel_; }
    plat::ImageView* timeImageView() const { return timeImageView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRows();
    void fitTimeLabelFont();

    Order order_;
    QPointer<plat::Timer> timer_;
    plat::Label* titleLabel_ = nullptr;
    plat::Label* timeLabel_ = nullptr;
    plat::Label* priceLabel_ = nullptr;
    plat::Label* numberLabel_ = nullptr;
    plat::Label* requireLabel_ = nullptr;
    plat::Label* typeLabel_ = nullptr;
    plat::ImageView* timeImageView_ = nullptr;
    plat::Label* numberCaption_ = nullptr;
    plat::Label* typeCaption_ = nullptr;
};
