// Tessaly worker client — changing the logged-in worker's password.
#pragma once

#include "app/SuperViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <QJsonObject>
#include <QPointer>
#include <optional>

// Confirm is enabled exactly while all three fields hold text; each field takes at most 20 characters.
// A successful change keeps the new password's cipher text as the current and the stored password.
class MyAccountChangePasswordViewController : public SuperViewController {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 20;

    explicit MyAccountChangePasswordViewController(QObject* parent = nullptr);

    plat::TextField* cOldPasswordTextfield() const { return cOldPasswordTextfield_; }
    plat::TextField* cNewPasswordTextfield() const { return cNewPasswordTextfield_; }
    plat::TextField* cConfirmPasswordTextfield() const { return cConfirmPasswordTextfield_; }
    plat::Button* confirmButton() const { return confirmButton_; }

    void confirmButtonAction();

protected:
    void viewDidLoad() override;

private:
    void updateConfirmButton();
    void handleAnswer(const std::optional<QJsonObject>& answer, const QString& newCipher);

    QPointer<plat::TextField> cOldPasswordTextfield_;
    QPointer<plat::TextField> cNewPasswordTextfield_;
    QPointer<plat::TextField> cConfirmPasswordTextfield_;
    QPointer<plat::Button> confirmButton_;
    bool sending_ = false; // the change runs: confirm is not taken again
};
