// Tessaly worker client — the cells of the "我的" tab: order shortcuts, money summary and the rows.
#include "account/HomeMyCells.h"

#include "core/util/ViewCategories.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Pairs the caption that becomes the button's title with the image name that is loaded at
// kIconSize square for the same shortcut.
struct Shortcut {
    const char* title;
    const char* image;
};
// Captions and icons of the four order shortcuts, in tag order.
constexpr Shortcut kShortcuts[] = {
    {"待提货", "my_order_pickup"},
    {"待完成", "my_order_finish"},
    {"待审核", "my_order_review"},
    {"已完成", "my_order_done"},
};

// Pairs each amount's caption with the object name given to its value label; the order must match
// the targets array in the account cell's constructor (balance, income, deposit).
struct MoneyCaption {
    const char* caption;
    const char* name;
};
constexpr MoneyCaption kMoneyCaptions[] = {
    {"余额", "yueLabel"}, {"总收入", "shouruLabel"}, {"保证金", "baozhengLabel"}};

const QColor kTextGrey(0x33, 0x33, 0x33);
const QColor kCaptionGrey(0x99, 0x99, 0x99);
// The icon edge and the gap under it; paintEvent adds an 18-point text line, so the drawn block is
// 30 + 4 + 18 = 52 points tall.
constexpr int kIconSize = 30;
constexpr int kIconGap = 4;

// A shortcut: the icon above the caption, both drawn by the button itself.
class ShortcutButton : public plat::Button {
public:
    // Expanding sizing, together with stretch 1 in the task cell's row, makes the shortcuts share
    // the row width equally.
    ShortcutButton(const Shortcut& s, QWidget* parent) : plat::Button(s.title, parent) {
        setTitleColor(kTextGrey);
        setTitleFont(plat::systemFont(13));
        setImage(plat::imageNamed(s.image, QSize(kIconSize, kIconSize)));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    // Draws everything itself and centres the 52-point icon-and-text block vertically: at a height
    // of 56, top = (56 - 30 - 4 - 18) / 2 = 2, so the icon takes y 2 to 32 and the caption y 36 to
    // 54.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const int top = (height() - kIconSize - kIconGap - 18) / 2;
        p.drawPixmap(QRect((width() - kIconSize) / 2, top, kIconSize, kIconSize), image());
        p.setFont(titleFont());
        // Only the caption shows the pressed state, lightened by the factor 160; the icon is drawn
        // the same either way.
        p.setPen(isDown() ? kTextGrey.lighter(160) : kTextGrey);
        p.drawText(QRect(0, top + kIconSize + kIconGap, width(), 18), Qt::AlignHCenter | Qt::AlignVCenter,
                   title());
    }
};

} // namespace

// Stacks a fixed-height heading row, a one-pixel divider and the shortcut container; the container
// gets stretch 1, so it takes whatever height the row leaves.
HomeMyTaskTableViewCell::HomeMyTaskTableViewCell()
    : plat::TableViewCell(QStringLiteral("HomeMyTaskTableViewCell")) {
    setSelectionStyle(SelectionStyle::None);
    auto* outer = new QVBoxLayout(contentView());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // A heading line across the cell that leads to all the worker's orders: it takes no taps itself, so
    // a tap on it selects the row.
    auto* allOrders = new QWidget(contentView());
    allOrders->setObjectName(QStringLiteral("allOrdersRow"));
    allOrders->setFixedHeight(kAllOrdersRowHeight);
    auto* heading = new QHBoxLayout(allOrders);
    heading->setContentsMargins(15, 0, 12, 0);
    heading->setSpacing(4);
    auto* caption = new plat::Label(QStringLiteral("我的订单"), allOrders);
    caption->setFont(plat::systemFont(15));
    caption->setTextColor(kTextGrey);
    auto* more = new plat::Label(QStringLiteral("全部订单"), allOrders);
    more->setObjectName(QStringLiteral("allOrdersLabel"));
    more->setFont(plat::systemFont(13));
    more->setTextColor(kCaptionGrey);
    auto* arrow = new plat::Label(QStringLiteral("›"), allOrders);
    arrow->setFont(plat::systemFont(18));
    arrow->setTextColor(kCaptionGrey);
    heading->addWidget(caption, 1);
    heading->addWidget(more);
    heading->addWidget(arrow);
    outer->addWidget(allOrders);
    auto* line = new QWidget(contentView());
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground, true);
    line->setStyleSheet(QStringLiteral("background: #eeeeee;"));
    outer->addWidget(line);

    // The container and the buttons are tagged so that buttons() can find them again by tag
    // without keeping pointers.
    auto* container = new QWidget(contentView());
    plat::setTag(container, kContainerTag);
    outer->addWidget(container, 1);
    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 2);
    row->setSpacing(0);
    // The bound of 4 matches both kShortcuts and kButtonTags, so the i-th shortcut gets the i-th
    // tag; object names come out as "taskButton100" to "taskButton400".
    for (int i = 0; i < 4; ++i) {
        auto* b = new ShortcutButton(kShortcuts[i], container);
        plat::setTag(b, kButtonTags[i]);
        b->setObjectName(QString("taskButton%1").arg(kButtonTags[i]));
        row->addWidget(b, 1);
    }
}

// Found by object name through findChild, so it returns null if the row has been renamed or
// removed.
QWidget* HomeMyTaskTableViewCell::allOrdersRow() const {
    return contentView()->findChild<QWidget*>(QStringLiteral("allOrdersRow"));
}

// The result follows tag order 100 to 400; a tag whose widget is not a plat::Button is skipped, so
// the list can hold fewer than four buttons.
QList<plat::Button*> HomeMyTaskTableViewCell::buttons() const {
    QList<plat::Button*> out;
    QWidget* container = plat::viewWithTag(contentView(), kContainerTag);
    for (int tag : kButtonTags)
        if (auto* b = qobject_cast<plat::Button*>(plat::viewWithTag(container, tag)))
            out << b;
    return out;
}

// Three equal columns, each with the value label above its caption; targets lets the loop store
// each value label in the member for its column, in kMoneyCaptions order.
HomeMyAccountTableViewCell::HomeMyAccountTableViewCell()
    : plat::TableViewCell(QStringLiteral("HomeMyAccountTableViewCell")) {
    setSelectionStyle(SelectionStyle::None);
    auto* row = new QHBoxLayout(contentView());
    row->setContentsMargins(0, 14, 0, 14);
    row->setSpacing(0);
    QPointer<plat::Label>* targets[] = {&yueLabel_, &shouruLabel_, &baozhengLabel_};
    for (int i = 0; i < 3; ++i) {
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        auto* value = new plat::Label(contentView());
        value->setObjectName(kMoneyCaptions[i].name);
        value->setFont(plat::systemFont(17));
        value->setTextColor(plat::rgba(0.81, 0, 0));
        value->setAlignment(Qt::AlignHCenter);
        auto* caption = new plat::Label(kMoneyCaptions[i].caption, contentView());
        caption->setFont(plat::systemFont(13));
        caption->setTextColor(kCaptionGrey);
        caption->setAlignment(Qt::AlignHCenter);
        column->addWidget(value);
        column->addWidget(caption);
        row->addLayout(column, 1);
        *targets[i] = value;
    }
}

// Uses the labels stored by the constructor; the three texts arrive already formatted as money.
void HomeMyAccountTableViewCell::showAmounts(const plat::AttributedString& balance,
                                             const plat::AttributedString& income,
                                             const plat::AttributedString& deposit) {
    yueLabel_->setAttributedText(balance);
    shouruLabel_->setAttributedText(income);
    baozhengLabel_->setAttributedText(deposit);
}

// Blanks only the value labels; the captions stay visible.
void HomeMyAccountTableViewCell::showNoAmounts() {
    for (plat::Label* label : {yueLabel_.data(), shouruLabel_.data(), baozhengLabel_.data()})
        label->setText(QString());
}

// Layout: a fixed 24×24 icon, a name that takes the spare width, and a right-aligned value in
// front of the disclosure arrow.
HomeMyItemTableViewCell::HomeMyItemTableViewCell()
    : plat::TableViewCell(QStringLiteral("HomeMyItemTableViewCell")) {
    setSelectionStyle(SelectionStyle::None);
    setAccessoryType(AccessoryType::DisclosureIndicator);
    auto* row = new QHBoxLayout(contentView());
    row->setContentsMargins(15, 0, 10, 0);
    row->setSpacing(12);
    headImg_ = new plat::ImageView(contentView());
    headImg_->setObjectName("headImg");
    headImg_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
    headImg_->setFixedSize(24, 24);
    serviceName_ = new plat::Label(contentView());
    serviceName_->setObjectName("serviceName");
    serviceName_->setFont(plat::systemFont(15));
    serviceName_->setTextColor(kTextGrey);
    serviceValue_ = new plat::Label(contentView());
    serviceValue_->setObjectName("serviceValue");
    serviceValue_->setFont(plat::systemFont(14));
    serviceValue_->setTextColor(kCaptionGrey);
    serviceValue_->setAlignment(Qt::AlignRight);
    row->addWidget(headImg_);
    row->addWidget(serviceName_, 1);
    row->addWidget(serviceValue_);
}
