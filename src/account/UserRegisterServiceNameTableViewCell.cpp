// Tessaly worker client — a skill row of the skill and area step.
#include "account/UserRegisterServiceNameTableViewCell.h"

#include "account/AccountForms.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QHBoxLayout>

UserRegisterServiceNameTableViewCell::UserRegisterServiceNameTableViewCell(const QString& reuseIdentifier,
                                                                           QWidget* parent)
    : plat::TableViewCell(reuseIdentifier, parent) {
    // The row has no highlight; the controller shows the choice through the button's selected
    // state instead.
    setSelectionStyle(SelectionStyle::None);
    auto* layout = new QHBoxLayout(contentView());
    // The left margin of 25 matches the section header's label.
    layout->setContentsMargins(25, 0, 20, 0);
    serviceName_ = new plat::Label(contentView());
    serviceName_->setObjectName("serviceName");
    serviceName_->setFont(plat::systemFont(16));
    serviceName_->setTextColor(QColor(0x33, 0x33, 0x33));
    // The stretch of 1 pushes the button to the right edge.
    layout->addWidget(serviceName_, 1);
    selectBtn_ = new plat::Button(contentView());
    selectBtn_->setObjectName("selectBtn");
    selectBtn_->setTitle(QStringLiteral("○"));
    // The button shows "●" when selected and "○" otherwise; the controller sets the state from its
    // chosen skill.
    selectBtn_->setTitle(QStringLiteral("●"), plat::Button::Selected);
    selectBtn_->setTitleColor(account::themeRed());
    selectBtn_->setTitleFont(plat::systemFont(20));
    // The fixed 32×32 size keeps the tap area the same whichever mark is shown.
    selectBtn_->setFixedSize(32, 32);
    layout->addWidget(selectBtn_);
}
