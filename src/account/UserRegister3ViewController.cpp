// Tessaly worker client — registration step 3: the optional user name, the nickname and the password.
#include "account/UserRegister3ViewController.h"

#include "account/AccountForms.h"
#include "account/UserRegister4ViewController.h"
#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/net/ThreeDES.h"
#include "core/util/QXHelper.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

#include <QVBoxLayout>

namespace {

const char* const kTitle = "注册";
const char* const kPhone = "手机号码：%1";
const char* const kNamePlaceholder = "用户名（选填，2-25位汉字、字母、数字或_）";
const char* const kNickPlaceholder = "昵称";
const char* const kPwd1Placeholder = "密码（6-20位，含字母和数字）";
const char* const kPwd2Placeholder = "确认密码";
const char* const kNext = "下一步";
const char* const kBadName = "用户名的格式不正确";
const char* const kEmptyPassword = "密码不能为空";
const char* const kPasswordsDiffer = "两次输入的密码不一致";
const char* const kBadPassword = "密码格式错误";
const char* const kNameTaken = "用户名已经存在。";
const char* const kFailed = "操作失败请重试";

} // namespace

UserRegister3ViewController::UserRegister3ViewController(QObject* parent) : SuperViewController(parent) {}

void UserRegister3ViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(kTitle);
    QVBoxLayout* layout = account::formLayout(view());
    // The "%1" takes the current worker's phone as it is when the screen loads; a phone changed
    // later is not shown until the screen is built again.
    phoneLabel_ = account::addLabel(layout, "phoneLabel", QString(kPhone).arg(QXUser::sharedUser().phone));
    nameField_ = account::addField(layout, "nameField", kNamePlaceholder);
    nickNameField_ = account::addField(layout, "nickNameField", kNickPlaceholder);
    pwd1Field_ = account::addField(layout, "pwd1Field", kPwd1Placeholder, true);
    pwd2Field_ = account::addField(layout, "pwd2Field", kPwd2Placeholder, true);
    auto* next = account::addRedButton(layout, "nextButton", kNext);
    connect(next, &plat::Button::clicked, this, [this] { gotoAction(); });
    layout->addStretch(1);
}

void UserRegister3ViewController::gotoAction() {
    // While the name check is out, checking_ is true and further taps are dropped until the answer
    // comes back.
    if (checking_)
        return;
    // A field that is gone reads as empty text, so a missing name field counts as "no user name"
    // and skips the server check.
    const QString name = nameField_ ? nameField_->text() : QString();
    const QString pwd1 = pwd1Field_ ? pwd1Field_->text() : QString();
    const QString pwd2 = pwd2Field_ ? pwd2Field_->text() : QString();
    // The checks run in this order and only the first failure is shown: with pwd1 "abc123" and
    // pwd2 empty, the worker sees kEmptyPassword, not kPasswordsDiffer.
    if (!name.isEmpty() && !QXHelper::DetermineWhetherCorrectUserName(name)) {
        QXHelper::showMessage(kBadName);
        return;
    }
    if (pwd1.isEmpty() || pwd2.isEmpty()) {
        QXHelper::showMessage(kEmptyPassword);
        return;
    }
    if (pwd1 != pwd2) {
        QXHelper::showMessage(kPasswordsDiffer);
        return;
    }
    // Only pwd1 is checked for format, because by now pwd2 equals it.
    if (!QXHelper::DetermineWhetherCorrectPassWord(pwd1)) {
        QXHelper::showMessage(kBadPassword);
        return;
    }
    // Only the cipher is stored in the worker below; the plain password is not kept.
    const QString cipher = ThreeDES::encrypt3DES(pwd1);
    if (cipher.isEmpty()) {
        // No cipher, no registration: the account would be created with an empty password.
        QXHelper::showMessage(account::kNoPasswordCipher);
        return;
    }
    // The worker is written before the name is checked, so a name refused by the server stays in
    // the worker until the next tap writes over it.
    QXUser& user = QXUser::sharedUser();
    user.uName = name;
    user.uNickName = nickNameField_ ? nickNameField_->text() : QString("");
    user.uPwd = cipher;
    // An empty name needs no server check and goes straight to the skill step.
    if (name.isEmpty()) {
        openSkillStep();
        return;
    }
    validUserName();
}

void UserRegister3ViewController::validUserName() {
    // The name is read from the field again; gotoAction has just stored the same text in the
    // worker.
    const QString name = nameField_ ? nameField_->text() : QString();
    checking_ = true;
    // The QPointer lets the answer be ignored when the screen has been destroyed before it
    // arrives.
    QPointer<UserRegister3ViewController> self(this);
    QXNetAPIManager::sharedManager().request_ValidUserName(
        name, [self](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (!self)
                return;
            // The flag is cleared before the answer is handled, so after a refusal the worker can
            // tap next again.
            self->checking_ = false;
            self->handleNameCheck(account::answerObject(answer));
        });
}

void UserRegister3ViewController::handleNameCheck(const std::optional<QJsonObject>& answer) {
    // Result 0 means the name is free. Result 1 shows kNameTaken. Every other value shows kFailed.
    const int result = QXHelper::validResult(answer);
    if (result == 0)
        openSkillStep();
    else
        QXHelper::showMessage(result == 1 ? kNameTaken : kFailed);
}

void UserRegister3ViewController::openSkillStep() {
    plat::NavigationController* nav = navigationController();
    // Without a navigation controller the tap does nothing.
    if (!nav)
        return;
    auto* next = new UserRegister4ViewController;
    // The use is set to registration, so the next step's save sends "login/registerWorker".
    next->setSkillUsed(UserRegister4ViewController::kRegistration);
    nav->pushViewController(next, true);
}
