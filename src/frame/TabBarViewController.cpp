// Tessaly worker client — the tab bar with "首页", "订单" and "我的" and the login guard.
#include "frame/TabBarViewController.h"

#include "account/HomeMyViewController.h"
#include "account/UserLoginViewController.h"
#include "core/model/QXUser.h"
#include "orders/HomeTaskViewController.h"
#include "orders/HomeViewController.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/Images.h"

namespace {

// The login guard compares a screen's title with this text. It must stay equal to the third title
// in kTabs, or tapping that tab stops opening the login screen.
const char* const kMyTabTitle = "我的";

struct TabLook {
    const char* title;
    const char* image;
};
// The array order is the tab order. makeTabScreen maps index 0 and 1 to their screens and any
// other index to the "我的" screen, and TabRoutes also picks tabs 1 and 2 by index.
constexpr TabLook kTabs[] = {{"首页", "home"}, {"订单", "task"}, {"我的", "my"}};

// A selected icon is looked up under its image name plus this suffix, so "home" becomes
// "home_select".
const char* const kSelectedSuffix = "_select";
const QPoint kTitleAdjustment(0, -5);
QColor tabTitleColor() {
    return plat::rgba(0.6, 0.6, 0.6);
}
QColor tabSelectedTitleColor() {
    return plat::rgba(0.81, 0, 0);
}
QColor navigationTitleColor() {
    return plat::rgba(0.33, 0.33, 0.33);
}
constexpr double kNavigationTitleSize = 18;

// The default branch serves index 2 and any higher index.
plat::ViewController* makeTabScreen(int index) {
    switch (index) {
    case 0:
        return new HomeViewController;
    case 1:
        return new HomeTaskViewController;
    default:
        return new HomeMyViewController;
    }
}

// The title of a tab's screen (the root of its navigation controller).
QString screenTitle(plat::ViewController* controller) {
    // viewDidLoad wraps every tab in a navigation controller. The title that counts is therefore
    // the root screen's, and screens pushed above it do not change the result.
    if (auto* nav = qobject_cast<plat::NavigationController*>(controller)) {
        const QList<plat::ViewController*> stack = nav->viewControllers();
        if (!stack.isEmpty())
            return stack.first()->title();
    }
    // A plain controller, or a navigation controller with an empty stack, gives its own title.
    // Null gives an empty string, which never matches a tab title.
    return controller ? controller->title() : QString();
}

} // namespace

TabBarViewController::TabBarViewController(QObject* parent) : plat::TabBarController(parent) {
    // This callback runs before a tab change by tapping. Returning false keeps the current tab
    // selected.
    setShouldSelect([this](plat::TabBarController*, plat::ViewController* controller) {
        return shouldSelectViewController(controller);
    });
}

void TabBarViewController::viewDidLoad() {
    plat::TabBarController::viewDidLoad();

    QList<plat::ViewController*> controllers;
    for (int i = 0; i < int(std::size(kTabs)); ++i) {
        const TabLook& look = kTabs[i];
        plat::ViewController* screen = makeTabScreen(i);
        screen->setTitle(look.title);
        auto* nav = new plat::NavigationController(screen);
        // The wrapper's item and the screen's item get the same title, icons, colours and offset,
        // so the bar shows one look whichever item it reads.
        for (plat::TabBarItem* item : {nav->tabBarItem(), screen->tabBarItem()}) {
            item->title = look.title;
            item->image = plat::iconNamed(look.image);
            item->selectedImage = plat::iconNamed(QString(look.image) + kSelectedSuffix);
            item->titleColor = tabTitleColor();
            item->selectedTitleColor = tabSelectedTitleColor();
            item->titlePositionAdjustment = kTitleAdjustment;
            // update() comes after every field is set, so the item is redrawn once with all of
            // them.
            item->update();
        }
        controllers << nav;
    }
    setViewControllers(controllers);

    // The title colour and font go to the object that NavigationBar::appearance() returns, not to
    // any single tab's bar.
    plat::NavigationBarAppearance& bar = plat::NavigationBar::appearance();
    bar.titleColor = navigationTitleColor();
    bar.titleFont = plat::systemFont(kNavigationTitleSize);
}

bool TabBarViewController::shouldSelectViewController(plat::ViewController* controller) {
    // A user counts as logged in when uid is non-empty. With an empty uid, a tap on the "我的" tab
    // shows the login screen for the tapped controller and the tab does not change.
    if (screenTitle(controller) == kMyTabTitle && QXUser::sharedUser().uid.isEmpty()) {
        UserLoginViewController::showLoginView(controller);
        return false;
    }
    return true;
}
