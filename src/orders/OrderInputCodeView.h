// Tessaly worker client — the customer-code popup: asks for the code the customer received for the
// order and checks it with the server ("center/checkNoteMsg").
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace plat {
class Button;
class Label;
class TextField;
} // namespace plat

// Shown on the popup presenter. "下一步" is enabled from 4 characters on; the block hears only a code
// that the server accepted; every failure keeps the popup open with the typed code.
class OrderInputCodeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 100;
    static constexpr int kMinCodeLength = 4;

    explicit OrderInputCodeView(QWidget* parent = nullptr);

    void setOId(const QString& orderId) { oId_ = orderId; }
    QString oId() const { return oId_; }
    void setBlock(std::function<void(const QString& code)> block) { block_ = std::move(block); }

    // Sends the typed code for the order; the answer decides (toast, or the block).
    void validCode();

    plat::TextField* codeTextField() const { return codeTextField_; }
    plat::Button* nextButton() const { return nextButton_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateNextButton(const QString& text);

    QString oId_;
    std::function<void(const QString&)> block_;
    plat::Label* titleLabel_ = nullptr;
    plat::TextField* codeTextField_ = nullptr;
    plat::Button* nextButton_ = nullptr;
};
