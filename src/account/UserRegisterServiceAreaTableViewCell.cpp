// Tessaly worker client — an area row of the skill and area step.
#include "account/UserRegisterServiceAreaTableViewCell.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"

#include <QHBoxLayout>

UserRegisterServiceAreaTableViewCell::UserRegisterServiceAreaTableViewCell(const QString& reuseIdentifier,
                                                                           QWidget* parent)
    : plat::TableViewCell(reuseIdentifier, parent) {
    // The row shows a disclosure arrow but no highlight; its tap goes to the controller, which
    // opens the picker.
    setSelectionStyle(SelectionStyle::None);
    setAccessoryType(AccessoryType::DisclosureIndicator);
    auto* layout = new QHBoxLayout(contentView());
    // The left margin of 25 matches the section header's label.
    layout->setContentsMargins(25, 0, 10, 0);
    serviceName_ = new plat::Label(contentView());
    serviceName_->setObjectName("serviceName");
    serviceName_->setFont(plat::systemFont(16));
    serviceName_->setTextColor(QColor(0x33, 0x33, 0x33));
    layout->addWidget(serviceName_);
    serviceArea_ = new plat::Label(contentView());
    serviceArea_->setObjectName("serviceArea");
    serviceArea_->setFont(plat::systemFont(15));
    serviceArea_->setTextColor(QColor(0x99, 0x99, 0x99));
    serviceArea_->setAlignment(Qt::AlignRight);
    // The stretch of 1 lets the right-aligned area take the remaining width, so the picked place
    // sits against the arrow.
    layout->addWidget(serviceArea_, 1);
}
