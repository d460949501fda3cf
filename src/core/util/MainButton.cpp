// Tessaly worker client — the one look of a screen's main action button.
#include "core/util/MainButton.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"

namespace mainbutton {

QColor red() {
    return plat::rgba(0.82, 0.15, 0.15);
}

QColor disabledGrey() {
    return QColor(0xcc, 0xcc, 0xcc);
}

// A null button is ignored. Each state gets its own pair: normal is white on red; highlighted is
// translucent white on the red darkened by a factor of 115 (value divided by 1.15); disabled is
// white on grey.
void style(plat::Button* button, double fontSize) {
    if (!button)
        return;
    button->setTitleFont(plat::boldSystemFont(fontSize));
    button->setTitleColor(Qt::white);
    button->setTitleColor(QColor(255, 255, 255, 150), plat::Button::Highlighted);
    button->setTitleColor(Qt::white, plat::Button::Disabled);
    button->setBackgroundColor(red());
    button->setBackgroundColor(red().darker(115), plat::Button::Highlighted);
    button->setBackgroundColor(disabledGrey(), plat::Button::Disabled);
}

} // namespace mainbutton
