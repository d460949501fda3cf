// Tessaly worker client — a row of the settings screen.
#include "settings/MyTaskSettingTableViewCell.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/widgets/ImageView.h"

#include <QHBoxLayout>

namespace {
// Dark grey for the row's title.
const QColor kTitleGrey(0x33, 0x33, 0x33);
// Lighter grey for the value text, so the value reads as secondary to the title.
const QColor kValueGrey(0x99, 0x99, 0x99);
} // namespace

// The row is laid out left to right as icon, title, value text and switch, all built here and
// hidden or filled by the screen that uses the cell.
MyTaskSettingTableViewCell::MyTaskSettingTableViewCell()
    : plat::TableViewCell(QStringLiteral("MyTaskSettingTableViewCell")) {
    // The layout is installed on contentView(), and every subview is its child, so the base cell's
    // own parts are left alone.
    auto* row = new QHBoxLayout(contentView());
    row->setContentsMargins(15, 0, 15, 0);
    row->setSpacing(12);
    setImage_ = new plat::ImageView(contentView());
    setImage_->setObjectName("setImage");
    setImage_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
    // A fixed 22 by 22 box keeps every title starting at the same x, whatever the icon artwork's
    // size.
    setImage_->setFixedSize(22, 22);
    setName_ = new plat::Label(contentView());
    setName_->setObjectName("setName");
    setName_->setFont(plat::systemFont(15));
    setName_->setTextColor(kTitleGrey);
    detailValue_ = new plat::Label(contentView());
    detailValue_->setObjectName("detailValue");
    detailValue_->setFont(plat::systemFont(14));
    detailValue_->setTextColor(kValueGrey);
    detailValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    messageSwitch_ = new plat::Switch(contentView());
    messageSwitch_->setObjectName("messageSwitch");
    // The switch starts on, as MySettingViewController's messageOn_ does before the push service
    // answers.
    messageSwitch_->setOn(true);
    row->addWidget(setImage_);
    // Stretch factor 1 gives the title all spare width, which pushes the value and the switch
    // against the right margin.
    row->addWidget(setName_, 1);
    row->addWidget(detailValue_);
    row->addWidget(messageSwitch_);
}
