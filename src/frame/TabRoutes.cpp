// Tessaly worker client — the frame's routes for pushes.
#include "frame/TabRoutes.h"

#include "app/FirstLaunchViewController.h"
#include "core/model/OrderRecords.h"
#include "messages/MyMessageAndRemindViewController.h"
#include "messages/MyMessageRemindViewController.h"
#include "orders/TaskDetailViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kOrdersTab = 1;
constexpr int kMyTab = 2;

} // namespace

plat::TabBarController* TabRoutes::pushTabBar() {
    // A window getter given to the constructor is tried first. A null getter, or one that returns
    // null, falls back to the key window.
    plat::Window* window = window_ ? window_() : nullptr;
    if (!window)
        window = plat::Application::keyWindow();
    plat::ViewController* root = window ? window->rootViewController() : nullptr;
    // When the first-launch screen is the root, its tab bar is returned after scrollViewDisapper
    // is called. Otherwise the root is returned if it is a tab bar controller, and null if not.
    if (auto* first = qobject_cast<FirstLaunchViewController*>(root)) {
        plat::TabBarController* tabs = first->tabbarVc();
        first->scrollViewDisapper();
        return tabs;
    }
    return qobject_cast<plat::TabBarController*>(root);
}

plat::NavigationController* TabRoutes::freshTab(int index) {
    plat::TabBarController* tabs = pushTabBar();
    const QList<plat::ViewController*> stacks =
        tabs ? tabs->viewControllers() : QList<plat::ViewController*>();
    // QList::value gives null for an index out of range, so a missing tab bar or tab ends here as
    // null.
    auto* nav = qobject_cast<plat::NavigationController*>(stacks.value(index));
    if (!nav)
        return nullptr;
    // Popping to the root first, without animation, puts the routed screen directly above the
    // tab's root whatever was open before. Only then is the tab selected.
    nav->popToRootViewController(false);
    tabs->setSelectedIndex(index);
    return nav;
}

void TabRoutes::openOrder(const QString& orderId) {
    plat::NavigationController* nav = freshTab(kOrdersTab);
    if (!nav)
        return;
    auto* detail = new TaskDetailViewController;
    detail->setOrderId(orderId);
    detail->setOState(Order::kStateProvisional);
    detail->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(detail, false);
}

void TabRoutes::openMessage(const QString& messageId) {
    plat::NavigationController* nav = freshTab(kMyTab);
    if (!nav)
        return;
    auto* centre = new MyMessageAndRemindViewController;
    centre->setHidesBottomBarWhenPushed(true);
    // The message centre goes under the detail, so going back from the message lands in the centre
    // and not at the tab root.
    nav->pushViewController(centre, false);
    auto* detail = new MyMessageRemindViewController;
    detail->setMsgID(messageId);
    detail->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(detail, false);
}
