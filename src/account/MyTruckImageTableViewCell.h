// Tessaly worker client — one photo of the licence and vehicle photo page: the photo, its title and
// whether the server has it.
#pragma once

#include "platform/widgets/TableViewCell.h"

namespace plat {
class ImageView;
class Label;
} // namespace plat

class MyTruckImageTableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    explicit MyTruckImageTableViewCell(QWidget* parent = nullptr);

    plat::ImageView* identifyImage() const { return identifyImage_; }
    plat::Label* identifyName() const { return identifyName_; }
    plat::ImageView* identifyMark() const { return identifyMark_; }
    plat::Label* identifyStatus() const { return identifyStatus_; }

    bool isupLoad() const { return isupLoad_; }
    // true: "已上传" in green with "right.png"; false: "请上传" in grey with "warning.png".
    void setIsupLoad(bool uploaded);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    plat::ImageView* identifyImage_ = nullptr;
    plat::Label* identifyName_ = nullptr;
    plat::ImageView* identifyMark_ = nullptr;
    plat::Label* identifyStatus_ = nullptr;
    bool isupLoad_ = false;
};
