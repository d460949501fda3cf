// Tessaly worker client — one money record.
#include "settings/CashCouponTableViewCell.h"

#include "core/util/AmountProcessing.h"
#include "core/util/ViewCategories.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"

namespace {

// Left and right inset of both columns; layoutRow splits the width that remains into two equal
// halves.
constexpr int kMargin = 15;
constexpr int kCellUnitFontSize = 10;
// A formatted amount that starts with '-' is drawn in kOut; any other gets a '+' in front and kIn.
const QColor kOut = plat::rgba(0.82, 0.15, 0.15);
const QColor kIn = plat::rgba(0.21, 0.62, 0.21);
const QColor kUnitGrey = plat::rgba(0.68, 0.67, 0.68);

// Makes a label on `parent`, which owns it, with its object name, a system font of `size` points
// and its text colour.
plat::Label* makeLabel(QWidget* parent, const char* name, double size, const QColor& color) {
    auto* label = new plat::Label(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(plat::systemFont(size));
    label->setTextColor(color);
    return label;
}

} // namespace

CashCouponTableViewCell::CashCouponTableViewCell(QWidget* parent)
    : plat::TableViewCell(QStringLiteral("CashCouponTableViewCell"), parent) {
    setSelectionStyle(SelectionStyle::None);
    QWidget* content = contentView();
    cLabel_1_ = makeLabel(content, "cLabel_1", 15, QColor(51, 51, 51));
    cLabel_2_ = makeLabel(content, "cLabel_2", 16, kIn);
    cLabel_2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cLabel_3_ = makeLabel(content, "cLabel_3", 12, QColor(150, 150, 150));
    cLabel_4_ = makeLabel(content, "cLabel_4", 12, QColor(150, 150, 150));
    cLabel_4_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layoutRow();
}

// Only type 1 has its own text; 0, 2 or any unknown type all get the second text.
QString CashCouponTableViewCell::kindText(quint64 type) {
    return type == 1 ? QStringLiteral("订单完成") : QStringLiteral("提现");
}

void CashCouponTableViewCell::showSignedAmount(plat::Label* label, const QString& amount, int unitFontSize) {
    // The sign is read from the formatted text, not from the input, so what AmountProcessing
    // returns decides red or green; an amount with no leading '-', zero included, shows as income.
    QString text = AmountProcessing::aDecimalPartInterception(amount, true);
    if (text.startsWith(QLatin1Char('-'))) {
        label->setTextColor(kOut);
    } else {
        text.prepend(QLatin1Char('+'));
        label->setTextColor(kIn);
    }
    // The unit has to be in the label's text before addAttributesText is given it to colour and
    // size.
    label->setText(text + QStringLiteral("元"));
    LabelCategory::addAttributesText(label, QStringLiteral("元"), kUnitGrey, plat::systemFont(unitFontSize));
}

void CashCouponTableViewCell::setMRecord(const MoneyRecord& record) {
    // The record is kept so that mRecord() returns what the cell shows.
    mRecord_ = record;
    cLabel_1_->setText(kindText(record.type));
    showSignedAmount(cLabel_2_, record.money, kCellUnitFontSize);
    cLabel_3_->setText(record.transactionTime);
    cLabel_4_->setText(QStringLiteral("账户余额:%1")
                           .arg(AmountProcessing::aDecimalPartInterception(record.remainder, true)));
}

void CashCouponTableViewCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    layoutRow();
}

void CashCouponTableViewCell::layoutRow() {
    // Before the cell is first sized its content view can be 0 wide, and 375 is used then so the
    // labels still get a width. Example: w 375 gives half (375 - 30) / 2 = 172, so the right
    // column starts at x 187.
    const int w = contentView()->width() > 0 ? contentView()->width() : 375;
    const int half = (w - 2 * kMargin) / 2;
    cLabel_1_->setGeometry(kMargin, 10, half, 22);
    cLabel_2_->setGeometry(kMargin + half, 10, half, 22);
    cLabel_3_->setGeometry(kMargin, 38, half, 18);
    cLabel_4_->setGeometry(kMargin + half, 38, half, 18);
}
