// Tessaly worker client — changing the logged-in worker's password.
#include "account/MyAccountChangePasswordViewController.h"

#include "account/AccountForms.h"
#include "account/UserLoginViewController.h"
#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/net/ThreeDES.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "core/util/ViewCategories.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <QVBoxLayout>

namespace {

// Texts for this screen. The mismatch and format texts are toasts shown before any request; the
// others are messages shown once the server answers or when no cipher text can be made.
const char* const kTitle = "修改密码";
const char* const kOldPlaceholder = "请输入原密码";
const char* const kNewPlaceholder = "请输入新密码（6-20位，含字母和数字）";
const char* const kConfirmPlaceholder = "请再次输入新密码";
const char* const kConfirm = "确认修改";
const char* const kPasswordsDiffer = "两次输入密码不一致";
const char* const kBadPassword = "密码格式错误";
const char* const kChanged = "密码重置成功";
const char* const kWrongOld = "原始密码不正确";
const char* const kFailed = "密码修改失败，请重试。";

// This request carries workerId and both passwords as 3DES cipher text, never as plain text.
const char* const kModifyPath = "login/modifyPwd";

} // namespace

MyAccountChangePasswordViewController::MyAccountChangePasswordViewController(QObject* parent)
    : SuperViewController(parent) {}

void MyAccountChangePasswordViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(kTitle);
    QVBoxLayout* layout = account::formLayout(view());
    cOldPasswordTextfield_ = account::addField(layout, "cOldPasswordTextfield", kOldPlaceholder, true);
    cNewPasswordTextfield_ = account::addField(layout, "cNewPasswordTextfield", kNewPlaceholder, true);
    cConfirmPasswordTextfield_ =
        account::addField(layout, "cConfirmPasswordTextfield", kConfirmPlaceholder, true);
    // Every field is capped at kMaxLength (20) characters, and any edit in any of the three fields
    // re-evaluates the confirm button.
    for (plat::TextField* field :
         {cOldPasswordTextfield_.data(), cNewPasswordTextfield_.data(), cConfirmPasswordTextfield_.data()}) {
        TextFieldCategory::limitTheLengthOfEntry(field, kMaxLength);
        connect(field, &plat::TextField::textDidChange, this, [this] { updateConfirmButton(); });
    }
    confirmButton_ = account::addRedButton(layout, "confirmButton", kConfirm);
    connect(confirmButton_, &plat::Button::clicked, this, [this] { confirmButtonAction(); });
    layout->addStretch(1);
    // Runs once at load so that confirm starts disabled while the fields are empty.
    updateConfirmButton();
}

void MyAccountChangePasswordViewController::updateConfirmButton() {
    // A field that has been destroyed counts as unfilled, so the button is disabled instead of the
    // null pointer being read.
    const bool filled = cOldPasswordTextfield_ && cNewPasswordTextfield_ && cConfirmPasswordTextfield_ &&
                        !cOldPasswordTextfield_->text().isEmpty() &&
                        !cNewPasswordTextfield_->text().isEmpty() &&
                        !cConfirmPasswordTextfield_->text().isEmpty();
    account::setRedButtonEnabled(confirmButton_, filled);
}

void MyAccountChangePasswordViewController::confirmButtonAction() {
    // Validation runs in order (match, then format, then cipher), and the first check that fails
    // ends the action before any request. For example, new "abc123" with confirm "abc124" shows
    // kPasswordsDiffer, and the format is never checked. The sending_ flag is the only guard
    // against a second request, because the button stays enabled.
    if (sending_ || !cOldPasswordTextfield_ || !cNewPasswordTextfield_ || !cConfirmPasswordTextfield_)
        return;
    const QString oldPwd = cOldPasswordTextfield_->text();
    const QString newPwd = cNewPasswordTextfield_->text();
    if (newPwd != cConfirmPasswordTextfield_->text()) {
        showToast(kPasswordsDiffer);
        return;
    }
    if (!QXHelper::DetermineWhetherCorrectPassWord(newPwd)) {
        showToast(kBadPassword);
        return;
    }
    const QString newCipher = ThreeDES::encrypt3DES(newPwd);
    const QString oldCipher = ThreeDES::encrypt3DES(oldPwd);
    // If either encryption yields nothing, the change stops before the network is touched.
    if (newCipher.isEmpty() || oldCipher.isEmpty()) {
        QXHelper::showMessage(account::kNoPasswordCipher);
        return;
    }
    // Set only just before the request, so a failed check leaves it false and the worker can retry
    // at once.
    sending_ = true;
    QPointer<MyAccountChangePasswordViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        kModifyPath, {{"workerId", QXUser::sharedUser().uid}, {"oldPwd", oldCipher}, {"newPwd", newCipher}},
        [self, newCipher](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (!self)
                return;
            self->sending_ = false;
            self->handleAnswer(account::answerObject(answer), newCipher);
        });
}

void MyAccountChangePasswordViewController::handleAnswer(const std::optional<QJsonObject>& answer,
                                                         const QString& newCipher) {
    const int result = QXHelper::validResult(answer);
    // Result 0: the in-memory user and the user defaults both take the new cipher text, and
    // synchronize writes the defaults immediately.
    if (result == 0) {
        QXUser::sharedUser().uPwd = newCipher;
        plat::UserDefaults& defaults = plat::UserDefaults::standard();
        defaults.setValue(kUserPwdDefaultsKey, newCipher);
        defaults.synchronize();
        QXHelper::showMessage(kChanged);
        return;
    }
    // Result 2 means the server rejected the original password; every other non-zero result gets
    // the generic failure message.
    QXHelper::showMessage(result == 2 ? kWrongOld : kFailed);
}
