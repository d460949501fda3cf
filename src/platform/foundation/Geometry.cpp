// Tessaly worker client — small geometry and colour helpers in the phone's terms.
#include "platform/foundation/Geometry.h"

#include <QFontDatabase>
#include <cmath>

namespace plat {

// The origin moves by each inset rounded on its own, but the size shrinks by the rounded sum. With
// left and right both 0.4, x stays put and the width still loses lround(0.8) = 1.
QRect insetRect(const QRect& r, const EdgeInsets& in) {
    return QRect(r.x() + int(std::lround(in.left)), r.y() + int(std::lround(in.top)),
                 r.width() - int(std::lround(in.left + in.right)),
                 r.height() - int(std::lround(in.top + in.bottom)));
}

QColor rgba(double r, double g, double b, double a) {
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QString systemFontFamily() {
    // The static is computed on the first call only, so a family installed later is never picked
    // up.
    static const QString family = [] {
        const QString wanted = QStringLiteral("WenQuanYi Micro Hei");
        return QFontDatabase::families().contains(wanted) ? wanted : QFont().family();
    }();
    return family;
}

QFont systemFont(double size) {
    QFont f(systemFontFamily());
    f.setHintingPreference(QFont::PreferNoHinting);
    // A size below 0.5, such as 0.4, rounds to 0 and is raised to 1 pixel.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    return f;
}

QFont boldSystemFont(double size) {
    QFont f = systemFont(size);
    f.setBold(true);
    return f;
}

} // namespace plat
