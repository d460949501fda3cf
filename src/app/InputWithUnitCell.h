// Tessaly worker client — a form row with a caption, a value field and a unit after the value (or, as a
// read-only chooser row, a disclosure arrow instead).
#pragma once

#include "platform/widgets/IndexPath.h"
#include "platform/widgets/TableViewCell.h"

namespace plat {
class ImageView;
class Label;
class TextField;
} // namespace plat

class InputWithUnitCell : public plat::TableViewCell {
    Q_OBJECT
public:
    explicit InputWithUnitCell(const QString& reuseIdentifier = QStringLiteral("InputWithUnitCell"),
                               QWidget* parent = nullptr);

    plat::Label* userName() const { return userName_; }
    plat::TextField* userValue() const { return userValue_; }
    plat::ImageView* arrowImgView() const { return arrowImgView_; }
    plat::Label* unitLabel() const { return unitLabel_; }

    bool inputValid() const { return inputValid_; }
    // true: an input row (field enabled, no arrow); false: a read-only chooser row with an arrow.
    void setInputValid(bool inputValid);

    const plat::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const plat::IndexPath& indexPath) { indexPath_ = indexPath; }

    // A tap on the unit puts the keyboard focus into the value field.
    void unitLabelAction();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    plat::Label* userName_ = nullptr;
    plat::TextField* userValue_ = nullptr;
    plat::ImageView* arrowImgView_ = nullptr;
    plat::Label* unitLabel_ = nullptr;
    bool inputValid_ = true;
    plat::IndexPath indexPath_;
};
