// Tessaly worker client — registration and recovery, step 1: the mobile number and the picture captcha.
#include "account/UserRegisterViewController.h"

#include "account/AccountForms.h"
#include "account/TessalyViewController.h"
#include "account/UserRegister2ViewController.h"
#include "app/CaptchaView.h"
#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/QXHelper.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QVBoxLayout>

// Log category for this flow; handlePhoneCheck logs through it once step 2 has been pushed.
Q_LOGGING_CATEGORY(lcRegister, "tessaly.account.register")

namespace {

// Screen texts; where there are two texts for one role, isRecovery() chooses between them, taking
// the recovery text whenever useType is not 0.
const char* const kRegisterTitle = "注册";
const char* const kFindPwdTitle = "找回密码";
const char* const kRegisterPlaceholder = "请输入手机号码";
const char* const kFindPwdPlaceholder = "填写找回手机号码";
const char* const kCaptchaPlaceholder = "请输入图片验证码";
const char* const kRegisterNext = "同意协议并继续";
const char* const kFindPwdNext = "下一步";
const char* const kAgreeText = "我已阅读并同意";
const char* const kAgreementLink = "《用户注册协议》";
const char* const kCaptchaFailed = "重新获取";
const char* const kWrongPhone = "手机号码格式不正确";
const char* const kWrongCaptcha = "请输入正确的验证码";
const char* const kPhoneTaken = "手机号码已被使用，请重新填写手机号码。";
const char* const kPhoneUnknown = "手机号码尚未注册，请重新填写手机号码。";
const char* const kFailed = "操作失败，请重试。";

// Vertical space that recovery adds in place of the hidden agreement strip, so the next button
// still sits below the captcha row.
constexpr int kAgreeTopRecovery = 20;
// Fixed size of the captcha view; the refresh button laid over it takes the same size, so a tap
// anywhere on the captcha fetches a new one.
constexpr int kCaptchaWidth = 110;
constexpr int kCaptchaHeight = 40;

// Any useType other than 0 counts as recovery, so a value of 2 also gets the recovery texts and
// the recovery phone check.
bool isRecovery() {
    return QXUser::sharedUser().useType != 0;
}

} // namespace

UserRegisterViewController::UserRegisterViewController(QObject* parent) : SuperViewController(parent) {}

// Builds the form top to bottom (phone field, captcha row, agreement strip, red next button,
// stretch) and ends by requesting the first captcha.
void UserRegisterViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    const bool recovery = isRecovery();
    setTitle(recovery ? kFindPwdTitle : kRegisterTitle);

    QVBoxLayout* layout = account::formLayout(view());
    phoneField_ =
        account::addField(layout, "phoneField", recovery ? kFindPwdPlaceholder : kRegisterPlaceholder);
    phoneField_->setKeyboardType(plat::TextField::NumberPad);

    // The captcha field with the captcha beside it; a tap on the captcha fetches a new one.
    identifiField_ = account::addField(layout, "identifiField", kCaptchaPlaceholder);
    // The captcha view joins the row that addField built around the field, so this relies on the
    // field having a parent with a layout.
    QWidget* captchaRow = identifiField_->parentWidget();
    identifierView_ = new CaptchaView(captchaRow);
    identifierView_->setFixedSize(kCaptchaWidth, kCaptchaHeight);
    captchaRow->layout()->addWidget(identifierView_);
    // A child of the captcha view and sized to it, so it lies on top and takes the tap;
    // CaptchaView accepts and ignores presses on itself.
    auto* reget = new plat::Button(identifierView_);
    reget->setObjectName("regetIdentifierButton");
    reget->setGeometry(0, 0, kCaptchaWidth, kCaptchaHeight);
    connect(reget, &plat::Button::clicked, this, [this] { regetIdentifierAction(); });

    // The agreement strip: the check box and the link to the agreement.
    agreeView_ = new QWidget(view());
    agreeView_->setObjectName("agreeView");
    auto* strip = new QHBoxLayout(agreeView_);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(4);
    agreeBtn_ = new plat::Button(agreeView_);
    agreeBtn_->setObjectName("agreeBtn");
    // Unchecked and checked box glyphs; the Selected state shows the second, so toggling the
    // selection is what draws the tick.
    agreeBtn_->setTitle(QStringLiteral("☐"));
    agreeBtn_->setTitle(QStringLiteral("☑"), plat::Button::Selected);
    agreeBtn_->setTitleColor(account::themeRed());
    agreeBtn_->setTitleFont(plat::systemFont(18));
    agreeBtn_->setFixedSize(28, 28);
    strip->addWidget(agreeBtn_);
    auto* agreeLabel = new plat::Label(kAgreeText, agreeView_);
    agreeLabel->setFont(plat::systemFont(13));
    agreeLabel->setTextColor(QColor(0x66, 0x66, 0x66));
    strip->addWidget(agreeLabel);
    auto* link = new plat::Button(kAgreementLink, agreeView_);
    link->setObjectName("showAgreeButton");
    link->setTitleColor(account::themeRed());
    link->setTitleFont(plat::systemFont(13));
    strip->addWidget(link);
    strip->addStretch(1);
    // In recovery the strip is built but never added to the layout and stays hidden; agreeBtn_ is
    // still selected below, so the next button stays enabled.
    if (recovery) {
        agreeView_->hide();
        layout->addSpacing(kAgreeTopRecovery);
    } else {
        layout->addWidget(agreeView_);
    }
    connect(agreeBtn_, &plat::Button::clicked, this, [this] { agreeAction(); });
    connect(link, &plat::Button::clicked, this, [this] { showAgreeAction(); });

    getAgreeBtn_ = account::addRedButton(layout, "getAgreeBtn", recovery ? kFindPwdNext : kRegisterNext);
    connect(getAgreeBtn_, &plat::Button::clicked, this, [this] { getIdentifierAction(); });
    layout->addStretch(1);

    // The agreement starts accepted with the next button enabled; agreeAction toggles the two
    // together from here on.
    agreeBtn_->setSelected(true);
    account::setRedButtonEnabled(getAgreeBtn_, true);
    getIdentifier();
}

void UserRegisterViewController::getIdentifier() {
    // The serial is increased before the request goes out, and self is a guarded pointer, so an
    // answer that arrives after the controller is deleted is dropped.
    const quint64 serial = ++captchaSerial_;
    QPointer<UserRegisterViewController> self(this);
    QXNetAPIManager::sharedManager().request_IdentifierImage(
        [self, serial](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            // Only the newest captcha counts: an older one answering late would not match what shows.
            if (self && serial == self->captchaSerial_)
                self->handleCaptcha(account::answerObject(answer));
        });
}

// On a nonzero code from validCode the view shows the retry text instead of a captcha, and nothing
// else is changed.
void UserRegisterViewController::handleCaptcha(const std::optional<QJsonObject>& answer) {
    if (QXHelper::validCode(answer) != 0) {
        if (identifierView_)
            identifierView_->setChangeString(kCaptchaFailed);
        return;
    }
    // The server's captcha text and its UUID, both handed to step 2; going through QVariant yields
    // digits for a numeric JSON value and the text as is for a string.
    identifierString_ = answer->value("VCODE").toVariant().toString();
    uuid_ = answer->value("UUID").toVariant().toString();
    if (identifierView_)
        identifierView_->setChangeString(identifierString_);
}

void UserRegisterViewController::regetIdentifierAction() {
    getIdentifier();
}

// agreeBtn_ is a QPointer, so once the button is deleted the action does nothing.
void UserRegisterViewController::agreeAction() {
    if (!agreeBtn_)
        return;
    // The next button's enabled state follows the box: unticking disables it and ticking enables
    // it again.
    agreeBtn_->setSelected(!agreeBtn_->isSelected());
    account::setRedButtonEnabled(getAgreeBtn_, agreeBtn_->isSelected());
}

// Pushes the agreement screen; when there is no navigation controller nothing happens.
void UserRegisterViewController::showAgreeAction() {
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(new TessalyViewController, true);
}

// While a phone check is in flight, taps are ignored. The checks run in order: phone format, then
// the captcha, then the server's phone check.
void UserRegisterViewController::getIdentifierAction() {
    if (checking_)
        return;
    const QString phone = phoneField_ ? phoneField_->text() : QString();
    if (!QXHelper::DetermineWhetherCorrectMobileNumber(phone)) {
        QXHelper::showMessage(kWrongPhone);
        return;
    }
    // Until a captcha has arrived nothing typed matches, not even an empty text.
    const QString typed = identifiField_ ? identifiField_->text() : QString();
    // Both sides are lowercased, so a captcha of "aB3x" is matched by "AB3X".
    if (identifierString_.isEmpty() || typed.toLower() != identifierString_.toLower()) {
        QXHelper::showMessage(kWrongCaptcha);
        return;
    }
    validPhone();
}

// checking_ is set before the request and cleared only in the callback, and only if the controller
// still exists by then.
void UserRegisterViewController::validPhone() {
    const QString phone = phoneField_ ? phoneField_->text() : QString();
    checking_ = true;
    QPointer<UserRegisterViewController> self(this);
    QXNetAPIManager::sharedManager().request_ValidPhone(
        phone, [self, phone](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (!self)
                return;
            self->checking_ = false;
            self->handlePhoneCheck(account::answerObject(answer), phone);
        });
}

void UserRegisterViewController::handlePhoneCheck(const std::optional<QJsonObject>& answer,
                                                  const QString& phone) {
    // The two flows want opposite results: registration goes on only on 0 and recovery only on 1.
    // A 1 in registration shows the taken text, a 0 in recovery shows the unknown text, and any
    // other result shows the general failure text.
    const int result = QXHelper::validResult(answer);
    const bool recovery = isRecovery();
    const int goOn = recovery ? 1 : 0;
    if (result != goOn) {
        if (result == 1)
            QXHelper::showMessage(kPhoneTaken);
        else if (result == 0)
            QXHelper::showMessage(kPhoneUnknown);
        else
            QXHelper::showMessage(kFailed);
        return;
    }
    auto* next = new UserRegister2ViewController;
    next->setCaptchaString(identifierString_);
    next->setUuid(uuid_);
    // Registration passes the type "0" to step 2 and recovery passes an empty type.
    next->setType(recovery ? QString("") : QString("0"));
    // The shared user's phone is set only after the check has passed, and before step 2 opens.
    QXUser::sharedUser().phone = phone;
    // Without a navigation controller step 2 is never shown, so it is deleted here instead of
    // being left unowned.
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(next, true);
    else
        delete next;
    qCInfo(lcRegister) << "phone accepted, step 2 opens";
}
