// Tessaly worker client — a plain collection tile without behaviour of its own.
#pragma once

#include "platform/widgets/GridView.h"

// A plain collection tile without behaviour of its own (no screen shows it).
class SelectImageCCell : public plat::GridViewCell {
    Q_OBJECT
public:
    explicit SelectImageCCell(QWidget* parent = nullptr)
        : plat::GridViewCell(QStringLiteral("SelectImageCCell"), parent) {}
};
