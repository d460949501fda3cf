// Tessaly worker client — a row of the personal information and of the vehicle form: a title and a value
// field, editable, or read-only with a disclosure arrow.
#include "account/UserDetailInformationTableViewCell.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"

#include <algorithm>

namespace {
constexpr int kMargin = 15;
constexpr int kTitleWidth = 90;
constexpr int kArrowSize = 14;
} // namespace

UserDetailInformationTableViewCell::UserDetailInformationTableViewCell(const QString& reuseIdentifier,
                                                                       QWidget* parent)
    : plat::TableViewCell(reuseIdentifier, parent) {
    // Taps never highlight the row.
    setSelectionStyle(SelectionStyle::None);
    userName_ = new plat::Label(contentView());
    userName_->setObjectName(QStringLiteral("userName"));
    userName_->setFont(plat::systemFont(15));
    userName_->setTextColor(QColor(0x33, 0x33, 0x33));
    userValue_ = new plat::TextField(contentView());
    userValue_->setObjectName(QStringLiteral("userValue"));
    userValue_->setBorderless(true);
    userValue_->setFont(plat::systemFont(15));
    userValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    arrowImgView_ = new plat::ImageView(
        plat::imageNamed(QStringLiteral("cell_arrow"), {kArrowSize, kArrowSize}), contentView());
    arrowImgView_->setObjectName(QStringLiteral("arrowImgView"));
    // Both the end of editing and Return upper-case the text.
    connect(userValue_, &plat::TextField::editingDidEnd, this,
            &UserDetailInformationTableViewCell::editingEnded);
    connect(userValue_, &QLineEdit::returnPressed, this, &UserDetailInformationTableViewCell::editingEnded);
    // A new cell starts read-only with its arrow shown, until a caller makes it editable.
    setInputValid(false);
}

// An editable row has a focusable field and no arrow. A read-only row shows the arrow, and its
// field can neither take focus nor receive mouse events.
void UserDetailInformationTableViewCell::setInputValid(bool inputValid) {
    inputValid_ = inputValid;
    userValue_->setReadOnly(!inputValid);
    arrowImgView_->setVisible(!inputValid);
    // A read-only row's tap belongs to the row.
    userValue_->setAttribute(Qt::WA_TransparentForMouseEvents, !inputValid);
    userValue_->setFocusPolicy(inputValid ? Qt::StrongFocus : Qt::NoFocus);
}

// Overrides only the arrow's visibility; a later setInputValid sets it again.
void UserDetailInformationTableViewCell::setArrowHidden(bool hidden) {
    arrowImgView_->setVisible(!hidden);
}

void UserDetailInformationTableViewCell::editingEnded() {
    // For example "ab12" becomes "AB12". The text is set only when it differs, so an already
    // upper-case value is left untouched.
    const QString upper = userValue_->text().toUpper();
    if (upper != userValue_->text())
        userValue_->setText(upper);
}

void UserDetailInformationTableViewCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    const int h = contentView()->height();
    // The title takes a fixed 90 wide column at the left margin.
    userName_->setGeometry(kMargin, 0, kTitleWidth, h);
    arrowImgView_->setGeometry(w - kMargin - kArrowSize, (h - kArrowSize) / 2, kArrowSize, kArrowSize);
    const int left = kMargin + kTitleWidth;
    // The value field runs from x = 105 to 6 before the arrow. With w = 320 it is 320 − 105 − 15 −
    // 14 − 6 = 180 wide. The width is clamped to 0 for narrow rows.
    userValue_->setGeometry(left, 0, std::max(0, w - left - kMargin - kArrowSize - 6), h);
}
