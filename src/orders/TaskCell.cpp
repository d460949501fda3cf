// Tessaly worker client — one row of the order hall: title, type, destination, pay, picture and the
// remaining time, counted down once a second.
#include "orders/TaskCell.h"

#include "core/util/Money.h"
#include "core/util/QXHelper.h"
#include "core/util/ViewCategories.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"

#include <QUrl>

namespace {

// Layout in pixels: 10 around everything, an 80×80 picture at the left, and 90 kept at the right
// of the first line for the pay.
constexpr int kMargin = 10;
constexpr int kImageSide = 80;
constexpr int kPriceWidth = 90;
// The time label starts at 13 points and may shrink to 8 so that a long remaining-time text fits
// its width.
constexpr double kTimeFontSize = 13;
constexpr double kMinTimeFontSize = 8;

} // namespace

// Every label and the placeholder picture exist before layoutRow() runs, so the row has usable
// geometry before its first resize.
TaskCell::TaskCell(QWidget* parent) : plat::TableViewCell(QStringLiteral("TaskCell"), parent) {
    setSelectionStyle(SelectionStyle::None);
    QWidget* content = contentView();

    imgView_ = new plat::ImageView(content);
    imgView_->setObjectName("imgView");
    imgView_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFill);
    imgView_->setImageNamed("pic_none");

    auto makeLabel = [content](const char* name, double size, const QColor& color) {
        auto* label = new plat::Label(content);
        label->setObjectName(name);
        label->setFont(plat::systemFont(size));
        label->setTextColor(color);
        return label;
    };
    titleLabel_ = makeLabel("titleLabel", 15, QColor(51, 51, 51));
    addressLabel_ = makeLabel("addressLabel", 13, QColor(120, 120, 120));
    toAddressLabel_ = makeLabel("toAddressLabel", 13, QColor(120, 120, 120));
    timeLabel_ = makeLabel("timeLabel", kTimeFontSize, QColor(120, 120, 120));
    priceLabel_ = makeLabel("priceLabel", 17, plat::rgba(0.82, 0.15, 0.15));
    priceLabel_->setAlignment(Qt::AlignRight);
    layoutRow();
}

TaskCell::~TaskCell() = default;

void TaskCell::setOrder(const Order& order) {
    order_ = order;
    titleLabel_->setText(order.title);
    addressLabel_->setText(QStringLiteral("订单类型:%1").arg(QXHelper::textByOrderType(order.type)));
    toAddressLabel_->setText(QStringLiteral("目的地:%1").arg(order.countyName));
    // Starting the countdown and then refreshing at once shows the remaining time now rather than
    // after the first tick; the countdown calls refrehTimeLabel() on each tick.
    countdown_.start();
    refrehTimeLabel();
    priceLabel_->setText(money::yuanText(money::readAmount(order.wages)));
    LabelCategory::addAttributesText(priceLabel_, QStringLiteral("元"), plat::systemFont(10));
    // "pic_none" is passed as the fallback, the same picture the constructor shows, so a row
    // without a usable URL looks like an empty one.
    imgView_->setImageWithURL(QUrl(order.orderImgUrl), QStringLiteral("pic_none"));
}

void TaskCell::refrehTimeLabel() {
    timeLabel_->setText(QXHelper::calculateTimeRemainFormatStringByOrder(order_));
    // The remaining-time text changes length as it counts down, so the font is fitted again after
    // every write.
    fitTimeLabelFont();
}

void TaskCell::invalidTimer() {
    countdown_.stop();
}

bool TaskCell::isCounting() const {
    return countdown_.isRunning();
}

void TaskCell::fitTimeLabelFont() {
    orders::shrinkFontToFit(timeLabel_, kTimeFontSize, kMinTimeFontSize);
}

void TaskCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    layoutRow();
}

void TaskCell::layoutRow() {
    // Before the row has been sized the content width is 0; 375 is used instead so the
    // constructor's layout is not collapsed.
    const int w = contentView()->width() > 0 ? contentView()->width() : 375;
    imgView_->setGeometry(kMargin, kMargin, kImageSide, kImageSide);
    // With a width of 375: textX = 2·10 + 80 = 100 and textW = 375 − 100 − 10 = 265. The title
    // then gets 265 − 90 = 175, and the price starts at 375 − 10 − 90 = 275, so it ends at 365,
    // flush with the text column.
    const int textX = kMargin * 2 + kImageSide;
    const int textW = std::max(0, w - textX - kMargin);
    titleLabel_->setGeometry(textX, 10, std::max(0, textW - kPriceWidth), 20);
    priceLabel_->setGeometry(w - kMargin - kPriceWidth, 10, kPriceWidth, 20);
    // The three lower lines sit at 33, 53 and 73 and are 18 high each, so the last one ends at 91,
    // inside the 100-point row.
    addressLabel_->setGeometry(textX, 33, textW, 18);
    toAddressLabel_->setGeometry(textX, 53, textW, 18);
    timeLabel_->setGeometry(textX, 73, textW, 18);
    fitTimeLabelFont();
}
