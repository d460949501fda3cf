// Tessaly worker client — "资金详情": one order-income record.
#include "settings/MyMoneyRecordDetailViewController.h"

#include "core/net/QXNetAPIManager.h"
#include "core/util/Money.h"
#include "core/util/Toast.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"
#include "settings/CashCouponTableViewCell.h"

#include <QGridLayout>
#include <QPointer>

namespace {
// Font size handed to CashCouponTableViewCell::showSignedAmount for the amount in the "应付金额" row.
constexpr int kDetailUnitFontSize = 14;
constexpr int kMargin = 15;

// Caption and outlet of each row, top to bottom.
struct Row {
    const char* caption;
    const char* outlet;
};
// The order here is the order of the grid rows. Each outlet becomes the objectName of that row's
// value label, which is how label() and updateUI find it, so these strings must match the names
// updateUI uses.
constexpr Row kRows[] = {
    {"类型", "typeLabel"},        {"标题", "titleLabel"},
    {"应付金额", "payableLabel"}, {"扣除费用", "feeDeDuctionLabel"},
    {"说明", "decriptionLabel"},  {"订单编号", "orderIDLabel"},
    {"时间", "timeLabel"},        {"账户余额", "balanceLabel"},
};
} // namespace

MyMoneyRecordDetailViewController::MyMoneyRecordDetailViewController(QObject* parent)
    : SuperViewController(parent) {}

// Searches the loaded view's children by objectName and returns null while the view is not loaded
// or no child has that name.
plat::Label* MyMoneyRecordDetailViewController::label(const QString& name) const {
    return viewIfLoaded() ? viewIfLoaded()->findChild<plat::Label*>(name) : nullptr;
}

void MyMoneyRecordDetailViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("资金详情"));
    // One grid line per kRows entry: the grey caption with a colon in column 0, and an empty value
    // label in column 1 that updateUI fills once the detail arrives.
    auto* grid = new QGridLayout(view());
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setVerticalSpacing(12);
    int line = 0;
    for (const Row& row : kRows) {
        auto* caption = new plat::Label(QString::fromUtf8(row.caption) + QStringLiteral(":"), view());
        caption->setFont(plat::systemFont(14));
        caption->setTextColor(QColor(120, 120, 120));
        auto* value = new plat::Label(view());
        value->setObjectName(QLatin1String(row.outlet));
        value->setFont(plat::systemFont(14));
        value->setTextColor(QColor(51, 51, 51));
        // Zero lines lets a long note or title wrap instead of being cut.
        value->setNumberOfLines(0);
        grid->addWidget(caption, line, 0, Qt::AlignTop);
        grid->addWidget(value, line, 1, Qt::AlignTop);
        ++line;
    }
    // Column 1 takes all spare width, and the empty line after the last row takes all spare
    // height, so the rows stay packed at the top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(line, 1);

    // The request can outlive the screen, so the callback holds a guarded pointer and does nothing
    // once the controller is gone.
    QPointer<MyMoneyRecordDetailViewController> self(this);
    QXNetAPIManager::sharedManager().request_RecordDetail(
        recordId_,
        [self](const std::optional<MoneyRecordDetail>& detail, const QXNetAPIManager::Error& error) {
            if (!self)
                return;
            // The captions stay; the blank values are explained.
            if (error || !detail) {
                showToast(QStringLiteral("加载失败"));
                return;
            }
            // The detail is kept so that detail() can return it, and updateUI then fills every
            // value label from it.
            self->detail_ = *detail;
            self->updateUI();
        });
}

// Does nothing until a detail has been stored. The type text is fixed because the list opens this
// screen only for completed-order records.
void MyMoneyRecordDetailViewController::updateUI() {
    if (!detail_)
        return;
    const MoneyRecordDetail& d = *detail_;
    label("typeLabel")->setText(QStringLiteral("订单完成"));
    label("titleLabel")->setText(d.title);
    label("timeLabel")->setText(d.transactionTime);
    label("decriptionLabel")->setText(d.transactionNote);
    label("orderIDLabel")->setText(d.orderCode);
    // Read in double precision, so large amounts are not a cent off.
    label("feeDeDuctionLabel")->setText(money::fixed(money::readAmount(d.deductMoney)));
    label("balanceLabel")->setText(money::fixed(money::readAmount(d.remainder)));
    // The payable amount uses the list cell's signed-amount style, so it looks the same as in the
    // money list.
    CashCouponTableViewCell::showSignedAmount(label("payableLabel"), d.money, kDetailUnitFontSize);
}
