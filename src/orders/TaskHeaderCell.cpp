// Tessaly worker client — the order header row: title, pay, number, type, the live countdown and the
// deadline.
#include "orders/TaskHeaderCell.h"

#include "core/model/RecordMapper.h"
#include "core/util/Money.h"
#include "core/util/QXHelper.h"
#include "core/util/ViewCategories.h"
#include "orders/Countdown.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"

#include <QDateTime>
#include <algorithm>
#include <limits>

namespace {
// The title wraps within this width; one line of it is 21 points high.
constexpr double kTitleWidth = 173;
// The title's font size; cellHeightByOrder and layoutRows both measure the title with it at
// kTitleWidth, so the row height they compute matches the title's drawn height.
constexpr double kTitleFontSize = 17;
constexpr double kOneLineTitleHeight = 21;
// Row height for a one-line title. cellHeightByOrder adds only the title's height beyond one line,
// so a title measuring 42 gives 42 - 21 + 135 = 156.
constexpr double kBaseHeight = 112 + 23;
constexpr int kMargin = 15;
constexpr int kRowHeight = 20;
constexpr int kRowGap = 4;
constexpr double kTimeFontSize = 13;
constexpr double kTimeMinFontSize = 8;
// Clamp bound for the validity hours: 1e9 * 3600 seconds is far inside qint64.
constexpr qint64 kMaxHours = 1000000000; // over 100,000 years
const QString kDatePattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QColor kRed(209, 38, 43);
const QColor kGrey(120, 120, 120);

// Creates a label owned by parent, with its object name, font and text colour set in one place.
plat::Label* makeLabel(QWidget* parent, const char* name, double fontSize, const QColor& color) {
    auto* label = new plat::Label(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(plat::systemFont(fontSize));
    label->setTextColor(color);
    return label;
}
} // namespace

// The labels and the icon are built once here and placed by layoutRows; setOrder only fills them.
TaskHeaderCell::TaskHeaderCell(QWidget* parent)
    : plat::TableViewCell(CellCategory::cellIdentify<TaskHeaderCell>(), parent) {
    setSelectionStyle(SelectionStyle::None);
    QWidget* content = contentView();
    titleLabel_ = makeLabel(content, "titleLabel", kTitleFontSize, Qt::black);
    titleLabel_->setNumberOfLines(0);
    priceLabel_ = makeLabel(content, "priceLabel", 18, kRed);
    priceLabel_->setAlignment(Qt::AlignRight);
    timeImageView_ = new plat::ImageView(content);
    timeImageView_->setObjectName(QStringLiteral("timeImageView"));
    timeImageView_->setImageNamed(QStringLiteral("task_time"));
    timeImageView_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
    timeLabel_ = makeLabel(content, "timeLabel", kTimeFontSize, kRed);
    numberCaption_ = makeLabel(content, "numberCaption", 13, kGrey);
    numberCaption_->setText(QStringLiteral("订单编号:"));
    numberLabel_ = makeLabel(content, "numberLabel", 13, kGrey);
    typeCaption_ = makeLabel(content, "typeCaption", 13, kGrey);
    typeCaption_->setText(QStringLiteral("订单类型:"));
    typeLabel_ = makeLabel(content, "typeLabel", 13, kGrey);
    requireLabel_ = makeLabel(content, "requireLabel", 13, kGrey);
}

TaskHeaderCell::~TaskHeaderCell() = default;

// The order is kept in order_ because every timer tick reads it again. The timer is made only
// while timer_ is null, so calling setOrder again on a reused cell keeps one ticking timer.
void TaskHeaderCell::setOrder(const Order& order) {
    order_ = order;
    titleLabel_->setText(order.title);
    if (!timer_) {
        // Main-loop timer owned by the cell: it keeps ticking while a list scrolls and ends with the cell.
        timer_ = plat::Timer::scheduled(this, 1.0, true, [this](plat::Timer*) { refrehTimeLabel(); });
    }
    // Fills the countdown at once rather than a second later.
    refrehTimeLabel();

    // The wage amount is formatted as yuan. Then the unit character in that text gets a 10-point
    // font beside the 18-point amount.
    plat::AttributedString price(money::yuanText(money::readAmount(order.wages)));
    priceLabel_->setAttributedText(price);
    LabelCategory::addAttributesText(priceLabel_, QStringLiteral("元"), plat::systemFont(10));

    numberLabel_->setText(order.orderNo);
    typeLabel_->setText(QXHelper::textByOrderType(order.type));
    requireLabel_->setText(requireText(order));
    // The title may have changed height, which moves every row below it.
    layoutRows();
}

// Called on each tick. The text is recomputed from order_ each time, and the font is fitted again
// because the text's length can change.
void TaskHeaderCell::refrehTimeLabel() {
    timeLabel_->setText(QXHelper::calculateDayTimeRemainFormatStringByOrder(order_));
    fitTimeLabelFont();
}

// Clearing timer_ makes isCounting() false and lets the next setOrder() schedule a fresh timer.
void TaskHeaderCell::invalidTimer() {
    if (timer_)
        timer_->invalidate();
    timer_.clear();
}

// The QPointer reads null once the timer object is gone, so both checks are needed.
bool TaskHeaderCell::isCounting() const {
    return timer_ && timer_->isValid();
}

// Measured exactly as in layoutRows (same font, same width, unbounded height), so the row fits the
// laid-out title.
double TaskHeaderCell::cellHeightByOrder(const Order& order) {
    const double h =
        StringCategory::getHeightWithFont(order.title, plat::systemFont(kTitleFontSize),
                                          QSizeF(kTitleWidth, std::numeric_limits<double>::max()));
    return std::max(h - kOneLineTitleHeight, 0.0) + kBaseHeight;
}

QString TaskHeaderCell::requireText(const Order& order) {
    // createTime must match the pattern exactly; anything else gives an invalid date and an empty
    // text.
    const QDateTime created = QDateTime::fromString(order.createTime, kDatePattern);
    if (!created.isValid())
        return QString();
    // Bounded so that the seconds below cannot overflow; a date outside the four-digit years is no
    // deadline (empty text).
    const qint64 wholeHours =
        std::clamp<qint64>(model::leadingInteger(order.validityPeriod), -kMaxHours, kMaxHours);
    // For example, a validityPeriod leading with 48 puts the deadline 172800 seconds after
    // createTime.
    const QDateTime deadline = created.addSecs(wholeHours * 3600);
    // The pattern writes four-digit years, so a deadline outside years 1 to 9999 gives no text.
    if (!deadline.isValid() || deadline.date().year() < 1 || deadline.date().year() > 9999)
        return QString();
    return QStringLiteral("%1前完成任务").arg(deadline.toString(kDatePattern));
}

// Every width below depends on the cell's width, so each resize lays the rows out again.
void TaskHeaderCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    layoutRows();
}

void TaskHeaderCell::layoutRows() {
    // Before the first layout the content view may still be 0 wide, so the cell's own width is
    // used instead.
    const int width = contentView()->width() > 0 ? contentView()->width() : this->width();
    // At least one line high, even for an empty title.
    const double titleHeight =
        std::max(kOneLineTitleHeight,
                 StringCategory::getHeightWithFont(order_.title, plat::systemFont(kTitleFontSize),
                                                   QSizeF(kTitleWidth, std::numeric_limits<double>::max())));
    titleLabel_->setGeometry(kMargin, 10, int(kTitleWidth), int(titleHeight));
    // The price column starts right of the title column: 15 + 173 + 5 = 193. In a 375-wide cell it
    // is 375 - 193 - 15 = 167 wide, and 0 when the cell is narrower.
    const int priceX = kMargin + int(kTitleWidth) + 5;
    priceLabel_->setGeometry(priceX, 10, std::max(0, width - priceX - kMargin), int(kOneLineTitleHeight));

    // Each row is 20 high with a 4 gap; the 14-point icon sits 3 lower to centre it in its row.
    // With a one-line title, rows start at 39, 63, 87 and 111, so the last ends at 131, inside the
    // 135 base height.
    int y = 10 + int(titleHeight) + 8;
    timeImageView_->setGeometry(kMargin, y + 3, 14, 14);
    timeLabel_->setGeometry(kMargin + 18, y, std::max(0, width - kMargin * 2 - 18), kRowHeight);
    y += kRowHeight + kRowGap;
    numberCaption_->setGeometry(kMargin, y, 70, kRowHeight);
    numberLabel_->setGeometry(kMargin + 70, y, std::max(0, width - kMargin * 2 - 70), kRowHeight);
    y += kRowHeight + kRowGap;
    typeCaption_->setGeometry(kMargin, y, 70, kRowHeight);
    typeLabel_->setGeometry(kMargin + 70, y, std::max(0, width - kMargin * 2 - 70), kRowHeight);
    y += kRowHeight + kRowGap;
    requireLabel_->setGeometry(kMargin, y, std::max(0, width - kMargin * 2), kRowHeight);
    // The countdown's width just changed, so its font is fitted again.
    fitTimeLabelFont();
}

void TaskHeaderCell::fitTimeLabelFont() {
    // The countdown shrinks its type rather than being cut off on narrow screens.
    orders::shrinkFontToFit(timeLabel_, kTimeFontSize, kTimeMinFontSize);
}
