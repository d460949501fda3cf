// Tessaly worker client — the proof-photo row: the hint, the chosen photos as tiles and the add tile that
// opens the camera or the photo library.
#include "orders/UploadImageCell.h"

#include "core/util/PhotoLibrarySetting.h"
#include "orders/AddImageCCell.h"

#include "core/util/AuthorizationHelper.h"
#include "core/util/Toast.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Permissions.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/GridView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcProofPhotos, "tessaly.orders.proofphotos")

namespace {

// Layout in points: the hint starts kMargin from the top and the grid starts at kGridTop, below
// the hint plus 5.
constexpr int kMargin = 10;
constexpr int kHintHeight = 110;
constexpr int kGridTop = kMargin + kHintHeight + 5;
constexpr int kLineSpacing = 5;

} // namespace

// The collection's answers: one tile per photo, then the add tile while fewer than 9 photos are chosen.
class UploadImageCell::Collection : public plat::GridViewDataSource, public plat::GridViewDelegate {
public:
    // Reads cell_'s photo list directly, so every reload shows the cell's current photos.
    explicit Collection(UploadImageCell* cell) : cell_(cell) {}

    int numberOfItemsInSection(plat::GridView*, int) override {
        const int count = int(cell_->photos_.size());
        // Adds the add tile only below kMaxPhotos: 3 photos give 4 items, the last being the add
        // tile, while 9 photos give 9 tiles and no add tile.
        return count < kMaxPhotos ? count + 1 : count;
    }
    plat::GridViewCell* cellForItemAtIndexPath(plat::GridView* grid, const plat::IndexPath& ip) override {
        if (ip.item() < cell_->photos_.size()) {
            auto* tile = grid->dequeueReusableCell<ImageCCell>(QStringLiteral("ImageCCell"), ip);
            tile->setPhoto(cell_->photos_.at(ip.item()));
            // Tiles are reused, so the old delete connection is cut first; otherwise one tap would
            // also remove the photo the tile showed before.
            QObject::disconnect(tile, &ImageCCell::deleteTapped, nullptr, nullptr);
            QPointer<UploadImageCell> cell(cell_);
            // Captures the photo's URL rather than its index, because the index can shift once
            // other photos are removed.
            const QUrl url = tile->assetURL();
            QObject::connect(tile, &ImageCCell::deleteTapped, cell_, [cell, url] {
                if (!cell)
                    return;
                const QList<QUrl> urls = cell->selectedAssetURLs();
                // Looks the URL up at tap time; a photo that is already gone gives -1 and nothing
                // is removed.
                const int index = int(urls.indexOf(url));
                if (index >= 0)
                    cell->removePhotoAt(index);
            });
            return tile;
        }
        return grid->dequeueReusableCell<AddImageCCell>(QStringLiteral("AddImageCCell"), ip);
    }
    QSizeF sizeForItemAtIndexPath(plat::GridView*, const plat::IndexPath&) override {
        return QSizeF(ImageCCell::kSide, ImageCCell::kSide);
    }
    void didSelectItemAtIndexPath(plat::GridView* grid, const plat::IndexPath& ip) override {
        grid->deselectItemAtIndexPath(ip);
        // The item one past the last photo can only be the add tile, which opens the camera or
        // library choice; a tap on a failed photo loads it again, and a tap on any other photo
        // does nothing.
        if (ip.item() == cell_->photos_.size())
            cell_->actionSheet();
        else if (ip.item() < cell_->photos_.size() &&
                 cell_->photos_.at(ip.item())->state == ProofPhoto::State::Failed)
            cell_->reloadPhotoAt(ip.item());
    }

private:
    UploadImageCell* cell_;
};

UploadImageCell::UploadImageCell(QWidget* parent)
    : plat::TableViewCell(QStringLiteral("UploadImageCell"), parent), collection_(new Collection(this)) {
    setSelectionStyle(SelectionStyle::None);
    textView_ = new plat::TextView(contentView());
    textView_->setObjectName("textView");
    textView_->setEditable(false);
    textView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    textView_->setFrameShape(QFrame::NoFrame);
    textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textView_->setFont(plat::systemFont(13));
    textView_->setTextColor(QColor(120, 120, 120));
    textView_->setText(hintText());

    collectionView_ = new plat::GridView(contentView());
    collectionView_->setObjectName("collectionView");
    collectionView_->setScrollEnabled(false);
    collectionView_->registerClass<ImageCCell>(QStringLiteral("ImageCCell"));
    collectionView_->registerClass<AddImageCCell>(QStringLiteral("AddImageCCell"));
    collectionView_->setItemSize(QSizeF(ImageCCell::kSide, ImageCCell::kSide));
    collectionView_->setMinimumLineSpacing(kLineSpacing);
    collectionView_->setDataSource(collection_);
    collectionView_->setDelegate(collection_);
    layoutRow();
    collectionView_->reloadData();
}

UploadImageCell::~UploadImageCell() {
    // Deletes the grid before its data source, so the grid cannot call into a deleted collection.
    delete collectionView_;
    collectionView_ = nullptr;
    delete collection_;
}

double UploadImageCell::cellHeight(int photoCount) {
    // Whole lines of photos only: with four tiles a line, 3 photos give 0*75+230 = 230, while 4 to
    // 7 photos give 305.
    return (photoCount / kTilesPerLine) * 75 + 230;
}

QString UploadImageCell::hintText() {
    return QStringLiteral("1.需上传安装好的全局照片\n"
                          "2.最少上传二张（必须上传Tessaly托运单签收联与产品安装效果图）、最多支持%"
                          "1张，单张图片最大10MB\n"
                          "3.照片需清晰上传原始照片，不可处理     ")
        .arg(kMaxPhotos);
}

void UploadImageCell::setPhotos(const ProofPhotoList& photos) {
    photos_ = photos;
    collectionView_->reloadData();
}

QList<QUrl> UploadImageCell::selectedAssetURLs() const {
    QList<QUrl> urls;
    for (const auto& photo : photos_)
        urls << photo->assetURL();
    return urls;
}

// Rebuilds the list in the order of urls, reusing a current photo with the same URL so that its
// image and state carry over; only unknown URLs get a new photo.
ProofPhotoList UploadImageCell::photosForURLs(const QList<QUrl>& urls, const ProofPhotoList& current) {
    ProofPhotoList photos;
    for (const QUrl& url : urls) {
        std::shared_ptr<ProofPhoto> photo;
        for (const auto& existing : current)
            if (existing->assetURL() == url)
                photo = existing;
        if (!photo) {
            photo = std::make_shared<ProofPhoto>();
            photo->oImage = OrderImage::orderImageWithAssetURL(url);
            std::weak_ptr<ProofPhoto> weak = photo;
            // The completion holds the photo weakly, because the photo owns the image that owns
            // this completion.
            photo->oImage->block = [weak](bool loaded) {
                if (auto p = weak.lock())
                    p->state = loaded ? ProofPhoto::State::Loaded : ProofPhoto::State::Failed;
            };
        }
        photos << photo;
    }
    return photos;
}

void UploadImageCell::changed(const ProofPhotoList& photos) {
    // The single path for every change: store the list, refresh the grid, then report to the
    // screen.
    photos_ = photos;
    // Tiles show a photo once it has loaded; the loads end after this call.
    QPointer<UploadImageCell> self(this);
    for (const auto& photo : photos_) {
        // Only photos still loading get a new completion; it also reloads the grid, so the tile
        // switches once the load ends.
        if (photo->state != ProofPhoto::State::Loading)
            continue;
        std::weak_ptr<ProofPhoto> weak = photo;
        // Replaces any completion set by photosForURLs; the photo is held weakly and the cell
        // through a guarded pointer, since either may be gone when the load ends.
        photo->oImage->block = [weak, self](bool loaded) {
            auto p = weak.lock();
            if (!p)
                return;
            p->state = loaded ? ProofPhoto::State::Loaded : ProofPhoto::State::Failed;
            if (self)
                self->collectionView_->reloadData();
        };
    }
    collectionView_->reloadData();
    if (uploadImageChangeBlock)
        uploadImageChangeBlock(photos_);
}

void UploadImageCell::removePhotoAt(int index) {
    if (index < 0 || index >= photos_.size())
        return;
    // Works on a copy, so photos_ changes only through changed.
    ProofPhotoList photos = photos_;
    photos.removeAt(index);
    changed(photos);
}

void UploadImageCell::reloadPhotoAt(int index) {
    if (index < 0 || index >= photos_.size())
        return;
    ProofPhotoList photos = photos_;
    // A fresh photo for the same URL starts its load again; changed gives it the completion that
    // refreshes the grid.
    auto fresh = std::make_shared<ProofPhoto>();
    fresh->oImage = OrderImage::orderImageWithAssetURL(photos.at(index)->assetURL());
    photos[index] = fresh;
    changed(photos);
}

void UploadImageCell::actionSheet() {
    auto* sheet = new plat::ActionSheet(QString(), QStringLiteral("取消"), QString(),
                                        {QStringLiteral("拍照"), QStringLiteral("从相册选择")});
    QPointer<UploadImageCell> self(this);
    sheet->setDelegate([self](plat::ActionSheet*, int index) {
        if (!self)
            return;
        // Button 0 takes a photo and button 1 opens the library; cancel and any other index do
        // nothing.
        if (index == 1)
            self->openLibrary();
        else if (index == 0)
            self->openCamera();
    });
    sheet->show();
}

void UploadImageCell::openLibrary() {
    if (!AuthorizationHelper::checkPhotoLibraryAuthorizationStatus())
        return;
    usePhotoLibrarySetting();
    auto* picker = new plat::ImagePicker;
    picker->selectedAssetURLs.clear();
    // Starts the picker with the current photos selected, so its answer can replace the whole
    // list.
    picker->selectedAssetURLs = selectedAssetURLs();
    picker->photosOnly = true;
    picker->allowsMultipleSelection = true;
    // The picker enforces the same 2-to-kMaxPhotos range as the save check.
    picker->minimumNumberOfSelection = kMinPhotos;
    picker->maximumNumberOfSelection = kMaxPhotos;
    picker->showsNumberOfSelectedAssets = true;
    picker->delegate = this;
    picker->present(window());
}

void UploadImageCell::openCamera() {
    // The permission check tells a device without a camera apart ("该设备不支持拍照").
    plat::Permissions::setCameraAvailable(plat::Camera::isAvailable());
    if (!AuthorizationHelper::checkCameraAuthorizationStatus())
        return;
    usePhotoLibrarySetting();
    auto* camera = new plat::Camera;
    camera->allowsEditing = true;
    camera->delegate = this;
    camera->present(window());
}

void UploadImageCell::imagePickerDidFinishPicking(plat::ImagePicker* picker, const QList<QUrl>& assetURLs) {
    picker->dismiss();
    // The choice replaces the whole list, camera shots included (they started selected in the picker).
    changed(photosForURLs(assetURLs.mid(0, kMaxPhotos), photos_));
}

void UploadImageCell::imagePickerDidCancel(plat::ImagePicker* picker) {
    picker->dismiss();
}

void UploadImageCell::cameraDidFinishPicking(plat::Camera* camera, const QImage& originalImage) {
    camera->dismiss();
    // The shot joins the list once the album has it, so that every photo is a library address.
    QPointer<UploadImageCell> self(this);
    // Saves the shot to the album first, so that the photo joins the list under the album's URL.
    plat::writeImageToSavedPhotosAlbum(originalImage, this, [self](const QUrl& url) {
        if (!self)
            return;
        if (url.isEmpty()) {
            showToast(QStringLiteral("照片保存失败，请重试"));
            return;
        }
        // A shot that arrives when the list is already full is dropped.
        if (self->photos_.size() >= kMaxPhotos)
            return;
        QList<QUrl> urls = self->selectedAssetURLs();
        urls << url;
        self->changed(photosForURLs(urls, self->photos_));
    });
}

void UploadImageCell::cameraDidCancel(plat::Camera* camera) {
    camera->dismiss();
}

void UploadImageCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    layoutRow();
}

void UploadImageCell::layoutRow() {
    // Before the row has a size, falls back to a width of 375 and to the height that cellHeight
    // gives for the current count.
    const int w = contentView()->width() > 0 ? contentView()->width() : 375;
    const int h =
        contentView()->height() > 0 ? contentView()->height() : int(cellHeight(int(photos_.size())));
    textView_->setGeometry(kMargin, kMargin, w - 2 * kMargin, kHintHeight);
    collectionView_->setGeometry(0, kGridTop, w, std::max(0, h - kGridTop));
    // Exactly four tiles a line, spread over the row's width.
    const int inner = w - 2 * kMargin;
    const double spacing =
        std::max(5.0, double(inner - kTilesPerLine * ImageCCell::kSide) / (kTilesPerLine - 1) - 0.5);
    collectionView_->setSectionInset(QMarginsF(kMargin, 0, kMargin, 0));
    collectionView_->setMinimumInteritemSpacing(spacing);
}
