// Tessaly worker client — a row of the settings screen: icon, title, and a value text or the message
// switch.
#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TableViewCell.h"

#include <QPointer>

class MyTaskSettingTableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    MyTaskSettingTableViewCell();

    plat::ImageView* setImage() const { return setImage_; }
    plat::Label* setName() const { return setName_; }
    plat::Label* detailValue() const { return detailValue_; }
    plat::Switch* messageSwitch() const { return messageSwitch_; }

private:
    QPointer<plat::ImageView> setImage_;
    QPointer<plat::Label> setName_;
    QPointer<plat::Label> detailValue_;
    QPointer<plat::Switch> messageSwitch_;
};
