// Tessaly worker client — the worker's own orders of one state ("center/toOrders"), 20 a page: a tab of
// the "我的订单" container or a screen of its own opened by the "我的" tab's order shortcuts.
#pragma once

#include "app/PagedList.h"
#include "app/SuperViewController.h"
#include "core/model/OrderRecords.h"
#include "platform/widgets/TableView.h"

#include <QList>
#include <QPointer>

class MyTaskFilterViewController : public SuperViewController,
                                   public plat::TableViewDataSource,
                                   public plat::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr qreal kSectionHeaderHeight = 10;
    // taskType: a tab of the container, or pushed on its own.
    static constexpr uint kTaskTypeTab = 0;
    static constexpr uint kTaskTypeAlone = 1;

    explicit MyTaskFilterViewController(QObject* parent = nullptr);
    ~MyTaskFilterViewController() override;

    // The state listed; Order::kStateAll lists every state.
    void setOState(quint64 oState) { oState_ = oState; }
    quint64 oState() const { return oState_; }
    void setTaskType(uint taskType) { taskType_ = taskType; }
    uint taskType() const { return taskType_; }
    void setNavigationHeight(double height) { navigationHeight_ = height; }
    double navigationHeight() const { return navigationHeight_; }

    const QList<Order>& taskList() const { return tasks_.items(); }
    // The page last loaded (a page counts once its answer has arrived).
    int curPage() const { return tasks_.curPage(); }
    bool canLoadMore() const { return tasks_.canLoadMore(); }
    plat::TableView* layoutTableView();

    // Loads `page`. Only the answer to the newest request is taken.
    void requestData(int page);
    // Clears the footer's end-of-data state and loads page 1.
    void reloadFirstPage();
    // The container showed this tab: loads page 1 when nothing is listed yet.
    void loadIfEmpty();

    void noDataAction(QObject* sender) override;

    // Table answers.
    int numberOfSectionsInTableView(plat::TableView* tableView) override;
    int numberOfRowsInSection(plat::TableView* tableView, int section) override;
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;
    qreal heightForHeaderInSection(plat::TableView* tableView, int section) override;
    qreal heightForFooterInSection(plat::TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void configView();
    void loadMore();
    void takePage(int page, const QList<Order>& orders, bool failed);

    quint64 oState_ = Order::kStateAll;
    uint taskType_ = kTaskTypeTab;
    double navigationHeight_ = 0;
    PagedList<Order> tasks_{kPageSize};
    // The page's widgets may go with a container's before this screen does.
    QPointer<plat::TableView> layoutTableView_;
    // An order detail opened from this list is showing; coming back lists the order's new state.
    bool returningFromDetail_ = false;
};
