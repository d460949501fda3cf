// Tessaly worker client — a photo tile of the proof-photo collection, and the chosen photo it shows.
#pragma once

#include "core/model/OrderImage.h"
#include "platform/widgets/GridView.h"

#include <QUrl>
#include <memory>

namespace plat {
class Button;
class ImageView;
} // namespace plat

// One chosen proof photo and how far its loading got. The screen's list holds these; tiles only show them.
struct ProofPhoto {
    enum class State { Loading, Loaded, Failed };
    std::shared_ptr<OrderImage> oImage;
    State state = State::Loading;
    QUrl assetURL() const { return oImage ? oImage->assetURL : QUrl(); }
};
using ProofPhotoList = QList<std::shared_ptr<ProofPhoto>>;

// A photo tile, 70 x 70 with a grey border; its corner button ("deleteButton") removes the photo. A photo
// that could not be loaded says so on its tile ("failedLabel"); tapping the tile loads it again.
class ImageCCell : public plat::GridViewCell {
    Q_OBJECT
public:
    static constexpr int kSide = 70;

    explicit ImageCCell(QWidget* parent = nullptr);

    // Shows the photo's thumbnail (a placeholder while it loads or when it could not be loaded).
    void setPhoto(const std::shared_ptr<ProofPhoto>& photo);
    QUrl assetURL() const { return photo_ ? photo_->assetURL() : QUrl(); }
    std::shared_ptr<OrderImage> oImage() const { return photo_ ? photo_->oImage : nullptr; }
    plat::ImageView* imageView() const { return imageView_; }
    plat::Button* deleteButton() const { return deleteButton_; }
    QWidget* failedLabel() const { return failedLabel_; }

    void prepareForReuse() override;

    // The grey border every tile of the collection wears.
    static void addTileBorder(QWidget* tile);

Q_SIGNALS:
    void deleteTapped();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<ProofPhoto> photo_;
    plat::ImageView* imageView_ = nullptr;
    plat::Button* deleteButton_ = nullptr;
    QWidget* failedLabel_ = nullptr;
};
