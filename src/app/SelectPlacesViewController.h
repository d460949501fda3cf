// Tessaly worker client — the place picker: provinces, cities or counties of the service's place tree,
// one level a screen, either walked in one nested flow or picked one level at a time.
#pragma once

#include "app/SuperViewController.h"
#include "core/model/PlaceData.h"
#include "core/model/ServiceRecords.h"
#include "platform/widgets/TableView.h"

#include <QList>
#include <QPointer>
#include <functional>

// Told the end of a nested flow, once, after the county; `data` is the process-wide PlaceData.
class SelectPlacesDidFinishDelegate {
public:
    virtual ~SelectPlacesDidFinishDelegate() = default;
    virtual void selectPlacesDidFinish(PlaceData& data) = 0;
};

// Set up before the push:
//     auto* picker = new SelectPlacesViewController;
//     picker->setSType(0);                       // 0 provinces, 1 cities of idStr, 2 counties of idStr
//     picker->setIsNest(true);                   // nested: writes PlaceData level by level ...
//     picker->setDelegate(this);                 // ... tells the delegate after the county ...
//     picker->setAppointPopVc(this);             // ... and pops back to this screen in one step
//     // single level instead: picker->setGetName([](const Places& p) { ... });  (the picker pops itself)
//     navigationController()->pushViewController(picker);
//
// A failed load says so and offers a reload; a level 1 or 2 without a parent id lists nothing.
class SelectPlacesViewController : public SuperViewController,
                                   public plat::TableViewDataSource,
                                   public plat::TableViewDelegate {
    Q_OBJECT
public:
    explicit SelectPlacesViewController(QObject* parent = nullptr);
    ~SelectPlacesViewController() override;

    void setSType(uint sType) { sType_ = sType; }
    uint sType() const { return sType_; }
    void setIdStr(const QString& idStr) { idStr_ = idStr; }
    QString idStr() const { return idStr_; }
    void setIsNest(bool isNest) { isNest_ = isNest; }
    bool isNest() const { return isNest_; }
    // Kept weakly: a delegate that is a QObject and is destroyed is not called.
    void setDelegate(SelectPlacesDidFinishDelegate* delegate);
    SelectPlacesDidFinishDelegate* delegate() const;
    // Kept weakly.
    void setAppointPopVc(plat::ViewController* vc) { appointPopVc_ = vc; }
    plat::ViewController* appointPopVc() const { return appointPopVc_; }
    void setGetName(std::function<void(const Places&)> getName) { getName_ = std::move(getName); }

    const QList<Places>& list() const { return list_; }
    plat::TableView* tbView() const { return tbView_; }
    // True while the last load failed (the reload view shows).
    bool loadFailed() const { return loadFailed_; }

    // The rows; a tap calls didSelectRowAtIndexPath.
    int numberOfRowsInSection(plat::TableView* tableView, int section) override;
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;

    void noDataAction(QObject* sender) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void loadPlaces();
    void pickNested(const Places& place);

    uint sType_ = 0;
    QString idStr_;
    bool isNest_ = false;
    SelectPlacesDidFinishDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsQObject_ = false;
    QPointer<plat::ViewController> appointPopVc_;
    std::function<void(const Places&)> getName_;
    QList<Places> list_;
    QPointer<plat::TableView> tbView_;
    bool loadFailed_ = false;
    // Set once a tap has moved on (pushed the next level or handed the pick over), so that a second tap
    // before the screen changes does nothing; cleared when this screen shows again.
    bool leaving_ = false;
    quint64 loadSerial_ = 0;
};
