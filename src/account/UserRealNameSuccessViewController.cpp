// Tessaly worker client — the waiting page after a real-name submission ("等待审核").
#include "account/UserRealNameSuccessViewController.h"

#include "core/util/MainButton.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"

UserRealNameSuccessViewController::UserRealNameSuccessViewController(QObject* parent)
    : SuperViewController(parent) {}

void UserRealNameSuccessViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("等待审核"));
    QWidget* root = view();
    // Before the view has a width, 375 is used for the layout, so the icon sits at x (375 − 80) /
    // 2 = 147.
    const int w = root->width() > 0 ? root->width() : 375;
    auto* icon = new plat::ImageView(plat::imageNamed(QStringLiteral("success"), {80, 80}), root);
    icon->setGeometry((w - 80) / 2, 50, 80, 80);
    auto* text = new plat::Label(QStringLiteral("您的资料已提交，请耐心等待审核"), root);
    text->setObjectName(QStringLiteral("waitingLabel"));
    text->setFont(plat::systemFont(16));
    text->setAlignment(Qt::AlignHCenter);
    text->setGeometry(15, 150, w - 30, 30);
    okButton_ = new plat::Button(QStringLiteral("确定"), root);
    okButton_->setObjectName(QStringLiteral("okButton"));
    mainbutton::style(okButton_);
    okButton_->setGeometry(15, 210, w - 30, 45);
    connect(okButton_, &plat::Button::clicked, this, &UserRealNameSuccessViewController::okAction);
}

// The navigation controller is the one presented modally for the verification flow, so dismissing
// it also removes the form and any deposit page under this one.
void UserRealNameSuccessViewController::okAction() {
    if (plat::NavigationController* nav = navigationController())
        nav->dismissViewController(true);
}

// The bar's back button dismisses the whole flow instead of returning to the form.
void UserRealNameSuccessViewController::backAction() {
    okAction();
}
