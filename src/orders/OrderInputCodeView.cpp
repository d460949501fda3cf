// Tessaly worker client — the customer-code popup: asks for the code the customer received for the
// order and checks it with the server ("center/checkNoteMsg").
#include "orders/OrderInputCodeView.h"

#include "core/net/QXNetAPIClient.h"
#include "core/util/MainButton.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
// Left and right inset shared by the title, the field and the button; each child is the view's
// width minus twice this.
constexpr int kPadding = 15;

// Runs once during static initialization so QXHelper can build the popup by the name
// "OrderInputCodeView". The factory ignores its QObject argument and returns a view with no
// parent.
const bool kRegistered = [] {
    QXHelper::registerView(QStringLiteral("OrderInputCodeView"),
                           [](QObject*) { return new OrderInputCodeView; });
    return true;
}();
} // namespace

OrderInputCodeView::OrderInputCodeView(QWidget* parent) : QWidget(parent) {
    // Marks kRegistered as used so the otherwise unread registration flag draws no warning.
    Q_UNUSED(kRegistered);
    // The widget paints only a rounded rectangle, so the corners outside it stay see-through
    // instead of showing a square backdrop.
    setAttribute(Qt::WA_TranslucentBackground);
    titleLabel_ = new plat::Label(this);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setFont(plat::boldSystemFont(15));
    titleLabel_->setAlignment(Qt::AlignHCenter);
    titleLabel_->setText(QStringLiteral("请输入客户收到的验证码"));
    codeTextField_ = new plat::TextField(this);
    codeTextField_->setObjectName(QStringLiteral("codeTextField"));
    codeTextField_->setPlaceholderText(QStringLiteral("验证码"));
    codeTextField_->setKeyboardType(plat::TextField::NumberPad);
    codeTextField_->setFont(plat::systemFont(15));
    nextButton_ = new plat::Button(this);
    nextButton_->setObjectName(QStringLiteral("nextButton"));
    nextButton_->setTitle(QStringLiteral("下一步"));
    mainbutton::style(nextButton_);
    nextButton_->setCornerRadius(5);
    // Enabled exactly while the field holds 4 or more characters, starting from its current text.
    updateNextButton(codeTextField_->text());
    connect(codeTextField_, &plat::TextField::textDidChange, this, &OrderInputCodeView::updateNextButton);
    connect(nextButton_, &QAbstractButton::clicked, this, &OrderInputCodeView::validCode);
    // Width is 20 less than the screen's. The fixed kHeight of 100 holds the three rows laid out
    // in resizeEvent, whose button ends at 94.
    resize(plat::Application::screenSize().width() - 20, kHeight);
}

void OrderInputCodeView::updateNextButton(const QString& text) {
    // For example, "123" (3 characters) leaves the button disabled, and "1234" enables it.
    nextButton_->setEnabled(text.length() >= kMinCodeLength);
}

void OrderInputCodeView::validCode() {
    // The code is captured by value for the callback, so the block receives the exact text that
    // was sent even if the field is edited before the answer arrives.
    const QString code = codeTextField_->text();
    const QVariantMap params{{QStringLiteral("orderId"), oId_}, {QStringLiteral("noteMsg"), code}};
    QPointer<OrderInputCodeView> self(this);
    QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(
        QStringLiteral("center/checkNoteMsg"), params, QXNetAPIClient::Get,
        [self, code](const QJsonValue& answer, const std::optional<NetError>& error) {
            // A popup closed meanwhile has nobody left to tell.
            if (!self)
                return;
            // A transport error, an answer that is not an object and an unreadable RESULT all give
            // the same toast, and the popup stays open with the typed code.
            if (error || !answer.isObject() ||
                QXHelper::outcomeUnreadable(answer.toObject(), QStringLiteral("RESULT"))) {
                showToast(QStringLiteral("验证失败"));
                return;
            }
            // A result of 0 hands the sent code to the block, 1 means the code is wrong, and -1 is
            // a generic failure. Any other value ends silently.
            switch (QXHelper::validResult(answer.toObject())) {
            case 0:
                // With no block set, an accepted code changes nothing on screen.
                if (self->block_)
                    self->block_(code);
                break;
            case 1:
                showToast(QStringLiteral("验证码错误"));
                break;
            case -1: // no outcome at all
                showToast(QStringLiteral("验证失败"));
                break;
            default:
                break;
            }
        });
}

void OrderInputCodeView::resizeEvent(QResizeEvent*) {
    // Clamped at 0 so a view narrower than 30 gives its children zero width rather than a negative
    // width.
    const int inner = std::max(0, width() - 2 * kPadding);
    titleLabel_->setGeometry(kPadding, 6, inner, 22);
    codeTextField_->setGeometry(kPadding, 30, inner, 30);
    nextButton_->setGeometry(kPadding, 64, inner, 30);
}

void OrderInputCodeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The popup is there to take the code: the cursor waits in the field.
    codeTextField_->setFocus(Qt::PopupFocusReason);
}

void OrderInputCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Corner radius 8. Everything outside the rounded path is left unpainted.
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, Qt::white);
}
