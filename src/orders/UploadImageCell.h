// Tessaly worker client — the proof-photo row: the hint, the chosen photos as tiles and the add tile that
// opens the camera or the photo library.
#pragma once

#include "orders/ImageCCell.h"
#include "platform/media/Camera.h"
#include "platform/media/ImagePicker.h"
#include "platform/widgets/TableViewCell.h"

#include <QList>
#include <QUrl>
#include <functional>

namespace plat {
class GridView;
class TextView;
} // namespace plat

// Shows the photo list it is given (setPhotos) and reports every change of it through
// uploadImageChangeBlock; the screen keeps the list, so a reused row loses nothing.
class UploadImageCell : public plat::TableViewCell,
                        public plat::ImagePickerDelegate,
                        public plat::CameraDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxPhotos = 9;
    static constexpr int kMinPhotos = 2;
    static constexpr int kTilesPerLine = 4;

    explicit UploadImageCell(QWidget* parent = nullptr);
    ~UploadImageCell() override;

    // Row height for a number of photos: 230 for 0-3, 305 for 4-7, 380 for 8 or 9.
    static double cellHeight(int photoCount);
    // The hint under which the photos stand (names the maximum).
    static QString hintText();

    void setPhotos(const ProofPhotoList& photos);
    const ProofPhotoList& photos() const { return photos_; }
    QList<QUrl> selectedAssetURLs() const;

    // Told the new list after every change (camera shot added, library choice, photo deleted).
    std::function<void(const ProofPhotoList& photos)> uploadImageChangeBlock;

    // The choice between camera ("拍照", index 0) and library ("从相册选择", index 1).
    void actionSheet();
    // Removes photo `index` (its tile's delete button).
    void removePhotoAt(int index);
    // Loads photo `index` again from its address (a tap on a tile that could not be loaded).
    void reloadPhotoAt(int index);

    plat::GridView* collectionView() const { return collectionView_; }
    plat::TextView* textView() const { return textView_; }

    // The photo list as a new list of the given addresses: photos already in the list keep their loaded
    // images; new ones start loading.
    static ProofPhotoList photosForURLs(const QList<QUrl>& urls, const ProofPhotoList& current);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Collection;
    void imagePickerDidFinishPicking(plat::ImagePicker* picker, const QList<QUrl>& assetURLs) override;
    void imagePickerDidCancel(plat::ImagePicker* picker) override;
    void cameraDidFinishPicking(plat::Camera* camera, const QImage& originalImage) override;
    void cameraDidCancel(plat::Camera* camera) override;
    void openLibrary();
    void openCamera();
    void changed(const ProofPhotoList& photos);
    void layoutRow();

    ProofPhotoList photos_;
    plat::TextView* textView_ = nullptr;
    plat::GridView* collectionView_ = nullptr;
    Collection* collection_ = nullptr;
};
