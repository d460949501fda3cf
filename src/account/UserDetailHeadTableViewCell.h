// Tessaly worker client — the avatar row of the personal information.
#pragma once

#include "platform/widgets/TableViewCell.h"

namespace plat {
class ImageView;
class Label;
} // namespace plat

class UserDetailHeadTableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    explicit UserDetailHeadTableViewCell(QWidget* parent = nullptr);

    plat::Label* userName() const { return userName_; }
    // Circular.
    plat::ImageView* headImage() const { return headImage_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    plat::Label* userName_ = nullptr;
    plat::ImageView* headImage_ = nullptr;
};
