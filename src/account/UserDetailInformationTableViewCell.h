// Tessaly worker client — a row of the personal information and of the vehicle form: a title and a value
// field, editable, or read-only with a disclosure arrow.
#pragma once

#include "platform/widgets/IndexPath.h"
#include "platform/widgets/TableViewCell.h"

namespace plat {
class ImageView;
class Label;
class TextField;
} // namespace plat

class UserDetailInformationTableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    explicit UserDetailInformationTableViewCell(const QString& reuseIdentifier = QString(),
                                                QWidget* parent = nullptr);

    plat::Label* userName() const { return userName_; }
    plat::TextField* userValue() const { return userValue_; }
    plat::ImageView* arrowImgView() const { return arrowImgView_; }

    bool inputValid() const { return inputValid_; }
    // true: the field is editable and the arrow hidden; false: read-only with the arrow.
    void setInputValid(bool inputValid);
    // Hides the arrow of a read-only row (or shows it again).
    void setArrowHidden(bool hidden);

    const plat::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const plat::IndexPath& indexPath) { indexPath_ = indexPath; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The field's text is turned upper case when its editing ends, however it ends, and when return is
    // pressed (the nickname, the licence plate).
    void editingEnded();

    plat::Label* userName_ = nullptr;
    plat::TextField* userValue_ = nullptr;
    plat::ImageView* arrowImgView_ = nullptr;
    bool inputValid_ = false;
    plat::IndexPath indexPath_;
};
