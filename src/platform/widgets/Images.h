// Tessaly worker client — application images looked up by name.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace plat {

// The application image `name`, from ":/images/<name>.png", ".svg" or ".jpg" (a trailing ".png"/".jpg" in
// `name` is accepted too). SVGs are rendered at their own size. Loaded images are cached.
// A missing name gives the neutral placeholder (a light grey rounded box), never a null pixmap.
QPixmap imageNamed(const QString& name);

// The same image rendered for `size` (crisp for SVGs; raster images are scaled keeping their aspect).
QPixmap imageNamed(const QString& name, const QSize& size);

// The image as an icon (for buttons and tabs); the placeholder when the name is missing.
QIcon iconNamed(const QString& name);

// True when an application image of that name exists.
bool hasImageNamed(const QString& name);

// The neutral placeholder shown for a missing image: a light grey rounded box of `size`.
QPixmap placeholderImage(const QSize& size = QSize(48, 48));

} // namespace plat
