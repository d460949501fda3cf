// Tessaly worker client — the photo page of the worker's documents: the driving licence, or a vehicle's
// licence and the photo of the worker with the vehicle.
#include "account/MyTruckImageViewController.h"

#include "account/AccountPhotoPicker.h"
#include "account/MyTruckImageTableViewCell.h"
#include "core/model/AccountShared.h"
#include "core/net/QXNetAPIClient.h"
#include "core/util/MainButton.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/ImageView.h"

#include <cmath>

namespace {

// Toasts of the photo page. kHeaderText is the hint shown above the first section.
const char* const kNothingChosen = "请先选择图片";
const char* const kUploaded = "上传成功";
const char* const kUploadFailed = "上传失败";
const char* const kHeaderText = "请确保内容完整清晰，无遮挡及涂抹～";

// Row heights scale from this width. The footer holds the save button with 7-point margins above
// and below a 45-point button.
constexpr double kDesignWidth = 320;
constexpr int kFooterHeight = 60;
const QColor kPageGrey = plat::rgba(0.94, 0.94, 0.94);

} // namespace

MyTruckImageViewController::MyTruckImageViewController(QObject* parent) : SuperViewController(parent) {}

MyTruckImageViewController::~MyTruckImageViewController() = default;

// One key serves three purposes: storing a chosen photo, reading it back for the cell, and naming
// the upload field. Any type other than Vehicle maps every section to drivingLicenceUrl. For
// Vehicle, section 1 maps to carImgUrl and every other section to carLicenceUrl.
QString MyTruckImageViewController::photoKey(int vcType, int section) {
    if (vcType != Vehicle)
        return QStringLiteral("drivingLicenceUrl");
    return section == 1 ? QStringLiteral("carImgUrl") : QStringLiteral("carLicenceUrl");
}

void MyTruckImageViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    view()->setAttribute(Qt::WA_StyledBackground, true);
    view()->setStyleSheet(QStringLiteral("background: %1;").arg(kPageGrey.name()));
    setTitle(vcType_ == Vehicle ? QStringLiteral("车辆信息") : QStringLiteral("驾驶证"));
    nameArray_ = vcType_ == Vehicle ? QStringList{QStringLiteral("行车证"), QStringLiteral("师傅与车辆合影")}
                                    : QStringList{QStringLiteral("驾驶证")};
    // In add mode a map handed in from outside is kept, so photos chosen earlier stay shown.
    // Otherwise a fresh empty map replaces any earlier choices.
    if (!add_ || !uploadImgParams_)
        uploadImgParams_ = std::make_shared<QVariantMap>();
    layoutTableView()->reloadData();
}

// Built once on first call; later calls return the same table.
plat::TableView* MyTruckImageViewController::layoutTableView() {
    if (layoutTableView_)
        return layoutTableView_;
    const QSize screen = plat::Application::screenSize();
    auto* table = new plat::TableView(view());
    table->setObjectName(QStringLiteral("layoutTableView"));
    table->setGeometry(0, 0, screen.width(), heightBelowNavigationBar());
    table->setSeparatorStyle(plat::TableView::SeparatorStyle::SingleLine);
    table->setSeparatorColor(QColor(0xdd, 0xdd, 0xdd));
    table->setShowsVerticalScrollIndicator(false);
    table->setBackgroundColor(Qt::transparent);
    table->registerClass<MyTruckImageTableViewCell>(QStringLiteral("MyTruckImageTableViewCell"));
    table->setDataSource(this);
    table->setDelegate(this);

    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("saveBar"));
    footer->setAttribute(Qt::WA_StyledBackground, true);
    footer->setStyleSheet(QStringLiteral("background: %1;").arg(kPageGrey.name()));
    footer->resize(screen.width(), kFooterHeight);
    auto* save = new plat::Button(QStringLiteral("保存"), footer);
    save->setObjectName(QStringLiteral("saveButton"));
    mainbutton::style(save);
    // The save button keeps 15 points on each side: at width 320 it is 290 wide.
    save->setGeometry(15, 7, screen.width() - 30, 45);
    connect(save, &plat::Button::clicked, this, &MyTruckImageViewController::submitAction);
    table->setTableFooterView(footer);
    layoutTableView_ = table;
    return table;
}

// At width 375: 130 * 375 / 320 = 152.34, which rounds to 152.
qreal MyTruckImageViewController::heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) {
    // Whole points: rows at fractional offsets would round to heights a point apart, and so their tiles.
    return std::round(130 * plat::Application::screenSize().width() / kDesignWidth);
}

// Only section 0 gets the hint, as a new label on each call; other sections have no header view.
QWidget* MyTruckImageViewController::viewForHeaderInSection(plat::TableView*, int section) {
    if (section != 0)
        return nullptr;
    auto* label = new plat::Label(QString::fromUtf8(kHeaderText));
    label->setFont(plat::systemFont(16));
    label->setTextColor(Qt::darkGray);
    label->setAlignment(Qt::AlignHCenter);
    label->setAttribute(Qt::WA_StyledBackground, true);
    label->setStyleSheet(QStringLiteral("background: rgb(240, 240, 240);"));
    label->resize(plat::Application::screenSize().width(), 50);
    return label;
}

// For a vehicle, section 1 is the worker-with-vehicle photo and any other section is the licence.
// The driving licence comes from the current worker, or is empty when there is none.
QString MyTruckImageViewController::serverAddress(int section) const {
    if (vcType_ == Vehicle)
        return section == 1 ? cMessage_.carImgUrl : cMessage_.carLicenceUrl;
    const std::optional<WORKER>& worker = QXUser::sharedUser().uWorker;
    return worker ? worker->udrivingLicenceUrl : QString();
}

plat::TableViewCell* MyTruckImageViewController::cellForRowAtIndexPath(plat::TableView* tableView,
                                                                       const plat::IndexPath& indexPath) {
    auto* cell = tableView->dequeueReusableCell<MyTruckImageTableViewCell>(
        QStringLiteral("MyTruckImageTableViewCell"), indexPath);
    const int section = indexPath.section;
    cell->identifyName()->setText(nameArray_.value(section));
    const QString address = serverAddress(section);
    // The row shows, in order of preference: a photo chosen here, then the server's photo, then
    // the camera placeholder.
    const QVariant chosen =
        uploadImgParams_ ? uploadImgParams_->value(photoKey(vcType_, section)) : QVariant();
    if (chosen.canConvert<QImage>() && !chosen.value<QImage>().isNull())
        cell->identifyImage()->setImage(QPixmap::fromImage(chosen.value<QImage>()));
    else if (!address.isEmpty())
        cell->identifyImage()->setImageWithURL(QUrl(address), QStringLiteral("camera.png"),
                                               plat::RemoteImageCache::Scope::Worker);
    else
        cell->identifyImage()->setImageNamed(QStringLiteral("camera.png"));
    // The status is the server's: a photo chosen here says "请上传" until it has been uploaded.
    cell->setIsupLoad(!address.isEmpty());
    return cell;
}

void MyTruckImageViewController::didSelectRowAtIndexPath(plat::TableView* tableView,
                                                         const plat::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath);
    choosePhoto(indexPath.section);
}

void MyTruckImageViewController::choosePhoto(int section) {
    // Stored before asking, so photoPicked files the image under the row that was tapped.
    selectIndex_ = section;
    QPointer<MyTruckImageViewController> self(this);
    AccountPhotoPicker::askSource({QStringLiteral("拍照"), QStringLiteral("从相册选择")}, this,
                                  [self](int index) { self->sheetClickedButtonAtIndex(index); });
}

void MyTruckImageViewController::sheetClickedButtonAtIndex(int index) {
    QPointer<MyTruckImageViewController> self(this);
    AccountPhotoPicker::pickForSheetButton(index, 0, view()->window(), this, [self](const QImage& image) {
        if (self)
            self->photoPicked(image);
    });
}

// A null image leaves the choices as they were. Picking again for the same row replaces the
// earlier photo, because insert overwrites the key.
void MyTruckImageViewController::photoPicked(const QImage& image) {
    if (image.isNull() || !uploadImgParams_)
        return;
    uploadImgParams_->insert(photoKey(vcType_, selectIndex_), image);
    if (layoutTableView_)
        layoutTableView_->reloadData();
}

// uploading_ blocks a second submit while one is running. In add mode the map goes to block_ and
// the page pops without any network call. Otherwise the photos are uploaded.
void MyTruckImageViewController::submitAction() {
    if (uploading_)
        return;
    if (!uploadImgParams_ || uploadImgParams_->isEmpty()) {
        showToast(QString::fromUtf8(kNothingChosen));
        return;
    }
    if (add_) {
        if (block_)
            block_(uploadImgParams_);
        if (plat::NavigationController* nav = navigationController())
            nav->popViewController(true);
        return;
    }
    const bool vehicle = vcType_ == Vehicle;
    // A vehicle goes to center/carInfo with its car id under "id"; the driving licence goes to
    // login/modifyWorker with workerId.
    const QString path = vehicle ? QStringLiteral("center/carInfo") : QStringLiteral("login/modifyWorker");
    const QVariantMap params =
        vehicle ? QVariantMap{{"id", cMessage_.carId}} : QVariantMap{{"workerId", QXUser::sharedUser().uid}};
    uploading_ = true;
    QPointer<MyTruckImageViewController> self(this);
    QXNetAPIClient::sharedJsonClient().uploadImagesToPath(
        path, *uploadImgParams_, params,
        [self](const QJsonValue& answer, const std::optional<NetError>& error) {
            if (self)
                self->handleUpload(error ? std::nullopt : account::answerObject(answer));
        },
        false);
}

void MyTruckImageViewController::handleUpload(const std::optional<QJsonObject>& answer) {
    // Cleared first, so a failed upload can be submitted again.
    uploading_ = false;
    if (QXHelper::validCode(answer) != 0) {
        // The chosen photos stay for another try.
        showToast(QString::fromUtf8(kUploadFailed));
        return;
    }
    // On success the page pops, and the parent screen is shown again.
    showToast(QString::fromUtf8(kUploaded));
    if (plat::NavigationController* nav = navigationController())
        nav->popViewController(true);
}
