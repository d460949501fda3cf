// Tessaly worker client — the yes-or-no popup of the order detail: the cancel confirmation and, with
// its pick-up texts, the pick-up confirmation.
#pragma once

#include <QWidget>
#include <functional>

namespace plat {
class Button;
class Label;
} // namespace plat

// Shown on the popup presenter; it never closes itself: the caller's block hides it.
class CancelOrderTipView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 150;

    explicit CancelOrderTipView(QWidget* parent = nullptr);

    // true switches to the pick-up texts; false changes no text.
    void setTakeDeliveryTip(bool takeDelivery);
    bool takeDeliveryTip() const { return takeDeliveryTip_; }
    // Told true for the confirm button (backButton), false for the other one.
    void setBlock(std::function<void(bool confirmed)> block) { block_ = std::move(block); }

    // The action of both buttons.
    void buttonAction(QObject* sender);

    plat::Button* backButton() const { return backButton_; }
    plat::Button* cancelButton() const { return cancelButton_; }
    plat::Label* titleLabel() const { return titleLabel_; }
    plat::Label* contentLabel() const { return contentLabel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool takeDeliveryTip_ = false;
    std::function<void(bool)> block_;
    plat::Button* backButton_ = nullptr;
    plat::Button* cancelButton_ = nullptr;
    plat::Label* titleLabel_ = nullptr;
    plat::Label* contentLabel_ = nullptr;
};
