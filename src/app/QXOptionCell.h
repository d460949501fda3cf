// Tessaly worker client — one row of the single-choice popup: the option's text and its choice mark.
#pragma once

#include "platform/widgets/TableViewCell.h"

#include <functional>

namespace plat {
class Button;
class Label;
} // namespace plat

class QXOptionCell : public plat::TableViewCell {
    Q_OBJECT
public:
    explicit QXOptionCell(QWidget* parent = nullptr);

    plat::Label* label() const { return label_; }
    // Shown selected for the chosen row.
    plat::Button* button() const { return button_; }

    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    // Told the row's index when the row or its mark is tapped.
    void setBlock(std::function<void(int)> block) { block_ = std::move(block); }

    void buttonAction();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    plat::Label* label_ = nullptr;
    plat::Button* button_ = nullptr;
    int index_ = 0;
    std::function<void(int)> block_;
};
