// Tessaly worker client — the tab bar with "首页", "订单" and "我的" and the login guard.
#pragma once

#include "platform/ui/TabBarController.h"

class TabBarViewController : public plat::TabBarController {
    Q_OBJECT
public:
    explicit TabBarViewController(QObject* parent = nullptr);
    // The first-launch screen's factory of its tab bar.
    static plat::TabBarController* make(QObject* parent) { return new TabBarViewController(parent); }

    // The login guard: tapping the tab whose screen is titled "我的" while nobody is logged in presents
    // the login screen and keeps the current tab. Selecting by index skips it.
    bool shouldSelectViewController(plat::ViewController* controller);

protected:
    void viewDidLoad() override;
};
