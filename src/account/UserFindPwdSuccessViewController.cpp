// Tessaly worker client — password recovery's success page.
#include "account/UserFindPwdSuccessViewController.h"

#include "account/AccountForms.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <QVBoxLayout>

namespace {

const char* const kTitle = "找回密码";
const char* const kDone = "新密码设置成功，请使用新密码登录";
const char* const kLogin = "立即登录";
const char* const kBack = "返回";

} // namespace

UserFindPwdSuccessViewController::UserFindPwdSuccessViewController(QObject* parent)
    : SuperViewController(parent) {}

// Stacks the centred message, a filled red login button and an outlined back button; both buttons
// end in loginAction.
void UserFindPwdSuccessViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(kTitle);
    QVBoxLayout* layout = account::formLayout(view());
    layout->addSpacing(30);
    plat::Label* done = account::addLabel(layout, "doneLabel", kDone);
    done->setAlignment(Qt::AlignHCenter);
    done->setFont(plat::systemFont(17));
    layout->addSpacing(20);
    auto* login = account::addRedButton(layout, "loginButton", kLogin);
    connect(login, &plat::Button::clicked, this, [this] { loginAction(); });
    auto* back = new plat::Button(kBack, view());
    back->setObjectName("backToLoginButton");
    back->setFixedHeight(44);
    back->setTitleColor(account::themeRed());
    // The red border and title set this button apart from the filled red login button above it.
    back->setBorder(1, account::themeRed());
    back->setCornerRadius(4);
    layout->addWidget(back);
    connect(back, &plat::Button::clicked, this, [this] { backToLoginAction(); });
    layout->addStretch(1);
}

// Pops every controller above the root, animated; with no navigation controller it does nothing.
void UserFindPwdSuccessViewController::loginAction() {
    if (plat::NavigationController* nav = navigationController())
        nav->popToRootViewController(true);
}

// Delegates on purpose, so the two buttons always behave the same.
void UserFindPwdSuccessViewController::backToLoginAction() {
    loginAction();
}
