// Tessaly worker client — one row of the single message list: type, title, time and a check mark.
#pragma once

#include "platform/widgets/TableViewCell.h"

namespace plat {
class Button;
class Label;
} // namespace plat

class MyMessageTableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    explicit MyMessageTableViewCell(QWidget* parent = nullptr);

    plat::Label* messageName() const { return messageName_; }
    plat::Label* messageContent() const { return messageContent_; }
    plat::Label* messageTime() const { return messageTime_; }
    plat::Button* checkBtn() const { return checkBtn_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    plat::Label* messageName_ = nullptr;
    plat::Label* messageContent_ = nullptr;
    plat::Label* messageTime_ = nullptr;
    plat::Button* checkBtn_ = nullptr;
};
