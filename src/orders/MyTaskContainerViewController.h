// Tessaly worker client — "我的订单": the worker's own orders in six tabs, "全部" and five states.
#pragma once

#include "app/SuperViewController.h"
#include "platform/ui/PagedContainer.h"

#include <QPointer>

class MyTaskFilterViewController;

class MyTaskContainerViewController : public SuperViewController, public plat::PagedContainerDelegate {
    Q_OBJECT
public:
    explicit MyTaskContainerViewController(QObject* parent = nullptr);

    // The states of the tabs, in order ("待评价" has none).
    static QList<quint64> tabStates();

    plat::PagedContainerViewController* container() const { return container_; }
    MyTaskFilterViewController* tab(int index) const;

    void containerViewItemIndex(int index, plat::ViewController* currentController) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<plat::PagedContainerViewController> container_;
};
