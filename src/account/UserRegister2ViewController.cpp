// Tessaly worker client — registration and recovery, step 2: the SMS code, its resend countdown and check.
#include "account/UserRegister2ViewController.h"

#include "account/AccountForms.h"
#include "account/UserFindPwd3ViewController.h"
#include "account/UserRegister3ViewController.h"
#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/QXHelper.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const char* const kRegisterTitle = "注册";
const char* const kFindPwdTitle = "找回密码";
const char* const kSentTo = "已向 %1 发送短信验证码";
const char* const kCodePlaceholder = "请输入短信验证码";
const char* const kResend = "重新发送";
const char* const kNext = "下一步";
const char* const kSeconds = "%1秒";
const char* const kSendFailed = "短信验证码发送失败，请重试。";
const char* const kEmptyCode = "请输入短信验证码";
const char* const kCheckFailed = "验证失败，请重试";

const char* const kCheckPath = "common/checkNoteMsg";

} // namespace

UserRegister2ViewController::UserRegister2ViewController(QObject* parent) : SuperViewController(parent) {}

UserRegister2ViewController::~UserRegister2ViewController() = default;

// Returns null unless a countdown is running, both once the timer has been invalidated and before
// any timer exists.
plat::Timer* UserRegister2ViewController::countdownTimer() const {
    return timer_ && timer_->isValid() ? timer_.data() : nullptr;
}

void UserRegister2ViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    // A non-zero useType means password recovery; the same value later chooses the next screen in
    // handleCheck.
    setTitle(QXUser::sharedUser().useType != 0 ? kFindPwdTitle : kRegisterTitle);
    allCount_ = kCountStart;

    QVBoxLayout* layout = account::formLayout(view());
    phoneLabel_ = account::addLabel(layout, "phoneLabel", QString(kSentTo).arg(QXUser::sharedUser().phone));

    identifierField_ = account::addField(layout, "identifierField", kCodePlaceholder);
    identifierField_->setKeyboardType(plat::TextField::NumberPad);
    // The countdown label and the resend button are appended to the code field's own row, so they
    // sit to its right.
    QWidget* row = identifierField_->parentWidget();
    timeLabel_ = new plat::Label(row);
    timeLabel_->setObjectName("timeLabel");
    timeLabel_->setFont(plat::systemFont(14));
    timeLabel_->setTextColor(QColor(0x99, 0x99, 0x99));
    timeLabel_->setFixedWidth(40);
    row->layout()->addWidget(timeLabel_);
    identifierBtn_ = new plat::Button(kResend, row);
    identifierBtn_->setObjectName("identifierBtn");
    identifierBtn_->setTitleFont(plat::systemFont(14));
    identifierBtn_->setTitleColor(account::themeRed());
    identifierBtn_->setTitleColor(QColor(0xbb, 0xbb, 0xbb), plat::Button::Disabled);
    identifierBtn_->setFixedWidth(72);
    row->layout()->addWidget(identifierBtn_);
    connect(identifierBtn_, &plat::Button::clicked, this, [this] { getIdentifierAction(); });

    auto* next = account::addRedButton(layout, "nextButton", kNext);
    connect(next, &plat::Button::clicked, this, [this] { gotoAction(); });
    layout->addStretch(1);

    // Loading the view starts the first countdown, and that call sends the first SMS; uuid_,
    // captchaString_ and type_ must therefore be set before the view loads.
    getPhoneIdentifier();
}

// Each call uses the current count, then lowers it. For a start of 3: the first call sends and
// shows "2秒", the next tick shows "1秒", and the tick after that clears the label, enables "重新发送"
// and stops the timer.
void UserRegister2ViewController::getPhoneIdentifier() {
    const int value = allCount_;
    --allCount_;
    if (value == 1) {
        if (timeLabel_)
            timeLabel_->setText(QString(""));
        if (identifierBtn_)
            identifierBtn_->setEnabled(true);
        if (timer_)
            timer_->invalidate();
        timer_ = nullptr;
        return;
    }
    if (identifierBtn_)
        identifierBtn_->setEnabled(false);
    // The send happens only on the call that begins a countdown, never on the ticks that follow.
    if (value == kCountStart)
        sendNoteMsg();
    if (timeLabel_)
        timeLabel_->setText(QString(kSeconds).arg(allCount_));
    // One timer per countdown, owned by the screen: it stops when the screen goes.
    if (!timer_ || !timer_->isValid())
        timer_ = plat::Timer::scheduled(this, 1.0, true, [this](plat::Timer*) { getPhoneIdentifier(); });
}

void UserRegister2ViewController::sendNoteMsg() {
    QVariantMap params{{"uuid", uuid_}, {"phone", QXUser::sharedUser().phone}, {"vcode", captchaString_}};
    // "type" is sent only when type_ is exactly "0"; for any other value the key is left out.
    if (type_ == "0")
        params.insert("type", "0");
    // The outcome needs nothing of the screen: a failed send is told also after the worker has left it.
    QXNetAPIManager::sharedManager().request_getPhoneIdentifier(
        params, [](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            // The countdown runs on either way, so the worker can send again once it ends.
            if (QXHelper::validResult(account::answerObject(answer)) != 0)
                QXHelper::showMessage(kSendFailed);
        });
}

// Restarting from kCountStart is what makes the next getPhoneIdentifier call send a new message.
void UserRegister2ViewController::getIdentifierAction() {
    if (timer_ && timer_->isValid())
        return; // a countdown runs: no second send before it ends
    allCount_ = kCountStart;
    getPhoneIdentifier();
}

// checking_ blocks a second check until the answer comes back; the entered code is captured, so
// the next screen gets the code that was checked even if the field is changed meanwhile.
void UserRegister2ViewController::gotoAction() {
    if (checking_)
        return;
    const QString code = identifierField_ ? identifierField_->text() : QString();
    if (code.isEmpty()) {
        QXHelper::showMessage(kEmptyCode);
        return;
    }
    checking_ = true;
    QPointer<UserRegister2ViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        kCheckPath, {{"noteMsg", code}, {"phone", QXUser::sharedUser().phone}},
        [self, code](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (!self)
                return;
            self->checking_ = false;
            self->handleCheck(account::answerObject(answer), code);
        });
}

// Both next screens receive the checked code; useType decides which one is pushed, and nothing is
// pushed without a navigation controller.
void UserRegister2ViewController::handleCheck(const std::optional<QJsonObject>& answer, const QString& code) {
    if (QXHelper::validResult(answer) != 0) {
        QXHelper::showMessage(kCheckFailed);
        return;
    }
    plat::NavigationController* nav = navigationController();
    if (!nav)
        return;
    if (QXUser::sharedUser().useType != 0) {
        auto* next = new UserFindPwd3ViewController;
        next->setPhoneIdentifier(code);
        nav->pushViewController(next, true);
    } else {
        auto* next = new UserRegister3ViewController;
        next->setPhoneIdentifier(code);
        nav->pushViewController(next, true);
    }
}
