// Tessaly worker client — one row of the worker's own orders.
#include "orders/MyTaskFilterTableViewCell.h"

#include "core/util/Money.h"
#include "core/util/QXHelper.h"
#include "orders/TaskHeaderCell.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"

#include <QUrl>

namespace {

// Layout of the 130-high row: a 90-square picture at the left, and a text column to its right with
// the state and the pay right-aligned in fixed widths.
constexpr int kMargin = 12;
constexpr int kImageSide = 90;
constexpr int kStatusWidth = 70;
constexpr int kLineHeight = 20;
constexpr int kCostWidth = 90;
// Orders awaiting pick-up come as state 0 or 7.
constexpr quint64 kStateAwaitingPickUp = 0;
// stateText reads 7 as 0, so both pick-up states show the same text.
constexpr quint64 kStateAwaitingPickUpToo = 7;

// Creates a label in the row's content view, with its object name, font size and colour.
plat::Label* makeLabel(QWidget* parent, const char* name, double size, const QColor& color) {
    auto* label = new plat::Label(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(plat::systemFont(size));
    label->setTextColor(color);
    return label;
}

} // namespace

MyTaskFilterTableViewCell::MyTaskFilterTableViewCell(QWidget* parent)
    : plat::TableViewCell(QStringLiteral("MyTaskFilterTableViewCell"), parent) {
    // Rows show no highlight when tapped; the screen still receives the selection.
    setSelectionStyle(SelectionStyle::None);
    QWidget* content = contentView();
    taskImage_ = new plat::ImageView(content);
    taskImage_->setObjectName(QStringLiteral("taskImage"));
    taskImage_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFill);
    taskImage_->setImageNamed(QStringLiteral("pic_none"));
    const QColor grey(120, 120, 120);
    taskService_ = makeLabel(content, "taskService", 15, QColor(51, 51, 51));
    taskStatus_ = makeLabel(content, "taskStatus", 14, plat::rgba(0.82, 0.15, 0.15));
    taskStatus_->setAlignment(Qt::AlignRight);
    taskID_ = makeLabel(content, "taskID", 13, grey);
    taskTypeLabel_ = makeLabel(content, "taskTypeLabel", 13, grey);
    taskTime_ = makeLabel(content, "taskTime", 13, grey);
    taskCost_ = makeLabel(content, "taskCost", 17, plat::rgba(0.82, 0.15, 0.15));
    taskCost_->setAlignment(Qt::AlignRight);
    // Runs once at construction, when the content view may still have no width; layoutRow then
    // falls back to 375.
    layoutRow();
}

QString MyTaskFilterTableViewCell::stateText(quint64 state) {
    return QXHelper::textByOrderState(state == kStateAwaitingPickUpToo ? kStateAwaitingPickUp : state);
}

void MyTaskFilterTableViewCell::setOrder(const Order& order) {
    order_ = order;
    // "pic_none" is passed along with the order's image URL.
    taskImage_->setImageWithURL(QUrl(order.orderImgUrl), QStringLiteral("pic_none"));
    taskService_->setText(order.title);
    taskStatus_->setText(stateText(order.state));
    taskID_->setText(order.orderNo);
    taskTypeLabel_->setText(QXHelper::textByOrderType(order.type));
    // An unreadable creation time leaves the deadline empty.
    taskTime_->setText(TaskHeaderCell::requireText(order));
    // The wages string is read as an amount and shown in fixed-point form.
    taskCost_->setText(money::fixed(money::readAmount(order.wages)));
}

void MyTaskFilterTableViewCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    layoutRow();
}

void MyTaskFilterTableViewCell::layoutRow() {
    // A row without a width yet is laid out as 375 wide, and laid out again by resizeEvent.
    const int w = contentView()->width() > 0 ? contentView()->width() : 375;
    // Centres the picture vertically: (130 - 90) / 2 = 20.
    const int top = (int(cellHeight()) - kImageSide) / 2;
    taskImage_->setGeometry(kMargin, top, kImageSide, kImageSide);
    const int x = kMargin * 2 + kImageSide;
    // Worked example with w = 375: x = 12 * 2 + 90 = 114, and textW = 375 - 114 - 12 = 249. The
    // title is 249 - 70 = 179 wide, and the state sits at 375 - 12 - 70 = 293.
    const int textW = std::max(0, w - x - kMargin);
    taskService_->setGeometry(x, top, std::max(0, textW - kStatusWidth), kLineHeight);
    taskStatus_->setGeometry(w - kMargin - kStatusWidth, top, kStatusWidth, kLineHeight);
    taskID_->setGeometry(x, top + 24, textW, kLineHeight - 2);
    // The type label leaves the last 90 of the column to the pay. With w = 375 it is 159 wide, and
    // the pay starts at 273.
    taskTypeLabel_->setGeometry(x, top + 46, std::max(0, textW - kCostWidth), kLineHeight - 2);
    taskCost_->setGeometry(w - kMargin - kCostWidth, top + 44, kCostWidth, kLineHeight + 2);
    // The deadline line sits at top + 70 and is 18 high, so with top = 20 it ends at 108, inside
    // the picture's bottom edge at 110.
    taskTime_->setGeometry(x, top + 70, textW, kLineHeight - 2);
}
