// Tessaly worker client — the home page's offered order with its live countdown.
#include "orders/GrabAtOnceCell.h"

#include "core/util/MainButton.h"
#include "core/util/Money.h"
#include "core/util/QXHelper.h"
#include "core/util/ViewCategories.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QResizeEvent>
#include <cmath>

namespace {

constexpr int kMargin = 15;
constexpr int kFigureHeight = 22;
constexpr int kCaptionGap = 3;
constexpr int kGrabWidth = 90;
constexpr int kGrabHeight = 36;
constexpr int kSecondsPerDay = 86400;
constexpr int kSecondsPerHour = 3600;

// Pads to at least two digits: 5 gives "05", while 123 stays "123".
QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

GrabAtOnceCell::GrabAtOnceCell(QWidget* parent)
    : plat::TableViewCell(QStringLiteral("GrabAtOnceCell"), parent) {
    setSelectionStyle(SelectionStyle::None);
    // All parts are children of the content view, and layoutRow at the end places them once with
    // fallback sizes before any real resize.
    QWidget* content = contentView();

    auto makeLabel = [content](const char* name, double size, const QColor& color) {
        auto* label = new plat::Label(content);
        label->setObjectName(name);
        label->setFont(plat::systemFont(size));
        label->setTextColor(color);
        return label;
    };
    titleLabel_ = makeLabel("titleLabel", 16, plat::rgba(0.2, 0.2, 0.2));
    priceLabel_ = makeLabel("priceLabel", 18, plat::rgba(0.83, 0.04, 0.13));
    priceLabel_->setAlignment(Qt::AlignRight);
    addressLabel_ = makeLabel("addressLabel", 13, plat::rgba(0.47, 0.47, 0.47));
    timeCaption_ = makeLabel("timeCaption", 13, plat::rgba(0.47, 0.47, 0.47));
    timeCaption_->setText(QStringLiteral("剩余时间:"));

    auto makeFigure = [content](const char* name) {
        auto* button = new plat::Button(content);
        button->setObjectName(name);
        // The figure buttons are always disabled and only show digits, so the disabled title
        // colour is set to white as well.
        button->setEnabled(false);
        button->setBackgroundColor(plat::rgba(0.2, 0.2, 0.2));
        button->setTitleColor(Qt::white);
        button->setTitleColor(Qt::white, plat::Button::Disabled);
        button->setTitleFont(plat::systemFont(12));
        button->setCornerRadius(3);
        return button;
    };
    auto makeCaption = [&makeLabel](const char* name, const QString& text) {
        plat::Label* label = makeLabel(name, 12, plat::rgba(0.47, 0.47, 0.47));
        label->setAlignment(Qt::AlignCenter);
        label->setText(text);
        return label;
    };
    dayButton_ = makeFigure("dayButton");
    dayLabel_ = makeCaption("dayLabel", QStringLiteral("天"));
    hourButton_ = makeFigure("hourButton");
    hourLabel_ = makeCaption("hourLabel", QStringLiteral("时"));
    minButton_ = makeFigure("minButton");
    minLabel_ = makeCaption("minLabel", QStringLiteral("分"));
    secondButton_ = makeFigure("secondButton");
    secondLabel_ = makeCaption("secondLabel", QStringLiteral("秒"));

    // The grab button is the only interactive part; its click reaches the private
    // grabAtOnceButtonTapAction.
    grabButton_ = new plat::Button(QStringLiteral("立即抢单"), content);
    grabButton_->setObjectName("grabButton");
    mainbutton::style(grabButton_, 15);
    grabButton_->setCornerRadius(4);
    connect(grabButton_, &QAbstractButton::clicked, this, [this] { grabAtOnceButtonTapAction(); });
    layoutRow();
}

GrabAtOnceCell::~GrabAtOnceCell() = default;

void GrabAtOnceCell::setOrder(const Order& order) {
    order_ = order;
    // An order whose id is a null string is stored but leaves the labels and the countdown as they
    // were; an empty but non-null id is shown.
    if (order.idStr.isNull())
        return;
    titleLabel_->setText(order.title);
    priceLabel_->setText(money::yuanText(money::readAmount(order.wages)));
    // The small "元" unit is appended after the amount text in a 10-point font.
    LabelCategory::addAttributesText(priceLabel_, QStringLiteral("元"), plat::systemFont(10));
    addressLabel_->setText(QStringLiteral("目的地:%1").arg(order.countyName));
    // The countdown is started and the figures filled at once, so they show before the first
    // one-second tick.
    countdown_.start();
    refrehButton();
}

bool GrabAtOnceCell::isCounting() const {
    return countdown_.isRunning();
}

void GrabAtOnceCell::invalidTimer() {
    countdown_.stop();
}

void GrabAtOnceCell::refrehButton() {
    // Worked split: s = 90061 gives d = 1, h = 3661 / 3600 = 1, m = 61 / 60 = 1, c = 1, shown as
    // 01天01时01分01秒.
    const qint64 s = QXHelper::wholeSecondsRemainByOrder(order_);
    const qint64 d = s / kSecondsPerDay;
    const qint64 h = (s % kSecondsPerDay) / kSecondsPerHour;
    const qint64 m = (s % kSecondsPerHour) / 60;
    const qint64 c = s % 60;

    // A day or more shows the day part; an hour or more shows the hour part, so showDay implies
    // showHour.
    const bool showDay = s >= kSecondsPerDay;
    const bool showHour = s >= kSecondsPerHour;
    // Zero widths make layoutRow give no room to the hidden day and hour parts, so the minutes
    // move left.
    dayBtnWidth_ = showDay ? kFigureWidth : 0;
    dayLblWidth_ = showDay ? kCaptionWidth : 0;
    hourWidth_ = showHour ? kFigureWidth : 0;
    hourLblWidth_ = showHour ? kCaptionWidth : 0;
    dayButton_->setVisible(showDay);
    dayLabel_->setVisible(showDay);
    hourButton_->setVisible(showHour);
    hourLabel_->setVisible(showHour);

    if (showDay)
        dayButton_->setTitle(twoDigits(d));
    if (showHour) {
        hourButton_->setTitle(twoDigits(h));
        minButton_->setTitle(twoDigits(m));
        secondButton_->setTitle(twoDigits(c));
    } else {
        minButton_->setTitle(QString::number(m));
        secondButton_->setTitle(QString::number(c));
    }
    // The widths may have changed, so the row is laid out again on every tick.
    layoutRow();
}

void GrabAtOnceCell::grabAtOnceButtonTapAction() {
    if (tapAction_)
        tapAction_(order_);
}

void GrabAtOnceCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    layoutRow();
}

void GrabAtOnceCell::layoutRow() {
    const QWidget* content = contentView();
    // Before the content view has a size, 375 by 180 is assumed.
    const int w = content->width() > 0 ? content->width() : 375;
    const int h = content->height() > 0 ? content->height() : 180;
    // Three lines of text above the countdown, spread over the row's height.
    const int line = std::max(20, (h - 2 * kMargin) / 4);
    const int priceW = 110;
    titleLabel_->setGeometry(kMargin, kMargin, std::max(0, w - 3 * kMargin - priceW), line);
    priceLabel_->setGeometry(w - kMargin - priceW, kMargin, priceW, line);
    addressLabel_->setGeometry(kMargin, kMargin + line, std::max(0, w - 2 * kMargin), line);

    const int timeY = kMargin + 2 * line + (line - kFigureHeight) / 2;
    int x = kMargin;
    timeCaption_->setGeometry(x, timeY, 70, kFigureHeight);
    x += 70;
    // Each part advances x by its width plus twice its room; a zero width also gets zero room, so
    // a hidden part takes no space at all.
    auto place = [&](QWidget* widget, int width, int gap) {
        // A caption keeps a little room on both sides, so it never touches the figures' boxes.
        const int room = width > 0 ? gap : 0;
        widget->setGeometry(x + room, timeY, width, kFigureHeight);
        x += width + 2 * room;
    };
    // With every part shown, x runs from 85 to 245 across the figures: each 22-pixel figure adds
    // 22 and each 12-pixel caption with a 3-pixel gap adds 18.
    place(dayButton_, dayBtnWidth_, 0);
    place(dayLabel_, dayLblWidth_, kCaptionGap);
    place(hourButton_, hourWidth_, 0);
    place(hourLabel_, hourLblWidth_, kCaptionGap);
    place(minButton_, kFigureWidth, 0);
    place(minLabel_, kCaptionWidth, kCaptionGap);
    place(secondButton_, kFigureWidth, 0);
    place(secondLabel_, kCaptionWidth, kCaptionGap);

    // In a 180-high row this takes min(180 - 15 - 36, 15 + 111 + 0) = 126; the first term keeps
    // the button above the bottom margin in shorter rows.
    const int grabY = std::min(h - kMargin - kGrabHeight, kMargin + 3 * line + (line - kGrabHeight) / 2);
    // The grab button is right-aligned at x = w - 15 - 90 (270 for width 375), and std::max keeps
    // it from going above the top in very short rows.
    grabButton_->setGeometry(w - kMargin - kGrabWidth, std::max(0, grabY), kGrabWidth, kGrabHeight);
}
