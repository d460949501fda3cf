// Tessaly worker client — the three rows of the real-name form: the hint, name and card number, and the
// photo holding the card.
#pragma once

#include "platform/widgets/TableViewCell.h"

namespace plat {
class Button;
class ImageView;
class Label;
class TextField;
} // namespace plat

// Row 0: what the verification asks for (fixed content).
class UserRealName1TableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    explicit UserRealName1TableViewCell(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    plat::Label* hintLabel_ = nullptr;
};

// Row 1: the legal name (tag 100) and the identity-card number.
class UserRealName2TableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kNameFieldTag = 100;

    explicit UserRealName2TableViewCell(QWidget* parent = nullptr);

    plat::TextField* nameField() const { return nameField_; }
    plat::TextField* cardField() const { return cardField_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    plat::Label* nameCaption_ = nullptr;
    plat::Label* cardCaption_ = nullptr;
    plat::TextField* nameField_ = nullptr;
    plat::TextField* cardField_ = nullptr;
};

// Row 2: the photo button (showing the photo) and the link to the sample.
class UserRealName4TableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    explicit UserRealName4TableViewCell(QWidget* parent = nullptr);

    plat::Button* cardBtn() const { return cardBtn_; }
    // What the photo button shows.
    plat::ImageView* cardImage() const { return cardImage_; }
    plat::Button* helpBtn() const { return helpBtn_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    plat::Label* caption_ = nullptr;
    plat::Button* cardBtn_ = nullptr;
    plat::ImageView* cardImage_ = nullptr;
    plat::Button* helpBtn_ = nullptr;
};
