// Tessaly worker client — registration step 3: the optional user name, the nickname and the password.
#pragma once

#include "app/SuperViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <QJsonObject>
#include <QPointer>
#include <optional>

// Checks what was typed, keeps it in the current worker and, once a non-empty user name is known to be
// free, opens the skill and area step, which sends the registration.
class UserRegister3ViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit UserRegister3ViewController(QObject* parent = nullptr);

    void setPhoneIdentifier(const QString& code) { phoneIdentifier_ = code; }
    QString phoneIdentifier() const { return phoneIdentifier_; }

    plat::Label* phoneLabel() const { return phoneLabel_; }
    plat::TextField* nameField() const { return nameField_; }
    plat::TextField* nickNameField() const { return nickNameField_; }
    plat::TextField* pwd1Field() const { return pwd1Field_; }
    plat::TextField* pwd2Field() const { return pwd2Field_; }

    // The next button.
    void gotoAction();
    // "login/validateUser" with the typed name.
    void validUserName();

protected:
    void viewDidLoad() override;

private:
    void handleNameCheck(const std::optional<QJsonObject>& answer);
    void openSkillStep();

    QString phoneIdentifier_;
    QPointer<plat::Label> phoneLabel_;
    QPointer<plat::TextField> nameField_;
    QPointer<plat::TextField> nickNameField_;
    QPointer<plat::TextField> pwd1Field_;
    QPointer<plat::TextField> pwd2Field_;
    bool checking_ = false; // the name check runs: next is not taken again
};
