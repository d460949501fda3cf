// Tessaly worker client — the order card at the bottom of the order map: picture, title, pay, remaining
// time and the distance from the worker.
#include "orders/OrderView.h"

#include "core/util/Money.h"
#include "core/util/QXHelper.h"
#include "core/util/ViewCategories.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {

constexpr int kMargin = 8;
constexpr int kImageSide = 56;
constexpr int kPriceWidth = 90;
// Passed to shrinkFontToFit as the time label's starting size and its lowest size.
constexpr double kTimeFontSize = 13;
constexpr double kMinTimeFontSize = 8;

// Lets QXHelper build the card by the name "OrderView". The factory ignores its QObject argument.
const bool kRegistered = [] {
    QXHelper::registerView(QStringLiteral("OrderView"), [](QObject*) { return new OrderView; });
    return true;
}();

} // namespace

OrderView::OrderView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OrderView"));
    imgView_ = new plat::ImageView(this);
    imgView_->setObjectName("imgView");
    imgView_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFill);
    imgView_->setImageNamed("pic_none");
    auto makeLabel = [this](const char* name, double size, const QColor& color) {
        auto* label = new plat::Label(this);
        label->setObjectName(name);
        label->setFont(plat::systemFont(size));
        label->setTextColor(color);
        return label;
    };
    titleLabel_ = makeLabel("titleLabel", 15, QColor(51, 51, 51));
    priceLabel_ = makeLabel("priceLabel", 17, plat::rgba(0.82, 0.15, 0.15));
    priceLabel_->setAlignment(Qt::AlignRight);
    timeLabel_ = makeLabel("timeLabel", kTimeFontSize, QColor(120, 120, 120));
    addressLabel_ = makeLabel("addressLabel", 13, QColor(120, 120, 120));
    // Runs before the widget has a real size, so layoutCard falls back to a width of 375.
    layoutCard();
}

OrderView::~OrderView() = default;

void OrderView::setOrder(const Order& order) {
    order_ = order;
    titleLabel_->setText(order.title);
    // The countdown restarts for each new order. The label is refreshed at once so it never shows
    // the previous order's remaining time until the first tick.
    countdown_.start();
    refrehTimeLabel();
    // The wage text goes through money::readAmount and yuanText, then "元" is appended in a smaller
    // grey font.
    priceLabel_->setText(money::yuanText(money::readAmount(order.wages)));
    LabelCategory::addAttributesText(priceLabel_, QStringLiteral("元"), plat::rgba(0.68, 0.67, 0.68),
                                     plat::systemFont(10));
    imgView_->setImageWithURL(QUrl(order.orderImgUrl), QStringLiteral("pic_none"));
}

void OrderView::setCLocation(const std::optional<QGeoCoordinate>& location) {
    // An invalid coordinate is treated like no position, so the card shows the locating text
    // instead of a distance to a meaningless point.
    cLocation_ = location && location->isValid() ? location : std::nullopt;
    // Uses the stored order_. setOrder does not refresh this label, so after changing the order,
    // call setCLocation again or the distance stays the old order's.
    addressLabel_->setText(distanceText(order_, cLocation_));
}

QString OrderView::distanceText(const Order& order, const std::optional<QGeoCoordinate>& location) {
    // Without the worker's position there is no distance to show; a made-up 0.00km would mislead.
    if (!location)
        return QStringLiteral("距离你位置: 定位中");
    // QGeoCoordinate::distanceTo gives metres. For example, 1234.5 m becomes "1.23km" followed by
    // the order's county name.
    const double metres = QGeoCoordinate(order.addressLat, order.addressLng).distanceTo(*location);
    return QStringLiteral("距离你位置: %1km%2")
        .arg(QString::number(metres / 1000.0, 'f', 2), order.countyName);
}

void OrderView::refrehTimeLabel() {
    timeLabel_->setText(QXHelper::calculateDayTimeRemainFormatStringByOrder(order_));
    orders::shrinkFontToFit(timeLabel_, kTimeFontSize, kMinTimeFontSize);
}

// Runs on every countdown tick, through the lambda given to countdown_.
void OrderView::timeCount() {
    refrehTimeLabel();
}

// Stops the ticks. The next setOrder starts them again.
void OrderView::invalidTimer() {
    countdown_.stop();
}

void OrderView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Light grey while pressed, white otherwise, with a 1-pixel separator line along the top edge.
    p.fillRect(rect(), pressed_ ? QColor(240, 240, 240) : Qt::white);
    p.fillRect(QRect(0, 0, width(), 1), QColor(221, 221, 221));
}

void OrderView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCard();
}

void OrderView::layoutCard() {
    const int w = width() > 0 ? width() : 375;
    imgView_->setGeometry(kMargin, kMargin, kImageSide, kImageSide);
    const int textX = kMargin * 2 + kImageSide;
    const int textW = std::max(0, w - textX - kMargin);
    // The title stops where the price column starts. With w = 375: textX = 72 and textW = 295, so
    // the title is 205 wide and ends at 277, where the 90-wide price begins.
    titleLabel_->setGeometry(textX, 6, std::max(0, textW - kPriceWidth), 20);
    priceLabel_->setGeometry(w - kMargin - kPriceWidth, 6, kPriceWidth, 20);
    timeLabel_->setGeometry(textX, 28, textW, 18);
    addressLabel_->setGeometry(textX, 48, textW, 18);
    // A new width can change how much of the time text fits, so its font is fitted again.
    orders::shrinkFontToFit(timeLabel_, kTimeFontSize, kMinTimeFontSize);
}

void OrderView::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    update();
    // Accepting the press keeps it from reaching the parent and makes this card receive the
    // matching release.
    event->accept();
}

void OrderView::mouseReleaseEvent(QMouseEvent* event) {
    // It counts as a tap only if the release lands inside the card, so pressing, dragging out and
    // letting go emits nothing.
    const bool tap = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    update();
    event->accept();
    if (tap)
        Q_EMIT tapped();
}
