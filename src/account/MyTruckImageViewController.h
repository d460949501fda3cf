// Tessaly worker client — the photo page of the worker's documents: the driving licence, or a vehicle's
// licence and the photo of the worker with the vehicle.
#pragma once

#include "app/SuperViewController.h"
#include "core/model/QXUser.h"
#include "platform/widgets/TableView.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// The chosen photos of the page (QImage values under their photo keys). In add mode the vehicle form and
// its photo page work on one shared map.
using UploadImageParams = std::shared_ptr<QVariantMap>;

// Outside add mode "保存" uploads the chosen photos at once ("login/modifyWorker" for the driving
// licence, "center/carInfo" for a vehicle); in add mode it hands them back to the vehicle form.
class MyTruckImageViewController : public SuperViewController,
                                   public plat::TableViewDataSource,
                                   public plat::TableViewDelegate {
    Q_OBJECT
public:
    enum VcType { DrivingLicence = 0, Vehicle = 1 };

    explicit MyTruckImageViewController(QObject* parent = nullptr);
    ~MyTruckImageViewController() override;

    // The photo key of a kind's section ("drivingLicenceUrl", "carLicenceUrl", "carImgUrl").
    static QString photoKey(int vcType, int section);

    int vcType() const { return vcType_; }
    void setVcType(int vcType) { vcType_ = vcType; }
    const CarMessage& cMessage() const { return cMessage_; }
    void setCMessage(const CarMessage& car) { cMessage_ = car; }
    bool add() const { return add_; }
    void setAdd(bool add) { add_ = add; }
    // Add mode: told the chosen photos on "保存".
    void setBlock(std::function<void(const UploadImageParams&)> block) { block_ = std::move(block); }
    const UploadImageParams& uploadImgParams() const { return uploadImgParams_; }
    void setUploadImgParams(const UploadImageParams& params) { uploadImgParams_ = params; }
    const QStringList& nameArray() const { return nameArray_; }

    plat::TableView* layoutTableView();

    // A photo row was tapped: the sheet of "拍照" and "从相册选择" for that section.
    void choosePhoto(int section);
    // The sheet's choice for the section being chosen: 0 the camera, 1 the photo library.
    void sheetClickedButtonAtIndex(int index);
    // "保存".
    void submitAction();
    bool isUploading() const { return uploading_; }

    int numberOfSectionsInTableView(plat::TableView*) override { return int(nameArray_.size()); }
    int numberOfRowsInSection(plat::TableView*, int) override { return 1; }
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) override;
    qreal heightForHeaderInSection(plat::TableView*, int section) override { return section == 0 ? 50 : 10; }
    qreal heightForFooterInSection(plat::TableView*, int) override { return 0; }
    QWidget* viewForHeaderInSection(plat::TableView*, int section) override;
    void didSelectRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    QString serverAddress(int section) const;
    void photoPicked(const QImage& image);
    void handleUpload(const std::optional<QJsonObject>& answer);

    int vcType_ = DrivingLicence;
    CarMessage cMessage_;
    bool add_ = false;
    std::function<void(const UploadImageParams&)> block_;
    UploadImageParams uploadImgParams_;
    QStringList nameArray_;
    int selectIndex_ = 0;
    QPointer<plat::TableView> layoutTableView_;
    bool uploading_ = false;
};
