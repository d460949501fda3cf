// Tessaly worker client — bar button items and the navigation item of a screen.
#include "platform/ui/BarButtonItem.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"

namespace plat {

// The item's width is taken from the view's width at this moment, so the view should be sized
// before it is wrapped.
BarButtonItem* BarButtonItem::withCustomView(QWidget* view) {
    auto* item = new BarButtonItem;
    item->view_ = view;
    if (view) {
        item->width_ = view->width();
        // The view lives as long as its item.
        QObject::connect(item, &QObject::destroyed, view, [v = QPointer<QWidget>(view)] { delete v.data(); });
        // Only a QAbstractButton's click is forwarded as triggered(); any other custom view never
        // fires it by itself.
        if (auto* button = qobject_cast<QAbstractButton*>(view))
            QObject::connect(button, &QAbstractButton::clicked, item, &BarButtonItem::triggered);
    }
    return item;
}

BarButtonItem* BarButtonItem::fixedSpace(double width) {
    auto* item = new BarButtonItem;
    item->fixedSpace_ = true;
    item->width_ = width;
    return item;
}

BarButtonItem* BarButtonItem::withTitle(const QString& title, std::function<void()> action) {
    // A 16-point system-font title in blue that turns translucent while pressed; the button is
    // sized to its text before wrapping, so the item's width matches the title.
    auto* button = new Button(title);
    button->setTitleFont(systemFont(16));
    button->setTitleColor(QColor(0, 122, 255));
    button->setTitleColor(QColor(0, 122, 255, 90), Button::Highlighted);
    button->resize(button->sizeHint());
    BarButtonItem* item = withCustomView(button);
    item->title_ = title;
    if (action)
        QObject::connect(item, &BarButtonItem::triggered, item, [action] { action(); });
    return item;
}

BarButtonItem* BarButtonItem::withImage(const QIcon& image, std::function<void()> action) {
    auto* button = new Button;
    const QList<QSize> sizes = image.availableSizes();
    // The icon's first listed size is used, or 22x22 when it lists none; the button is at least
    // 30x30, so a 16x16 image still gets a 30x30 button.
    const QSize size = sizes.isEmpty() ? QSize(22, 22) : sizes.first();
    button->setImage(image.pixmap(size));
    button->resize(size.expandedTo(QSize(30, 30)));
    BarButtonItem* item = withCustomView(button);
    if (action)
        QObject::connect(item, &BarButtonItem::triggered, item, [action] { action(); });
    return item;
}

void NavigationItem::setTitle(const QString& title) {
    if (title == title_)
        return;
    title_ = title;
    Q_EMIT changed();
}

void NavigationItem::setTitleView(QWidget* view) {
    if (view == titleView_)
        return;
    // The replaced view is deleted later rather than at once, so it may still be in use by the
    // event being handled.
    if (titleView_)
        titleView_->deleteLater();
    titleView_ = view;
    if (view)
        connect(this, &QObject::destroyed, view, [v = QPointer<QWidget>(view)] { delete v.data(); });
    Q_EMIT changed();
}

namespace {
// Items deleted elsewhere read as null in the QPointer list and are skipped, so the getters return
// only live items.
QList<BarButtonItem*> live(const QList<QPointer<BarButtonItem>>& items) {
    QList<BarButtonItem*> out;
    for (const auto& i : items)
        if (i)
            out << i;
    return out;
}
void adopt(NavigationItem* owner, QList<QPointer<BarButtonItem>>& slot, const QList<BarButtonItem*>& items) {
    // Old items absent from the new list are scheduled for deletion; items passed again survive,
    // so setting the list again with one more item keeps the others.
    for (const auto& old : slot)
        if (old && !items.contains(old.data()))
            old->deleteLater();
    slot.clear();
    for (BarButtonItem* i : items) {
        if (!i)
            continue;
        // Reparenting makes the navigation item the owner; null entries are dropped, so the stored
        // list can be shorter than the one given.
        i->setParent(owner);
        slot << i;
    }
}
} // namespace

QList<BarButtonItem*> NavigationItem::leftBarButtonItems() const {
    return live(left_);
}
QList<BarButtonItem*> NavigationItem::rightBarButtonItems() const {
    return live(right_);
}

void NavigationItem::setLeftBarButtonItems(const QList<BarButtonItem*>& items) {
    adopt(this, left_, items);
    Q_EMIT changed();
}

void NavigationItem::setRightBarButtonItems(const QList<BarButtonItem*>& items) {
    adopt(this, right_, items);
    Q_EMIT changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem* item) {
    // A null item becomes an empty list, which deletes the old items and still emits changed().
    setLeftBarButtonItems(item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>{});
}

void NavigationItem::setRightBarButtonItem(BarButtonItem* item) {
    setRightBarButtonItems(item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>{});
}

BarButtonItem* NavigationItem::leftBarButtonItem() const {
    const auto items = leftBarButtonItems();
    // The first entry of the live list; null when there are none.
    return items.isEmpty() ? nullptr : items.first();
}

BarButtonItem* NavigationItem::rightBarButtonItem() const {
    const auto items = rightBarButtonItems();
    return items.isEmpty() ? nullptr : items.first();
}

void NavigationItem::setHidesBackButton(bool hides) {
    if (hides == hidesBackButton_)
        return;
    hidesBackButton_ = hides;
    Q_EMIT changed();
}

} // namespace plat
