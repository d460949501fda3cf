// Tessaly worker client — password recovery step 3: the new password, sent with the SMS code of step 2.
#include "account/UserFindPwd3ViewController.h"

#include "account/AccountForms.h"
#include "account/UserFindPwdSuccessViewController.h"
#include "account/UserLoginViewController.h"
#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/net/ThreeDES.h"
#include "core/util/QXHelper.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The UI texts of this step; kPhone's %1 is filled with the shared user's phone number when the
// view loads.
const char* const kTitle = "找回密码";
const char* const kPhone = "用户 %1 请设置您的新密码";
const char* const kPwd1Placeholder = "新密码（6-20位，含字母和数字）";
const char* const kPwd2Placeholder = "确认新密码";
const char* const kShowPwd = "显示密码";
const char* const kHidePwd = "隐藏密码";
const char* const kSubmit = "提交";
const char* const kEmptyPassword = "密码不能为空";
const char* const kPasswordsDiffer = "两次输入的密码不一致";
const char* const kBadPassword = "密码格式错误";
const char* const kWrongCode = "验证码错误";
const char* const kFailed = "操作失败请重试";

// The one request of this step; its answer is handled by handleReset.
const char* const kResetPath = "login/resetPwd";

} // namespace

UserFindPwd3ViewController::UserFindPwd3ViewController(QObject* parent) : SuperViewController(parent) {}

void UserFindPwd3ViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(kTitle);
    QVBoxLayout* layout = account::formLayout(view());
    // The phone shown here is read from QXUser::sharedUser, and resetPwd sends that same phone, so
    // an earlier step must already have stored it there.
    phoneLabel_ = account::addLabel(layout, "phoneLabel", QString(kPhone).arg(QXUser::sharedUser().phone));
    pwd1Field_ = account::addField(layout, "pwd1Field", kPwd1Placeholder, true);
    pwd2Field_ = account::addField(layout, "pwd2Field", kPwd2Placeholder, true);

    auto* toggle = new QHBoxLayout;
    pwdBtn_ = new plat::Button(view());
    pwdBtn_->setObjectName("pwdBtn");
    // The button's selected flag is the show-or-hide state: the empty box is the normal title and
    // the checked box the Selected title, flipped by showPwdAction.
    pwdBtn_->setTitle(QStringLiteral("☐"));
    pwdBtn_->setTitle(QStringLiteral("☑"), plat::Button::Selected);
    pwdBtn_->setTitleColor(account::themeRed());
    pwdBtn_->setTitleFont(plat::systemFont(18));
    pwdBtn_->setFixedSize(28, 28);
    toggle->addWidget(pwdBtn_);
    showPwdLabel_ = new plat::Label(kShowPwd, view());
    showPwdLabel_->setObjectName("showPwdLabel");
    showPwdLabel_->setFont(plat::systemFont(14));
    showPwdLabel_->setTextColor(QColor(0x66, 0x66, 0x66));
    toggle->addWidget(showPwdLabel_);
    toggle->addStretch(1);
    layout->addLayout(toggle);
    connect(pwdBtn_, &plat::Button::clicked, this, [this] { showPwdAction(); });

    auto* submit = account::addRedButton(layout, "submitButton", kSubmit);
    connect(submit, &plat::Button::clicked, this, [this] { gotoAction(); });
    layout->addStretch(1);
}

// Flips the button's selected flag, then makes both fields the opposite of secure: the first tap
// selects the button, shows both passwords as plain text and changes the label to kHidePwd; the
// next tap undoes all three.
void UserFindPwd3ViewController::showPwdAction() {
    if (!pwdBtn_)
        return;
    pwdBtn_->setSelected(!pwdBtn_->isSelected());
    const bool shown = pwdBtn_->isSelected();
    // A field already destroyed reads as null through its QPointer and is skipped.
    for (plat::TextField* field : {pwd1Field_.data(), pwd2Field_.data()})
        if (field)
            field->setSecureTextEntry(!shown);
    if (showPwdLabel_)
        showPwdLabel_->setText(shown ? kHidePwd : kShowPwd);
}

// The checks run in this order, and the first that fails shows its message and stops: both fields
// filled, both equal, the format accepted by DetermineWhetherCorrectPassWord, then a non-empty
// cipher. While a reset is pending, taps are dropped.
void UserFindPwd3ViewController::gotoAction() {
    if (resetting_)
        return;
    const QString pwd1 = pwd1Field_ ? pwd1Field_->text() : QString();
    const QString pwd2 = pwd2Field_ ? pwd2Field_->text() : QString();
    if (pwd1.isEmpty() || pwd2.isEmpty()) {
        QXHelper::showMessage(kEmptyPassword);
        return;
    }
    if (pwd1 != pwd2) {
        QXHelper::showMessage(kPasswordsDiffer);
        return;
    }
    if (!QXHelper::DetermineWhetherCorrectPassWord(pwd1)) {
        QXHelper::showMessage(kBadPassword);
        return;
    }
    const QString cipher = ThreeDES::encrypt3DES(pwd1);
    // An empty cipher means encryption failed, and then nothing is stored or sent.
    if (cipher.isEmpty()) {
        QXHelper::showMessage(account::kNoPasswordCipher);
        return;
    }
    // resetPwd reads the cipher back from the shared user, so it must be stored before that call.
    QXUser::sharedUser().uPwd = cipher;
    resetPwd();
}

void UserFindPwd3ViewController::resetPwd() {
    const QXUser& user = QXUser::sharedUser();
    const QString cipher = user.uPwd;
    // Set before sending and cleared only in the callback, which blocks a second submit while the
    // first one is in flight.
    resetting_ = true;
    // The callback checks this guarded pointer, so an answer that arrives after the page is gone
    // does nothing.
    QPointer<UserFindPwd3ViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        kResetPath, {{"phone", user.phone}, {"newPwd", cipher}, {"noteMsg", phoneIdentifier_}},
        [self, cipher](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (!self)
                return;
            // Cleared for any answer, because the error argument is ignored; after a failure the
            // worker can submit again.
            self->resetting_ = false;
            self->handleReset(account::answerObject(answer), cipher);
        });
}

void UserFindPwd3ViewController::handleReset(const std::optional<QJsonObject>& answer,
                                             const QString& cipher) {
    // validResult 1 shows kWrongCode (the SMS code of step 2), any other non-zero result shows
    // kFailed, and 0 goes on to save and navigate.
    const int result = QXHelper::validResult(answer);
    if (result != 0) {
        QXHelper::showMessage(result == 1 ? kWrongCode : kFailed);
        return;
    }
    // The new password is stored with the account, so the next silent login uses it rather than the old
    // one, which the server no longer takes.
    plat::UserDefaults& defaults = plat::UserDefaults::standard();
    defaults.setValue(kUserNameDefaultsKey, QXUser::sharedUser().phone);
    defaults.setValue(kUserPwdDefaultsKey, cipher);
    defaults.synchronize();
    // Without a navigation controller the new credentials are still saved, but no success page
    // opens.
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(new UserFindPwdSuccessViewController, true);
}
