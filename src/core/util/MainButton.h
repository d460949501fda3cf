// Tessaly worker client — the one look of a screen's main action button.
#pragma once

#include <QColor>

namespace plat {
class Button;
}

namespace mainbutton {

// The red of main buttons, and the grey they turn while disabled.
QColor red();
QColor disabledGrey();
constexpr double kDefaultFontSize = 16;

// White title in the bold system font of `fontSize` on the red; dimmed while pressed, grey while disabled
// (the button follows its enabled state by itself). Size, corners and title are the caller's.
void style(plat::Button* button, double fontSize = kDefaultFontSize);

} // namespace mainbutton
