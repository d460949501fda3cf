// Tessaly worker client — the vehicle form: adding a vehicle, or editing one of the worker's vehicles.
#pragma once

#include "account/MyTruckImageViewController.h"
#include "app/SuperViewController.h"
#include "core/model/QXUser.h"
#include "platform/widgets/TableView.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <optional>

class InputWithUnitCell;
class UserDetailInformationTableViewCell;

// Set up before the push: setAdd(true) to add a vehicle, or setCarIndex(position in the current worker's
// vehicle list) to edit that vehicle. "保存" sends "center/carInfo"; in add mode with the photos chosen
// on the photo page.
class MyTruckViewController : public SuperViewController,
                              public plat::TableViewDataSource,
                              public plat::TableViewDelegate {
    Q_OBJECT
public:
    enum Row {
        PlateRow,
        TypeRow,
        SizeRow,
        LoadRow,
        CompartmentRow,
        InsuranceRow,
        LicencePhotoRow,
        CarPhotoRow,
        kRowCount
    };

    explicit MyTruckViewController(QObject* parent = nullptr);
    ~MyTruckViewController() override;

    bool add() const { return add_; }
    void setAdd(bool add) { add_ = add; }
    int carIndex() const { return carIndex_; }
    void setCarIndex(int carIndex) { carIndex_ = carIndex; }

    const CarMessage& cMessage() const { return cMessage_; }
    const UploadImageParams& uploadImgParams() const { return uploadImgParams_; }
    const QStringList& userNameArray() const { return userNameArray_; }
    const QStringList& placeHolders() const { return placeHolders_; }

    plat::TableView* layoutTableView();
    // The text a row shows.
    QString valueText(int row) const;
    // The validation, in order, each failure a toast; true when everything passes.
    bool checkInput() const;
    // "保存".
    void submitAction();
    bool isSubmitting() const { return submitting_; }
    // "center/userInfo" (edit mode only): the vehicle's photo addresses come back from it.
    void getUserMoreInformation();

    int numberOfRowsInSection(plat::TableView*, int) override { return kRowCount; }
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) override;
    qreal heightForHeaderInSection(plat::TableView*, int) override { return 10; }
    qreal heightForFooterInSection(plat::TableView*, int) override { return 0; }
    void didSelectRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void showOptions(const QStringList& options, int selected, std::function<void(int)> chosen);
    void showSizeInput();
    void openPhotoPage();
    void handleSubmit(const std::optional<QJsonObject>& answer, const QString& action);

    bool add_ = false;
    int carIndex_ = 0;
    CarMessage cMessage_;
    UploadImageParams uploadImgParams_;
    QStringList userNameArray_;
    QStringList placeHolders_;
    QPointer<plat::TableView> layoutTableView_;
    QList<UserDetailInformationTableViewCell*> cells_;
    InputWithUnitCell* loadCell_ = nullptr;
    bool submitting_ = false;
};
