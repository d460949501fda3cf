// Tessaly worker client — "资金详情": one order-income record from "center/getRecordDetail".
#pragma once

#include "app/SuperViewController.h"
#include "core/model/ServiceRecords.h"

#include <optional>

namespace plat {
class Label;
}

class MyMoneyRecordDetailViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit MyMoneyRecordDetailViewController(QObject* parent = nullptr);

    void setRecordId(const QString& recordId) { recordId_ = recordId; }
    QString recordId() const { return recordId_; }
    const std::optional<MoneyRecordDetail>& detail() const { return detail_; }

    // The label showing a field (objectName as the field's outlet: "typeLabel", "payableLabel"...).
    plat::Label* label(const QString& name) const;

protected:
    void viewDidLoad() override;

private:
    void updateUI();

    QString recordId_;
    std::optional<MoneyRecordDetail> detail_;
};
