// Tessaly worker client — the pieces the registration, recovery and password screens are laid out with.
#pragma once

#include <QColor>
#include <QString>

class QVBoxLayout;
class QWidget;

namespace plat {
class Button;
class Label;
class TextField;
} // namespace plat

namespace account {

// The theme's red of enabled buttons and the light grey of disabled ones.
QColor themeRed();
QColor disabledGrey();

// A white column on the screen's grey background, its widgets laid top to bottom.
QVBoxLayout* formLayout(QWidget* root);
// A bordered one-line field named `name`, in a row added to `layout`; returns the field.
plat::TextField* addField(QVBoxLayout* layout, const QString& name, const QString& placeholder,
                          bool secure = false);
// A full-width red button named `name` added to `layout`.
plat::Button* addRedButton(QVBoxLayout* layout, const QString& name, const QString& title);
// A grey text label named `name` added to `layout`.
plat::Label* addLabel(QVBoxLayout* layout, const QString& name, const QString& text = QString());
// A light grey bar the screen's width across `parent` at `top`, `height` high, holding a red "保存" button
// ("saveButton") inset 15 points at the sides and `buttonTop` from the bar's top; returns the button.
plat::Button* addSaveBar(QWidget* parent, int top, int height, int buttonTop);
// Red while enabled, light grey while not.
void setRedButtonEnabled(plat::Button* button, bool enabled);

} // namespace account
