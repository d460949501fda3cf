// Tessaly worker client — one row of the single-choice popup: the option's text and its choice mark.
#include "app/QXOptionCell.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace {
constexpr int kMargin = 15;
constexpr int kMarkSize = 24;
// The colour of the filled mark while the button is selected.
const QColor kChosenRed = plat::rgba(0.81, 0, 0);
} // namespace

QXOptionCell::QXOptionCell(QWidget* parent) : plat::TableViewCell(QStringLiteral("QXOptionCell"), parent) {
    setSelectionStyle(SelectionStyle::None);
    label_ = new plat::Label(contentView());
    label_->setObjectName(QStringLiteral("label"));
    label_->setFont(plat::systemFont(15));
    label_->setTextColor(QColor(0x33, 0x33, 0x33));
    button_ = new plat::Button(contentView());
    button_->setObjectName(QStringLiteral("button"));
    // An empty ring, filled red when chosen.
    button_->setTitle(QStringLiteral("○"));
    button_->setTitle(QStringLiteral("●"), plat::Button::Selected);
    // A grey ring normally and a red dot when selected. Whatever configures the cell sets the
    // selected state.
    button_->setTitleColor(QColor(0x99, 0x99, 0x99));
    button_->setTitleColor(kChosenRed, plat::Button::Selected);
    button_->setTitleFont(plat::systemFont(18));
    connect(button_, &plat::Button::clicked, this, &QXOptionCell::buttonAction);
}

void QXOptionCell::buttonAction() {
    // The block gets the index given through setIndex, 0 if it was never set.
    if (block_)
        block_(index_);
}

void QXOptionCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    const int h = contentView()->height();
    // The label spans from the left margin to one margin short of the mark. For example, width 375
    // gives a 306 px label; the mark sits at x 336, centred vertically (y 10 in a 44 px row).
    label_->setGeometry(kMargin, 0, std::max(0, w - 3 * kMargin - kMarkSize), h);
    button_->setGeometry(w - kMargin - kMarkSize, (h - kMarkSize) / 2, kMarkSize, kMarkSize);
}
