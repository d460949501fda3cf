// Tessaly worker client — integer view tags kept in a widget property, and lookup by tag.
#pragma once

class QWidget;

namespace plat {

// The tag of a widget (0 when none was set).
int tag(const QWidget* widget);
void setTag(QWidget* widget, int tag);

// The first widget with `tag` in `root`'s tree, `root` itself included (searched breadth-first,
// children in stacking order); nullptr when there is none.
QWidget* viewWithTag(QWidget* root, int tag);

} // namespace plat
