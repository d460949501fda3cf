// Tessaly worker client — the proof-photo screen: 2 to 9 photos of the finished job, uploaded with the
// order to complete it ("center/finshOrder").
#include "orders/UpLoadImageViewController.h"

#include "core/model/QXUser.h"
#include "core/net/QXNetAPIClient.h"
#include "core/util/MainButton.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "orders/TaskHeaderCell.h"
#include "orders/UploadImageCell.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TableView.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QVariantList>

Q_LOGGING_CATEGORY(lcUploadScreen, "tessaly.orders.upload")

namespace {

// Height of the order header row in section 0.
constexpr int kHeaderRowHeight = 130;
constexpr int kSectionGap = 15;
constexpr int kSaveBarHeight = 60;

const QString kUploadPath = QStringLiteral("center/finshOrder");
const QString kPhotoField = QStringLiteral("finishImgUrls");
const QString kUnloadedPhotoText = QStringLiteral("有照片加载失败，请删除或点击该照片重新加载后再保存");

} // namespace

// Answers for the table: section 0 is the order header and section 1 the photo row, one row each.
class UpLoadImageViewController::TableSource : public plat::TableViewDataSource,
                                               public plat::TableViewDelegate {
public:
    explicit TableSource(UpLoadImageViewController* vc) : vc_(vc) {}

    int numberOfSectionsInTableView(plat::TableView*) override { return 2; }
    int numberOfRowsInSection(plat::TableView*, int) override { return 1; }
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tv, const plat::IndexPath& ip) override {
        if (ip.section == 0) {
            auto* cell = tv->dequeueReusableCell<TaskHeaderCell>(QStringLiteral("TaskHeaderCell"), ip);
            // Cells are reused, so the time parts are hidden again every time the header is handed
            // out.
            cell->setOrder(vc_->order_);
            cell->timeLabel()->hide();
            cell->timeImageView()->hide();
            // Nobody sees the countdown here, so it does not tick.
            cell->invalidTimer();
            return cell;
        }
        auto* cell = tv->dequeueReusableCell<UploadImageCell>(QStringLiteral("UploadImageCell"), ip);
        // The cell can report after the screen is gone; the guarded pointer turns such a report
        // into nothing.
        QPointer<UpLoadImageViewController> screen(vc_);
        cell->uploadImageChangeBlock = [screen](const ProofPhotoList& photos) {
            if (screen)
                screen->photosChanged(photos);
        };
        // Hands the cell this screen's list, so after photosChanged reloads the table, the cell
        // shows exactly what the screen holds.
        cell->setPhotos(vc_->photos_);
        return cell;
    }
    qreal heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath& ip) override {
        // The photo row grows with the photo count, which is why each change reloads the table.
        return ip.section == 0 ? kHeaderRowHeight : UploadImageCell::cellHeight(int(vc_->photos_.size()));
    }
    qreal heightForHeaderInSection(plat::TableView*, int section) override {
        // Section 0 has no header; section 1 gets a gray gap of kSectionGap above it.
        return section == 0 ? 0 : kSectionGap;
    }
    QWidget* viewForHeaderInSection(plat::TableView*, int) override {
        // A new gap widget is built each time the table asks.
        auto* gap = new QWidget;
        gap->setAttribute(Qt::WA_StyledBackground);
        gap->setStyleSheet(QStringLiteral("background: %1;").arg(plat::rgba(0.94, 0.94, 0.94).name()));
        return gap;
    }

private:
    UpLoadImageViewController* vc_;
};

UpLoadImageViewController::UpLoadImageViewController(QObject* parent)
    : SuperViewController(parent), source_(new TableSource(this)) {}

UpLoadImageViewController::~UpLoadImageViewController() {
    // Deletes the view, and with it the table that calls into source_, before deleting source_.
    if (auto* v = viewIfLoaded())
        delete v;
    delete source_;
}

void UpLoadImageViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("我的订单"));
    tbView_ = new plat::TableView(view());
    tbView_->setObjectName("tbView");
    tbView_->setSeparatorColor(plat::rgba(0.88, 0.88, 0.88));
    tbView_->setSeparatorInset(0);
    tbView_->registerClass<TaskHeaderCell>(QStringLiteral("TaskHeaderCell"));
    tbView_->registerClass<UploadImageCell>(QStringLiteral("UploadImageCell"));
    tbView_->setDataSource(source_);
    tbView_->setDelegate(source_);
    tbView_->setTableFooterView(tableFooterView());
    tbView_->setGeometry(view()->rect());
    tbView_->show();
    tbView_->reloadData();
}

QWidget* UpLoadImageViewController::tableFooterView() {
    auto* bar = new QWidget;
    bar->setObjectName("saveBar");
    // Sized from the view's width at load time.
    bar->resize(view()->width(), kSaveBarHeight);
    auto* button = new plat::Button(QStringLiteral("保存"), bar);
    button->setObjectName("saveButton");
    mainbutton::style(button);
    button->setGeometry(20, 10, std::max(0, view()->width() - 40), kSaveBarHeight - 20);
    connect(button, &plat::Button::clicked, this, &UpLoadImageViewController::saveAction);
    saveButton_ = button;
    return bar;
}

QList<QUrl> UpLoadImageViewController::selectedAssetURLs() const {
    QList<QUrl> urls;
    for (const auto& photo : photos_)
        urls << photo->assetURL();
    return urls;
}

UploadImageCell* UpLoadImageViewController::uploadImageCell() const {
    // Row 0 of section 1 is the photo row; null before the table exists or when the table has no
    // cell for it.
    return tbView_
               ? dynamic_cast<UploadImageCell*>(tbView_->cellForRowAtIndexPath(plat::IndexPath::forRow(0, 1)))
               : nullptr;
}

void UpLoadImageViewController::photosChanged(const ProofPhotoList& photos) {
    // Keeps the cell's list as the screen's own, then reloads so the row height and the cell
    // follow it.
    photos_ = photos;
    tbView_->reloadData();
}

void UpLoadImageViewController::saveAction() {
    // A save while an upload is under way is ignored.
    if (uploading_)
        return;
    // The upload sends what this screen holds, never what happens to be on screen, and only whole photos:
    // a photo still loading would otherwise be left out silently.
    QVariantList images;
    for (const auto& photo : photos_) {
        // Stops at the first photo that is still loading or has failed, so only a complete set is
        // ever sent.
        if (photo->state == ProofPhoto::State::Loading) {
            showToast(QStringLiteral("照片正在加载，请稍候再保存"));
            return;
        }
        if (photo->state == ProofPhoto::State::Failed || photo->oImage->image.isNull()) {
            showToast(kUnloadedPhotoText);
            return;
        }
        images << QVariant::fromValue(photo->oImage->image);
    }
    // Counts only whole photos, so a shortfall here means too few were chosen.
    if (images.size() < UploadImageCell::kMinPhotos) {
        showToast(QStringLiteral("请至少上传二张图片"));
        return;
    }
    // Marks the upload as started and disables the button; uploadFinished undoes both on every
    // outcome.
    uploading_ = true;
    if (saveButton_)
        saveButton_->setEnabled(false);
    const QVariantMap fields = {{QStringLiteral("orderId"), order_.idStr},
                                {QStringLiteral("workerId"), QXUser::sharedUser().uid}};
    // The reply can arrive after the screen is closed; the guarded pointer drops it then.
    QPointer<UpLoadImageViewController> self(this);
    QXNetAPIClient::sharedJsonClient().uploadImagesToPath(
        kUploadPath, {{kPhotoField, images}}, fields,
        [self](const QJsonValue& answer, const std::optional<NetError>& error) {
            if (!self)
                return;
            // A network error is passed on as an undefined value, which uploadFinished treats as a
            // failure because it is not an object.
            self->uploadFinished(error ? QJsonValue(QJsonValue::Undefined) : answer);
        },
        false);
}

void UpLoadImageViewController::uploadFinished(const QJsonValue& answer) {
    uploading_ = false;
    if (saveButton_)
        saveButton_->setEnabled(true);
    if (!answer.isObject()) {
        showToast(QStringLiteral("上传失败，请重试"));
        return;
    }
    // An outcome that cannot be read ("RESULT" a list, or a text without digits) is no success.
    const QJsonObject object = answer.toObject();
    // An unreadable outcome becomes -1 and takes the default branch; otherwise validResult's code
    // picks the branch.
    switch (QXHelper::outcomeUnreadable(object, QStringLiteral("RESULT")) ? -1
                                                                          : QXHelper::validResult(object)) {
    // Success shows its toast and returns the whole navigation stack to its root.
    case 0:
        showToast(QStringLiteral("上传成功"));
        if (auto* nav = navigationController())
            nav->popToRootViewController(true);
        break;
    // Code 2 shows the closed-account message and leaves the photos as they are.
    case 2:
        showToast(QStringLiteral("师傅账号已关闭不能进行订单操作"));
        break;
    default:
        // The photos stay on screen for another try.
        showToast(QStringLiteral("上传失败，请重试"));
        break;
    }
}
