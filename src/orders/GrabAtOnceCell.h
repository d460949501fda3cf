// Tessaly worker client — the home page's offered order: title, pay, destination, the remaining time
// counted down once a second on four figure buttons, and the grab button.
#pragma once

#include "core/model/OrderRecords.h"
#include "orders/Countdown.h"
#include "platform/widgets/TableViewCell.h"

#include <QPointer>
#include <functional>

namespace plat {
class Button;
class Label;
class Timer;
} // namespace plat

class GrabAtOnceCell : public plat::TableViewCell {
    Q_OBJECT
public:
    // Widths of a shown figure button and of its unit caption; hidden parts take no room.
    static constexpr int kFigureWidth = 22;
    static constexpr int kCaptionWidth = 12;

    explicit GrabAtOnceCell(QWidget* parent = nullptr);
    ~GrabAtOnceCell() override;

    // Shows the order and keeps its countdown running (an order without an id is only stored).
    void setOrder(const Order& order);
    const Order& order() const { return order_; }
    // Called by the grab button with the order shown.
    void setTapAction(std::function<void(const Order&)> block) { tapAction_ = std::move(block); }

    // Writes the remaining time into the four figure buttons.
    void refrehButton();
    // Stops the countdown; the next setOrder() (or showing the cell again) starts it again.
    void invalidTimer();
    bool isCounting() const;

    plat::Label* titleLabel() const { return titleLabel_; }
    plat::Label* priceLabel() const { return priceLabel_; }
    plat::Label* addressLabel() const { return addressLabel_; }
    plat::Button* grabButton() const { return grabButton_; }
    plat::Button* dayButton() const { return dayButton_; }
    plat::Button* hourButton() const { return hourButton_; }
    plat::Button* minButton() const { return minButton_; }
    plat::Button* secondButton() const { return secondButton_; }
    plat::Label* dayLabel() const { return dayLabel_; }
    plat::Label* hourLabel() const { return hourLabel_; }
    int dayBtnWidthConstraint() const { return dayBtnWidth_; }
    int dayLblWidthConstraint() const { return dayLblWidth_; }
    int hourWidthConstraint() const { return hourWidth_; }
    int hourLableWidthConstraint() const { return hourLblWidth_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void grabAtOnceButtonTapAction();
    void layoutRow();

    Order order_;
    std::function<void(const Order&)> tapAction_;
    orders::CellCountdown countdown_{this, [this] { refrehButton(); }};
    int dayBtnWidth_ = kFigureWidth;
    int dayLblWidth_ = kCaptionWidth;
    int hourWidth_ = kFigureWidth;
    int hourLblWidth_ = kCaptionWidth;

    plat::Label* titleLabel_ = nullptr;
    plat::Label* priceLabel_ = nullptr;
    plat::Label* addressLabel_ = nullptr;
    plat::Label* timeCaption_ = nullptr;
    plat::Button* grabButton_ = nullptr;
    plat::Button* dayButton_ = nullptr;
    plat::Button* hourButton_ = nullptr;
    plat::Button* minButton_ = nullptr;
    plat::Button* secondButton_ = nullptr;
    plat::Label* dayLabel_ = nullptr;
    plat::Label* hourLabel_ = nullptr;
    plat::Label* minLabel_ = nullptr;
    plat::Label* secondLabel_ = nullptr;
};
