// Tessaly worker client — the proof-photo screen: 2 to 9 photos of the finished job, uploaded with the
// order to complete it ("center/finshOrder").
#pragma once

#include "app/SuperViewController.h"
#include "core/model/OrderRecords.h"
#include "orders/ImageCCell.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QUrl>

namespace plat {
class TableView;
class Button;
} // namespace plat
class UploadImageCell;

// Opened by the order detail once the customer's code is accepted:
//
//     auto* upload = new UpLoadImageViewController;
//     upload->setOrder(order);
//     navigationController()->pushViewController(upload);
//
// "保存" uploads every chosen photo; "上传成功" pops the navigation stack to its root.
class UpLoadImageViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit UpLoadImageViewController(QObject* parent = nullptr);
    ~UpLoadImageViewController() override;

    void setOrder(const Order& order) { order_ = order; }
    const Order& order() const { return order_; }

    // The chosen photos as the photo cell last reported them (empty until the first report).
    QList<QUrl> selectedAssetURLs() const;
    const ProofPhotoList& photos() const { return photos_; }
    // The photo cell (row 0 of section 1), once the table has shown it.
    UploadImageCell* uploadImageCell() const;

    // The save bar's button action.
    void saveAction();
    // Whether an upload is on its way ("保存" is not taken again meanwhile).
    bool isUploading() const { return uploading_; }

protected:
    void viewDidLoad() override;

private:
    class TableSource;
    QWidget* tableFooterView();
    void photosChanged(const ProofPhotoList& photos);
    void uploadFinished(const QJsonValue& answer);

    Order order_;
    ProofPhotoList photos_;
    plat::TableView* tbView_ = nullptr;
    TableSource* source_ = nullptr;
    QPointer<plat::Button> saveButton_;
    bool uploading_ = false;
};
