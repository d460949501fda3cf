// Tessaly worker client — paying the deposit that the service asks for after a real-name submission.
#include "account/UserRealDepositViewController.h"

#include "account/UserRealNameSuccessViewController.h"
#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/net/ThreeDES.h"
#include "core/util/MainButton.h"
#include "core/util/Money.h"
#include "core/util/QXHelper.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

namespace {

const char* const kTitle = "支付保证金";
const char* const kEmptyPassword = "支付密码不能为空";
const char* const kPaid = "保证金支付成功";
// A refusal that carries no text of its own still says what happened.
const char* const kPayFailed = "支付失败，请重试";
// The operation a payment goes to, with the worker id, the amount text and the password's
// Triple-DES text.
const QString kPayPath = QStringLiteral("common/toPay");

// Rows are 44 high from y 20, so the password row sits at y 108 and the pay button at 40 + 132 =
// 172.
constexpr int kMargin = 15;
constexpr int kRowHeight = 44;

// Every label starts at the left margin with a fixed geometry; the value labels are moved right of
// their captions afterwards.
plat::Label* rowLabel(const QString& text, QWidget* parent, int y, int width) {
    auto* l = new plat::Label(text, parent);
    l->setFont(plat::systemFont(15));
    l->setTextColor(QColor(0x33, 0x33, 0x33));
    l->setGeometry(kMargin, y, width, kRowHeight);
    return l;
}

} // namespace

UserRealDepositViewController::UserRealDepositViewController(QObject* parent) : SuperViewController(parent) {}

// Numbers are formatted directly; text goes through money::readAmount first, so both kinds end up
// with two decimals.
QString UserRealDepositViewController::moneyText(const QJsonValue& amount) {
    if (amount.isDouble())
        return money::fixed(amount.toDouble());
    return money::fixed(money::readAmount(amount.toString()));
}

void UserRealDepositViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QString::fromUtf8(kTitle));
    QWidget* root = view();
    root->setAttribute(Qt::WA_StyledBackground, true);
    root->setStyleSheet(QStringLiteral("background: rgb(240, 240, 240);"));
    // Before the view has a width, 375 is assumed: the value column is then 375 - 30 - 90 = 255
    // wide.
    const int w = root->width() > 0 ? root->width() : 375;
    const int captionWidth = 90;
    const int valueWidth = w - 2 * kMargin - captionWidth;

    rowLabel(QStringLiteral("保证金金额"), root, 20, captionWidth);
    // The amount is shown once, at load: setMoney does not touch this label, so the amount must be
    // set before the view loads.
    moneyLabel_ = rowLabel(money::yuanText(money::readAmount(money_)), root, 20, valueWidth);
    moneyLabel_->setObjectName(QStringLiteral("moneyLabel"));
    // Moves the value after its caption, to x = 15 + 90 = 105.
    moneyLabel_->move(kMargin + captionWidth, 20);
    moneyLabel_->setTextColor(plat::rgba(0.81, 0, 0));

    rowLabel(QStringLiteral("用户名"), root, 20 + kRowHeight, captionWidth);
    usernameLabel_ = rowLabel(QXUser::sharedUser().uName, root, 20 + kRowHeight, valueWidth);
    usernameLabel_->setObjectName(QStringLiteral("usernameLabel"));
    usernameLabel_->move(kMargin + captionWidth, 20 + kRowHeight);

    rowLabel(QStringLiteral("支付密码"), root, 20 + 2 * kRowHeight, captionWidth);
    pwdTextField_ = new plat::TextField(root);
    pwdTextField_->setObjectName(QStringLiteral("pwdTextField"));
    pwdTextField_->setPlaceholderText(QStringLiteral("请输入支付密码"));
    pwdTextField_->setSecureTextEntry(true);
    // The field sits 4 px inside its 44-high row: at y 112 and 36 high.
    pwdTextField_->setGeometry(kMargin + captionWidth, 20 + 2 * kRowHeight + 4, valueWidth, kRowHeight - 8);

    okBtn_ = new plat::Button(QStringLiteral("支付"), root);
    okBtn_->setObjectName(QStringLiteral("okBtn"));
    mainbutton::style(okBtn_);
    okBtn_->setGeometry(kMargin, 40 + 3 * kRowHeight, w - 2 * kMargin, 45);
    connect(okBtn_, &plat::Button::clicked, this, &UserRealDepositViewController::okAction);
}

void UserRealDepositViewController::okAction() {
    // A deposit is paid once: after the service took it, this screen sends nothing more.
    if (paying_ || paid_ || !pwdTextField_)
        return;
    // An empty password is refused with a message before anything is encrypted.
    const QString password = pwdTextField_->text();
    if (password.isEmpty())
        return QXHelper::showMessage(QString::fromUtf8(kEmptyPassword));
    const QString cipher = ThreeDES::encrypt3DES(password);
    // Without the cipher there is no password to send: an empty one must never go out.
    if (cipher.isEmpty())
        return QXHelper::showMessage(account::kNoPasswordCipher);
    // Setting the flag and disabling the button before sending means a second tap does nothing
    // until the answer arrives.
    paying_ = true;
    if (okBtn_)
        okBtn_->setEnabled(false);
    const QVariantMap params{{"workerId", workerId_}, {"money", money_}, {"payPwd", cipher}};
    // The weak pointer drops an answer that arrives after the screen has gone.
    QPointer<UserRealDepositViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        kPayPath, params,
        [self](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (self)
                self->handlePayment(account::answerObject(answer));
        },
        true);
}

void UserRealDepositViewController::handlePayment(const std::optional<QJsonObject>& answer) {
    // The flag is cleared whatever the outcome, so okAction is open again unless the payment
    // succeeded.
    paying_ = false;
    // Only a result of 1 counts as paid; paid_ then blocks every later tap and the button stays
    // disabled.
    if (QXHelper::validResult(answer) == 1) {
        paid_ = true;
        QXHelper::showMessage(QString::fromUtf8(kPaid));
        if (plat::NavigationController* nav = navigationController())
            nav->pushViewController(new UserRealNameSuccessViewController, true);
        return;
    }
    // Any other outcome, including no answer at all, enables the button again for another try.
    if (okBtn_)
        okBtn_->setEnabled(true);
    // Shows the service's "MESSAGE" when it has one; otherwise, or without an answer, the generic
    // failure text.
    const QString message = answer ? getNotNullString(answer->value("MESSAGE").toVariant()) : QString();
    QXHelper::showMessage(message.isEmpty() ? QString::fromUtf8(kPayFailed) : message);
}
