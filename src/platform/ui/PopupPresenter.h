// Tessaly worker client — the popup presenter: a popup centred over a dimmed background on the key
// window; a tap on the background closes it (unless switched off).
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace plat {

class PopupPresenter {
public:
    // Shows `popup` (at its current size) centred on the key window over a dim layer. The layer owns
    // the popup; closing deletes both. `onClose` runs once when it closes (tap outside, dismiss(), or
    // the popup deleted by its owner), not when the whole window is torn down.
    static void present(QWidget* popup, std::function<void()> onClose = {});
    // Closes the popup's layer (no effect when it is not presented).
    static void dismiss(QWidget* popup);
    static bool isPresented(const QWidget* popup);
    // The dim layer holding `popup` (tests tap it).
    static QWidget* backgroundOf(const QWidget* popup);

    // Whether a tap outside a popup closes it (default true).
    static void setDismissOnBackgroundTap(bool dismiss);
    static bool dismissOnBackgroundTap();
    static QColor dimColor() { return QColor(0, 0, 0, 110); }
};

} // namespace plat
