// Tessaly worker client — a value carried on an alert view (the push message it asks about).
#pragma once

#include <QVariant>

namespace plat {
class AlertView;
}

namespace AlertViewHelper {
QVariant pMessage(const plat::AlertView* alert);
void setPMessage(plat::AlertView* alert, const QVariant& message);
} // namespace AlertViewHelper
