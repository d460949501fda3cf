// Tessaly worker client — one row of the message centre: type, title, date and a delete button.
#pragma once

#include "platform/widgets/TableViewCell.h"

#include <functional>

namespace plat {
class Button;
class Label;
} // namespace plat

class MyMessageAndRemindTableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 80;

    explicit MyMessageAndRemindTableViewCell(QWidget* parent = nullptr);

    plat::Label* titleLabel() const { return titleLabel_; }
    plat::Label* detailLabel() const { return detailLabel_; }
    plat::Label* timeLabel() const { return timeLabel_; }
    plat::Button* deleteBtn() const { return deleteBtn_; }

    // Called by the delete button.
    std::function<void()> deleteBlock;
    void deleteBtnClick();

    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    plat::Label* titleLabel_ = nullptr;
    plat::Label* detailLabel_ = nullptr;
    plat::Label* timeLabel_ = nullptr;
    plat::Button* deleteBtn_ = nullptr;
};
