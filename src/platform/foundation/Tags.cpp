// Tessaly worker client — integer view tags kept in a widget property, and lookup by tag.
#include "platform/foundation/Tags.h"

#include <QQueue>
#include <QVariant>
#include <QWidget>

namespace plat {
namespace {
constexpr const char* kTagProperty = "plat_tag";
}

int tag(const QWidget* widget) {
    return widget ? widget->property(kTagProperty).toInt() : 0;
}

void setTag(QWidget* widget, int tag) {
    if (widget)
        widget->setProperty(kTagProperty, tag);
}

QWidget* viewWithTag(QWidget* root, int wanted) {
    if (!root)
        return nullptr;
    QQueue<QWidget*> queue;
    queue.enqueue(root);
    while (!queue.isEmpty()) {
        QWidget* w = queue.dequeue();
        if (tag(w) == wanted)
            return w;
        for (QObject* child : w->children())
            if (auto* cw = qobject_cast<QWidget*>(child))
                queue.enqueue(cw);
    }
    return nullptr;
}

} // namespace plat
