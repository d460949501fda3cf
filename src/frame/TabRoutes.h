// Tessaly worker client — the frame's routes for pushes: into the order detail on "订单" and the message
// centre on "我的".
#pragma once

#include "messages/PushManager.h"

#include <functional>

namespace plat {
class NavigationController;
class Window;
} // namespace plat

class TabRoutes : public PushRoutes {
public:
    // The tab bar is looked up in `window()` (the key window when null or empty): the first-launch screen is
    // its root for the whole run.
    explicit TabRoutes(std::function<plat::Window*()> window = {}) : window_(std::move(window)) {}

    plat::TabBarController* pushTabBar() override;
    void openOrder(const QString& orderId) override;
    void openMessage(const QString& messageId) override;

private:
    // The navigation stack of tab `index`, popped to its root and selected; null when there is no such tab.
    plat::NavigationController* freshTab(int index);

    std::function<plat::Window*()> window_;
};
