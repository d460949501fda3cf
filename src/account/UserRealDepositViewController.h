// Tessaly worker client — paying the deposit that the service asks for after a real-name submission.
#pragma once

#include "app/SuperViewController.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <optional>

namespace plat {
class Button;
class Label;
class TextField;
} // namespace plat

// Pushed on the real-name verification's navigation controller:
//
//     auto* deposit = new UserRealDepositViewController;
//     deposit->setWorkerId(QXUser::sharedUser().uid);
//     deposit->setMoney(UserRealDepositViewController::moneyText(answer.value("DEPOSIT_MONEY")));
//
// A paid deposit leads to the waiting page, which closes the whole flow: nothing leads back here.
class UserRealDepositViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit UserRealDepositViewController(QObject* parent = nullptr);

    // The deposit of an answer (a number or a text) with two decimals, read in double precision.
    static QString moneyText(const QJsonValue& amount);

    void setWorkerId(const QString& workerId) { workerId_ = workerId; }
    const QString& workerId() const { return workerId_; }
    // The amount as text with two decimals (what "common/toPay" sends as "money").
    void setMoney(const QString& money) { money_ = money; }
    const QString& money() const { return money_; }

    plat::Label* moneyLabel() const { return moneyLabel_; }
    plat::Label* usernameLabel() const { return usernameLabel_; }
    plat::TextField* pwdTextField() const { return pwdTextField_; }
    plat::Button* okBtn() const { return okBtn_; }

    // "支付".
    void okAction();
    bool isPaying() const { return paying_; }
    // The service took the payment (the pay button stays disabled from then on).
    bool isPaid() const { return paid_; }

protected:
    void viewDidLoad() override;

private:
    void handlePayment(const std::optional<QJsonObject>& answer);

    QString workerId_;
    QString money_;
    QPointer<plat::Label> moneyLabel_;
    QPointer<plat::Label> usernameLabel_;
    QPointer<plat::TextField> pwdTextField_;
    QPointer<plat::Button> okBtn_;
    bool paying_ = false;
    bool paid_ = false;
};
