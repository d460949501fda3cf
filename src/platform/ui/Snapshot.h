// Tessaly worker client — renders a widget (or the whole key window) offscreen to an image or PNG.
#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace plat {

class ViewController;

// The widget's current look, its children included (works without a display).
QImage renderWidget(QWidget* widget);
// Shows `controller` as the root of the key window at the screen size and renders the window (with
// whatever is presented or overlaid on it) to `path`. False when the PNG could not be written.
bool renderScreenToPng(ViewController* controller, const QString& path);
// Renders the key window as it stands to `path`.
bool renderKeyWindowToPng(const QString& path);

} // namespace plat
