// Tessaly worker client — one money record: kind, signed amount, time and the balance after it.
#pragma once

#include "core/model/ServiceRecords.h"
#include "platform/widgets/TableViewCell.h"

namespace plat {
class Label;
}

class CashCouponTableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 67;

    explicit CashCouponTableViewCell(QWidget* parent = nullptr);

    void setMRecord(const MoneyRecord& record);
    const MoneyRecord& mRecord() const { return mRecord_; }

    // The kind of a record: "订单完成" for type 1, "提现" for any other.
    static QString kindText(quint64 type);
    // The signed money text of an amount into `label`: two decimals cut and grouped, "-" in red or "+"
    // put in front in green, then a small grey "元" of `unitFontSize` points.
    static void showSignedAmount(plat::Label* label, const QString& amount, int unitFontSize);

    plat::Label* cLabel_1() const { return cLabel_1_; }
    plat::Label* cLabel_2() const { return cLabel_2_; }
    plat::Label* cLabel_3() const { return cLabel_3_; }
    plat::Label* cLabel_4() const { return cLabel_4_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRow();

    MoneyRecord mRecord_;
    plat::Label* cLabel_1_ = nullptr;
    plat::Label* cLabel_2_ = nullptr;
    plat::Label* cLabel_3_ = nullptr;
    plat::Label* cLabel_4_ = nullptr;
};
