// Tessaly worker client — the deposit refund: what it takes, and the refund request.
#include "account/DepositExplainViewController.h"

#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIClient.h"
#include "core/util/MainButton.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {
// The title and explanation text shown in "explainLabel".
const char* const kTitle = "提取保证金";
const char* const kExplanation = "1. 保证金用于保障服务质量，提取后将无法继续接单。\n"
                                 "2. 申请提取前，请确认您没有未完成的订单。\n"
                                 "3. 申请提交后，平台将在7个工作日内审核并退还保证金。";
// A request that got no answer must not look like a tap that did nothing.
const char* const kNoAnswer = "申请失败，请检查网络后重试";
// The refund endpoint, requested with GET and the user's workerId.
const QString kRefundPath = QStringLiteral("center/toRefund");
} // namespace

DepositExplainViewController::DepositExplainViewController(QObject* parent) : SuperViewController(parent) {}

// Maps the server's RESULT codes 0 to 3 to toast texts; any other code gives an empty string.
QString DepositExplainViewController::refundText(int result) {
    switch (result) {
    case 0:
        return QStringLiteral("申请失败");
    case 1:
        return QStringLiteral("申请成功");
    case 2:
        return QStringLiteral("您已经申请过了");
    case 3:
        return QStringLiteral("您还有未完成的订单，不能申请");
    default:
        return QString();
    }
}

void DepositExplainViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QString::fromUtf8(kTitle));
    QWidget* root = view();
    // The view may have no width yet when it loads; 375 is used then.
    const int w = root->width() > 0 ? root->width() : 375;
    auto* text = new plat::Label(QString::fromUtf8(kExplanation), root);
    text->setObjectName(QStringLiteral("explainLabel"));
    text->setFont(plat::systemFont(15));
    text->setTextColor(QColor(0x33, 0x33, 0x33));
    text->setNumberOfLines(0);
    text->setGeometry(15, 20, w - 30, 120);
    auto* button = new plat::Button(QStringLiteral("申请"), root);
    button->setObjectName(QStringLiteral("refundButton"));
    mainbutton::style(button);
    button->setGeometry(15, 160, w - 30, 45);
    connect(button, &plat::Button::clicked, this, &DepositExplainViewController::buttonAction);
    refundButton_ = button;
}

// applying_ and the disabled button stop a second tap from sending a second request while one is
// in flight; handleRefund resets both.
void DepositExplainViewController::buttonAction() {
    if (applying_)
        return;
    applying_ = true;
    if (refundButton_)
        refundButton_->setEnabled(false);
    // An answer that arrives after the controller is destroyed is dropped.
    QPointer<DepositExplainViewController> self(this);
    QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(
        kRefundPath, {{"workerId", QXUser::sharedUser().uid}}, QXNetAPIClient::Get,
        [self](const QJsonValue& answer, const std::optional<NetError>& error) {
            // A network error is passed as nullopt, which handleRefund treats as no answer.
            if (self)
                self->handleRefund(error ? std::nullopt : account::answerObject(answer));
        });
}

void DepositExplainViewController::handleRefund(const std::optional<QJsonObject>& answer) {
    // The button is re-enabled before the answer is checked, so it can be tapped again after any
    // outcome, failures included.
    applying_ = false;
    if (refundButton_)
        refundButton_->setEnabled(true);
    // No answer, or a "RESULT" that cannot be read, is a failure rather than an outcome.
    if (!answer || QXHelper::outcomeUnreadable(*answer, QStringLiteral("RESULT"))) {
        showToast(QString::fromUtf8(kNoAnswer));
        return;
    }
    // An outcome outside the known four shows nothing.
    showToast(refundText(QXHelper::validResult(answer)));
}
