// Tessaly worker client — registration and recovery, step 1: the mobile number and the picture captcha.
#pragma once

#include "app/CaptchaView.h"
#include "app/SuperViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <QJsonObject>
#include <QPointer>
#include <optional>

class QWidget;

// Which flow it serves is the current worker's `useType` (0 registration, 1 recovery), set before the
// push. The captcha comes from the server, which hands over its text; the typed captcha is compared here,
// ignoring letter case, as the server expects (it checks only the SMS code later).
class UserRegisterViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit UserRegisterViewController(QObject* parent = nullptr);

    plat::TextField* phoneField() const { return phoneField_; }
    plat::TextField* identifiField() const { return identifiField_; }
    CaptchaView* identifierView() const { return identifierView_; }
    plat::Button* agreeBtn() const { return agreeBtn_; }
    plat::Button* getAgreeBtn() const { return getAgreeBtn_; }
    QWidget* agreeView() const { return agreeView_; }
    QString identifierString() const { return identifierString_; }
    QString uuid() const { return uuid_; }

    // The screen's actions (its controls call them).
    void getIdentifier();
    void regetIdentifierAction();
    void agreeAction();
    void showAgreeAction();
    void getIdentifierAction();
    void validPhone();

protected:
    void viewDidLoad() override;

private:
    void handleCaptcha(const std::optional<QJsonObject>& answer);
    void handlePhoneCheck(const std::optional<QJsonObject>& answer, const QString& phone);

    QPointer<plat::TextField> phoneField_;
    QPointer<plat::TextField> identifiField_;
    QPointer<CaptchaView> identifierView_;
    QPointer<plat::Button> agreeBtn_;
    QPointer<plat::Button> getAgreeBtn_;
    QPointer<QWidget> agreeView_;
    QString identifierString_;
    QString uuid_;
    quint64 captchaSerial_ = 0;
    bool checking_ = false; // the phone check runs: next is not taken again
};
