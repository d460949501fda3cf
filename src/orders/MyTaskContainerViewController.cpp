// Tessaly worker client — "我的订单": the worker's own orders in six tabs.
#include "orders/MyTaskContainerViewController.h"

#include "core/model/OrderRecords.h"
#include "core/util/QXHelper.h"
#include "orders/MyTaskFilterViewController.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/NavigationController.h"

namespace {
// Passed to the paged container as its top-bar height.
constexpr int kContainerTopBarHeight = 0;
constexpr double kMenuFontSize = 14;
} // namespace

MyTaskContainerViewController::MyTaskContainerViewController(QObject* parent) : SuperViewController(parent) {}

// Gives one tab per entry, in this order. The first entry is the all-orders sentinel, and state 3
// gets no tab.
QList<quint64> MyTaskContainerViewController::tabStates() {
    return {Order::kStateAll, 0, 1, 2, 4, 5};
}

void MyTaskContainerViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    navigationItem()->setTitle(QStringLiteral("我的订单"));
    // Each list keeps this height and passes it to its no-data view.
    const double navigationHeight = plat::NavigationBar::kBarHeight;
    QList<plat::ViewController*> tabs;
    for (quint64 state : tabStates()) {
        auto* list = new MyTaskFilterViewController;
        list->setTitle(QXHelper::textByOrderState(state));
        list->setOState(state);
        list->setNavigationHeight(navigationHeight);
        list->setTaskType(MyTaskFilterViewController::kTaskTypeTab);
        tabs << list;
    }
    // The container keeps the lists in tabStates() order, so tab(i) shows the orders of
    // tabStates()[i].
    container_ = new plat::PagedContainerViewController(tabs, kContainerTopBarHeight, this);
    container_->setDelegate(this);
    container_->setMenuItemFont(plat::systemFont(kMenuFontSize));
    container_->setMenuIndicatorColor(QColor(213, 41, 56));
    container_->setMenuItemSelectedTitleColor(QColor(213, 41, 56));
    container_->setMenuItemTitleColor(QColor(89, 89, 89));
    // The container's view is placed into this view by hand and made to fill it.
    // viewDidLayoutSubviews keeps it that size afterwards.
    QWidget* page = container_->view();
    page->setParent(view());
    page->setGeometry(view()->rect());
    page->show();
    addChildViewController(container_);
}

void MyTaskContainerViewController::viewDidLayoutSubviews() {
    // Resized only once loaded, so a layout pass never forces the container's view to load early.
    if (container_ && container_->isViewLoaded())
        container_->viewIfLoaded()->setGeometry(view()->rect());
}

// Returns null before viewDidLoad, for an index outside 0-5, or when the page is not an order
// list.
MyTaskFilterViewController* MyTaskContainerViewController::tab(int index) const {
    if (!container_)
        return nullptr;
    const QList<plat::ViewController*> tabs = container_->controllers();
    return index >= 0 && index < tabs.size() ? qobject_cast<MyTaskFilterViewController*>(tabs.at(index))
                                             : nullptr;
}

// Choosing a tab loads its first page only while that tab holds no orders. Other tabs keep what
// they already loaded.
void MyTaskContainerViewController::containerViewItemIndex(int, plat::ViewController* currentController) {
    if (auto* list = qobject_cast<MyTaskFilterViewController*>(currentController))
        list->loadIfEmpty();
}

void MyTaskContainerViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    // The "我的" tab hides the bar; this screen shows it.
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}
