// Tessaly worker client — a form row with a caption, a value field and a unit after the value (or, as a
// read-only chooser row, a disclosure arrow instead).
#include "app/InputWithUnitCell.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

namespace {
// Pixel sizes of the row: the caption starts 15 from the left and is 90 wide, so the value field
// always starts at x = 105; the arrow sits 15 from the right edge.
constexpr int kMargin = 15;
constexpr int kCaptionWidth = 90;
constexpr int kArrowSize = 14;
constexpr int kUnitGap = 4;
} // namespace

InputWithUnitCell::InputWithUnitCell(const QString& reuseIdentifier, QWidget* parent)
    : plat::TableViewCell(reuseIdentifier, parent) {
    userName_ = new plat::Label(contentView());
    userName_->setObjectName(QStringLiteral("userName"));
    userName_->setFont(plat::systemFont(15));
    userName_->setTextColor(QColor(0x33, 0x33, 0x33));
    userValue_ = new plat::TextField(contentView());
    userValue_->setObjectName(QStringLiteral("userValue"));
    userValue_->setBorderless(true);
    userValue_->setFont(plat::systemFont(15));
    userValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    unitLabel_ = new plat::Label(contentView());
    unitLabel_->setObjectName(QStringLiteral("unitLabel"));
    unitLabel_->setFont(plat::systemFont(15));
    unitLabel_->setTextColor(QColor(0x66, 0x66, 0x66));
    // The cell watches the unit label's events itself, and eventFilter turns a release on the
    // label into unitLabelAction.
    unitLabel_->installEventFilter(this);
    arrowImgView_ = new plat::ImageView(
        plat::imageNamed(QStringLiteral("cell_arrow"), {kArrowSize, kArrowSize}), contentView());
    arrowImgView_->setObjectName(QStringLiteral("arrowImgView"));
    connect(userValue_, &plat::TextField::textDidChange, this, [this] { update(); });
    // Applies the input-row state to the widgets; the field's default value alone would leave the
    // arrow shown.
    setInputValid(true);
}

void InputWithUnitCell::setInputValid(bool inputValid) {
    inputValid_ = inputValid;
    arrowImgView_->setVisible(!inputValid);
    userValue_->setEnabled(inputValid);
    // A chooser row's tap belongs to the row, not to the field.
    userValue_->setAttribute(Qt::WA_TransparentForMouseEvents, !inputValid);
}

void InputWithUnitCell::unitLabelAction() {
    userValue_->setFocus(Qt::MouseFocusReason);
}

bool InputWithUnitCell::eventFilter(QObject* watched, QEvent* event) {
    // Only a mouse release on the unit is taken and swallowed; every other event goes on to the
    // base cell.
    if (watched == unitLabel_ && event->type() == QEvent::MouseButtonRelease) {
        unitLabelAction();
        return true;
    }
    return plat::TableViewCell::eventFilter(watched, event);
}

void InputWithUnitCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    const int h = contentView()->height();
    userName_->setGeometry(kMargin, 0, kCaptionWidth, h);
    // The arrow's slot is kept even while the arrow is hidden, so the unit sits at the same x in
    // input rows and chooser rows.
    arrowImgView_->setGeometry(w - kMargin - kArrowSize, (h - kArrowSize) / 2, kArrowSize, kArrowSize);
    const int right = w - kMargin - kArrowSize - kUnitGap;
    // The unit's width comes from a fixed sample text rather than its own text, so every row's
    // field ends at the same x. Example: w = 375 and a sample advance of 30 give right = 342, the
    // unit at 308 (34 wide), and the field from 105, 203 wide.
    const int unitWidth =
        QFontMetrics(unitLabel_->font()).horizontalAdvance(QStringLiteral("(吨)")) + kUnitGap;
    unitLabel_->setGeometry(right - unitWidth, 0, unitWidth, h);
    const int fieldLeft = kMargin + kCaptionWidth;
    // A cell too narrow for caption and unit gets a field 0 wide, not a negative width.
    userValue_->setGeometry(fieldLeft, 0, std::max(0, right - unitWidth - fieldLeft), h);
}
