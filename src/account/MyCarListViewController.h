// Tessaly worker client — the worker's vehicles by licence plate, and the way to add one.
#pragma once

#include "app/SuperViewController.h"
#include "core/model/QXUser.h"
#include "platform/widgets/TableView.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <optional>

namespace plat {
class Button;
}

class MyCarListViewController : public SuperViewController,
                                public plat::TableViewDataSource,
                                public plat::TableViewDelegate {
    Q_OBJECT
public:
    explicit MyCarListViewController(QObject* parent = nullptr);
    ~MyCarListViewController() override;

    // "center/userInfo" into the current worker and the list; a failure keeps what is shown.
    void getUserMoreInformation();
    // "添加车辆信息".
    void addAction();

    const QList<CarMessage>& carList() const { return carList_; }
    plat::TableView* tbView() const { return tbView_; }
    plat::Button* addButton() const { return addButton_; }

    int numberOfSectionsInTableView(plat::TableView*) override { return int(carList_.size()); }
    int numberOfRowsInSection(plat::TableView*, int) override { return 1; }
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) override;
    qreal heightForHeaderInSection(plat::TableView*, int section) override { return section == 0 ? 0 : 10; }
    qreal heightForFooterInSection(plat::TableView*, int) override { return 0; }
    void didSelectRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QList<CarMessage> carList_;
    QPointer<plat::TableView> tbView_;
    QPointer<plat::Button> addButton_;
};

namespace account {
// Copies a "center/userInfo" answer's worker and vehicles into the current worker, as the vehicle
// screens do. False (and nothing copied) for a refused or missing answer.
bool takeVehicleAnswer(const std::optional<QJsonObject>& answer);
} // namespace account
