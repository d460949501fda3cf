// Tessaly worker client — a skill row of the skill and area step: its title and its check button.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/widgets/TableViewCell.h"

#include <QPointer>

class UserRegisterServiceNameTableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    explicit UserRegisterServiceNameTableViewCell(const QString& reuseIdentifier = QString(),
                                                  QWidget* parent = nullptr);

    plat::Label* serviceName() const { return serviceName_; }
    // Selected while the skill is chosen; its tag is the row number.
    plat::Button* selectBtn() const { return selectBtn_; }

private:
    QPointer<plat::Label> serviceName_;
    QPointer<plat::Button> selectBtn_;
};
