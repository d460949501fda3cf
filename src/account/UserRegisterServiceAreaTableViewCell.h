// Tessaly worker client — an area row of the skill and area step: the level and the picked place.
#pragma once

#include "platform/ui/Label.h"
#include "platform/widgets/TableViewCell.h"

#include <QPointer>

class UserRegisterServiceAreaTableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    explicit UserRegisterServiceAreaTableViewCell(const QString& reuseIdentifier = QString(),
                                                  QWidget* parent = nullptr);

    plat::Label* serviceName() const { return serviceName_; }
    // The picked place's name, or "请选择".
    plat::Label* serviceArea() const { return serviceArea_; }

private:
    QPointer<plat::Label> serviceName_;
    QPointer<plat::Label> serviceArea_;
};
