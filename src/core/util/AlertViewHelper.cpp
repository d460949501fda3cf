// Tessaly worker client — a value carried on an alert view.
#include "core/util/AlertViewHelper.h"

#include "platform/ui/AlertView.h"

namespace AlertViewHelper {

QVariant pMessage(const plat::AlertView* alert) {
    return alert ? alert->property("pMessage") : QVariant();
}

void setPMessage(plat::AlertView* alert, const QVariant& message) {
    if (alert)
        alert->setProperty("pMessage", message);
}

} // namespace AlertViewHelper
