// Tessaly worker client — the confirm box: a panel with a message and two buttons, shown as a child screen
// over its caller, reporting the pressed button's tag.
#include "app/QXMessageBoxView.h"

#include "core/util/MainButton.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
// The message text is fixed here; callers can reach it only through messageLabel().
const char* const kMessage = "确定要退出当前帐号吗？";
const char* const kOkTitle = "确定";
const char* const kCancelTitle = "取消";
constexpr int kPanelMargin = 30;
constexpr int kPadding = 15;
constexpr int kButtonHeight = 40;
// Shared by the panel's painted corners and both buttons.
constexpr double kCornerRadius = 5;

// The rounded white panel (corner radius 5, clipped).
class Panel : public QWidget {
public:
    // A translucent background leaves the area outside the rounded path unpainted, so the dimmed
    // box shows at the corners.
    explicit Panel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        p.fillPath(path, Qt::white);
    }
};
} // namespace

QXMessageBoxView::QXMessageBoxView(QObject* parent) : plat::ViewController(parent) {}

void QXMessageBoxView::viewDidLoad() {
    QWidget* root = view();
    root->setObjectName(QStringLiteral("QXMessageBoxView"));
    root->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector limits the dimming colour to the box's root view, so the panel and buttons
    // don't inherit it.
    root->setStyleSheet(QStringLiteral("#QXMessageBoxView { background: rgba(0, 0, 0, 110); }"));
    messageView_ = new Panel(root);
    messageView_->setObjectName(QStringLiteral("messageView"));
    messageLabel_ = new plat::Label(QString::fromUtf8(kMessage), messageView_);
    messageLabel_->setObjectName(QStringLiteral("messageLabel"));
    messageLabel_->setFont(plat::systemFont(16));
    messageLabel_->setAlignment(Qt::AlignCenter);
    messageLabel_->setNumberOfLines(0);
    okButton_ = new plat::Button(QString::fromUtf8(kOkTitle), messageView_);
    okButton_->setObjectName(QStringLiteral("okButton"));
    // These tags are the values the delegate receives.
    plat::setTag(okButton_, kOkTag);
    mainbutton::style(okButton_);
    okButton_->setCornerRadius(kCornerRadius);
    cancelButton_ = new plat::Button(QString::fromUtf8(kCancelTitle), messageView_);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    plat::setTag(cancelButton_, kCancelTag);
    cancelButton_->setTitleColor(QColor(0x66, 0x66, 0x66));
    cancelButton_->setBackgroundColor(Qt::white);
    cancelButton_->setCornerRadius(kCornerRadius);
    cancelButton_->setBorder(0.5, QColor(0xcc, 0xcc, 0xcc));
    connect(okButton_, &plat::Button::clicked, this, [this] { buttonAction(okButton_); });
    connect(cancelButton_, &plat::Button::clicked, this, [this] { buttonAction(cancelButton_); });
}

void QXMessageBoxView::setDelegate(QXMessageDelegate* delegate) {
    delegate_ = delegate;
    // dynamic_cast detects whether the delegate is also a QObject. Only then can a QPointer notice
    // its destruction; any other delegate is kept as a raw pointer.
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsQObject_ = delegateObject_ != nullptr;
}

QXMessageDelegate* QXMessageBoxView::delegate() const {
    // A QObject delegate that has been destroyed leaves the QPointer null, so null is returned
    // instead of the dangling raw pointer.
    if (delegateIsQObject_ && !delegateObject_)
        return nullptr;
    return delegate_;
}

void QXMessageBoxView::show(plat::ViewController* caller) {
    if (!caller)
        return;
    QWidget* box = view();
    QWidget* callerView = caller->view();
    // The box falls back to the caller's size only when the caller has not sized its view.
    if (box->size().isEmpty() || box->width() <= 0)
        box->resize(callerView->size());
    // Centres the panel vertically. For example, a 600 px caller gives (600 - 140) / 2 = 230.
    topHeight_ = (callerView->height() - kPanelHeight) / 2;
    // Reparented onto the caller's view at its origin, then raised so it covers that view's other
    // children.
    box->setParent(callerView);
    box->move(0, 0);
    layoutPanel();
    box->show();
    box->raise();
    caller->addChildViewController(this);
}

void QXMessageBoxView::viewDidLayoutSubviews() {
    layoutPanel();
}

void QXMessageBoxView::layoutPanel() {
    if (!messageView_)
        return;
    // For example, a 375 px box gives a panel 315 wide and an inner width of 285. The label is 140
    // - 40 - 45 = 55 high, and each button is (285 - 15) / 2 = 135 wide at y 85, with cancel at x
    // 15 and ok at x 165.
    const int w = std::max(0, view()->width() - 2 * kPanelMargin);
    messageView_->setGeometry(kPanelMargin, topHeight_, w, kPanelHeight);
    const int inner = std::max(0, w - 2 * kPadding);
    messageLabel_->setGeometry(kPadding, kPadding, inner, kPanelHeight - kButtonHeight - 3 * kPadding);
    const int buttonWidth = std::max(0, (inner - kPadding) / 2);
    const int y = kPanelHeight - kButtonHeight - kPadding;
    cancelButton_->setGeometry(kPadding, y, buttonWidth, kButtonHeight);
    okButton_->setGeometry(2 * kPadding + buttonWidth, y, buttonWidth, kButtonHeight);
}

void QXMessageBoxView::buttonAction(plat::Button* sender) {
    if (QXMessageDelegate* d = delegate())
        d->QXMessageButtonClick(plat::tag(sender));
    // The delegate is told before the box goes away.
    dismiss();
}

void QXMessageBoxView::dismiss() {
    // viewIfLoaded means dismissing never builds a view that was never shown. The box leaves the
    // caller's view before the controller detaches.
    if (QWidget* box = viewIfLoaded()) {
        box->hide();
        box->setParent(nullptr);
    }
    removeFromParentViewController();
    // A button's own tap may be what asks: the box goes once that tap is over.
    deleteLater();
}
