// Tessaly worker client — the yes-or-no popup of the order detail: the cancel confirmation and, with
// its pick-up texts, the pick-up confirmation.
#include "orders/CancelOrderTipView.h"

#include "core/util/MainButton.h"
#include "core/util/QXHelper.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
constexpr int kPadding = 15;
constexpr int kButtonHeight = 40;

// Runs once during static initialisation, so the popup can be built by its name; the factory
// ignores the QObject it is handed.
const bool kRegistered = [] {
    QXHelper::registerView(QStringLiteral("CancelOrderTipView"),
                           [](QObject*) { return new CancelOrderTipView; });
    return true;
}();

// A filled button takes the shared main-button style (used for the confirm button); otherwise it
// is white with a thin grey border and grey title.
plat::Button* makeButton(QWidget* parent, const char* name, const QString& title, bool filled) {
    auto* button = new plat::Button(parent);
    button->setObjectName(QLatin1String(name));
    button->setTitle(title);
    button->setTitleFont(plat::systemFont(16));
    button->setCornerRadius(5);
    if (filled) {
        mainbutton::style(button);
    } else {
        button->setBackgroundColor(Qt::white);
        button->setBorder(0.5, QColor(200, 200, 200));
        button->setTitleColor(QColor(90, 90, 90));
    }
    return button;
}
} // namespace

CancelOrderTipView::CancelOrderTipView(QWidget* parent) : QWidget(parent) {
    Q_UNUSED(kRegistered);
    // Keeps the corners outside the rounded rectangle drawn in paintEvent see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    titleLabel_ = new plat::Label(this);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setFont(plat::boldSystemFont(17));
    titleLabel_->setAlignment(Qt::AlignHCenter);
    titleLabel_->setText(QStringLiteral("取消订单"));
    contentLabel_ = new plat::Label(this);
    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    contentLabel_->setFont(plat::systemFont(14));
    contentLabel_->setTextColor(QColor(90, 90, 90));
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setAlignment(Qt::AlignHCenter);
    contentLabel_->setText(QStringLiteral("确定要取消该订单吗？"));
    // The left button says "取消" and reports false; the right one, backButton_, confirms and
    // reports true, so both start as a cancel-order question.
    cancelButton_ = makeButton(this, "cancelButton", QStringLiteral("取消"), false);
    backButton_ = makeButton(this, "backButton", QStringLiteral("确定"), true);
    // Both buttons go through buttonAction, where the sender alone decides the answer.
    connect(backButton_, &QAbstractButton::clicked, this, [this] { buttonAction(backButton_); });
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { buttonAction(cancelButton_); });
    // The popup is 10 pixels narrower than the screen on each side and a fixed kHeight (150) tall.
    resize(plat::Application::screenSize().width() - 20, kHeight);
}

void CancelOrderTipView::setTakeDeliveryTip(bool takeDelivery) {
    takeDeliveryTip_ = takeDelivery;
    // Only true rewrites the texts, so calling false after true clears the flag but leaves the
    // pick-up texts in place.
    if (!takeDelivery)
        return;
    backButton_->setTitle(QStringLiteral("提货"));
    titleLabel_->setText(QStringLiteral("提示"));
    contentLabel_->setText(QStringLiteral("请确认货物是否和订单描述一致，确认提货后将无法退单"));
}

void CancelOrderTipView::buttonAction(QObject* sender) {
    // With no block set a tap does nothing; any sender other than backButton_ is reported as
    // false.
    if (block_)
        block_(sender == backButton_);
}

void CancelOrderTipView::resizeEvent(QResizeEvent*) {
    const int w = width();
    const int inner = std::max(0, w - 2 * kPadding);
    titleLabel_->setGeometry(kPadding, 12, inner, 24);
    // With the default height of 150 the content label starts at y 40 and gets 150 - 40 - 40 - 20
    // = 50 pixels.
    contentLabel_->setGeometry(kPadding, 40, inner, height() - 40 - kButtonHeight - 20);
    // The two buttons share the inner width with one padding between them: a 355-pixel popup has
    // inner 325, so each button is (325 - 15) / 2 = 155 wide and the second starts at x 30 + 155 =
    // 185.
    const int buttonWidth = std::max(0, (inner - kPadding) / 2);
    // With height 150 the buttons sit at y 150 - 40 - 12 = 98, leaving 12 pixels below them.
    const int y = height() - kButtonHeight - 12;
    cancelButton_->setGeometry(kPadding, y, buttonWidth, kButtonHeight);
    backButton_->setGeometry(kPadding * 2 + buttonWidth, y, buttonWidth, kButtonHeight);
}

void CancelOrderTipView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Only the rounded rectangle (radius 8) is filled white; the rest of the widget is left
    // unpainted.
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, Qt::white);
}
