// Tessaly worker client — the deposit refund: what it takes, and the refund request.
#pragma once

#include "app/SuperViewController.h"

#include <QJsonObject>
#include <QPointer>
#include <optional>

namespace plat {
class Button;
}

class DepositExplainViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit DepositExplainViewController(QObject* parent = nullptr);

    // The text shown for a refund outcome ("RESULT" 0 to 3); empty for any other value.
    static QString refundText(int result);

    plat::Button* refundButton() const { return refundButton_; }
    // "申请": sends the refund request.
    void buttonAction();
    bool isApplying() const { return applying_; }

protected:
    void viewDidLoad() override;

private:
    void handleRefund(const std::optional<QJsonObject>& answer);

    QPointer<plat::Button> refundButton_;
    bool applying_ = false;
};
