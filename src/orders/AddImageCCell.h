// Tessaly worker client — the add tile of the proof-photo collection.
#pragma once

#include "platform/widgets/GridView.h"

namespace plat {
class ImageView;
}

// The add tile: the same border, an add picture.
class AddImageCCell : public plat::GridViewCell {
    Q_OBJECT
public:
    explicit AddImageCCell(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    plat::ImageView* imageView_ = nullptr;
};
