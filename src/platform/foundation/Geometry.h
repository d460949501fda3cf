// Tessaly worker client — small geometry and colour helpers in the phone's terms (points = pixels).
#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QRect>

namespace plat {

// Insets in the phone's order (top, left, bottom, right). Negative values are allowed.
struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    bool operator==(const EdgeInsets&) const = default;
};

// Applies insets to a rectangle (positive insets shrink it).
QRect insetRect(const QRect& rect, const EdgeInsets& insets);

// A colour from components in 0..1, as the screens give them.
QColor rgba(double r, double g, double b, double a = 1.0);

// The system font of `size` points (pixel-sized, so layouts match the phone); bold variant.
QFont systemFont(double size);
QFont boldSystemFont(double size);

// The family used for all text: "WenQuanYi Micro Hei" when installed (it carries the Chinese glyphs),
// else the toolkit's default.
QString systemFontFamily();

} // namespace plat
