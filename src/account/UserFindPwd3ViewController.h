// Tessaly worker client — password recovery step 3: the new password, sent with the SMS code of step 2.
#pragma once

#include "app/SuperViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <QJsonObject>
#include <QPointer>
#include <optional>

// A successful reset keeps the phone number as the account and the new password's cipher text as the
// stored password, so the next start logs in silently with it, and opens the success page.
class UserFindPwd3ViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit UserFindPwd3ViewController(QObject* parent = nullptr);

    void setPhoneIdentifier(const QString& code) { phoneIdentifier_ = code; }
    QString phoneIdentifier() const { return phoneIdentifier_; }

    plat::Label* phoneLabel() const { return phoneLabel_; }
    plat::TextField* pwd1Field() const { return pwd1Field_; }
    plat::TextField* pwd2Field() const { return pwd2Field_; }
    plat::Button* pwdBtn() const { return pwdBtn_; }
    plat::Label* showPwdLabel() const { return showPwdLabel_; }

    // The submit button.
    void gotoAction();
    // "login/resetPwd".
    void resetPwd();
    // The show-or-hide toggle.
    void showPwdAction();

protected:
    void viewDidLoad() override;

private:
    void handleReset(const std::optional<QJsonObject>& answer, const QString& cipher);

    QString phoneIdentifier_;
    QPointer<plat::Label> phoneLabel_;
    QPointer<plat::TextField> pwd1Field_;
    QPointer<plat::TextField> pwd2Field_;
    QPointer<plat::Button> pwdBtn_;
    QPointer<plat::Label> showPwdLabel_;
    bool resetting_ = false; // the reset runs: submit is not taken again
};
