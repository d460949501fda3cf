// Tessaly worker client — password recovery's success page.
#pragma once

#include "app/SuperViewController.h"

// Both of its buttons return to the login screen at the root; the bar's back button pops one step.
class UserFindPwdSuccessViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit UserFindPwdSuccessViewController(QObject* parent = nullptr);

    void loginAction();
    // The page's own "返回" button (the bar's back button is backAction()).
    void backToLoginAction();

protected:
    void viewDidLoad() override;
};
