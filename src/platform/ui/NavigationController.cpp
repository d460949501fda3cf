// Tessaly worker client — the navigation controller and its bar.
#include "platform/ui/NavigationController.h"

#include <QFile>
#include <QIcon>
#include <QPainter>

#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"

namespace plat {
namespace {
// Left bar items start this far from the bar's left edge, and right items end this far from its
// right edge. The back button ignores it and sits 8 points in.
constexpr int kSideMargin = 16; // from the bar's edge to the first item
constexpr int kItemGap = 8;     // between two items
// Only topInset and the bar's height use this fixed status height. The bar's items are placed at
// barTop(), which asks Application, so the two values can differ.
constexpr int kStatusHeight = 20;

// The y offset inside the bar where the 44-point item row begins, below the status area reported
// by Application.
int barTop() {
    return Application::statusBarHeight();
}
} // namespace

// ---- NavigationBar ----

NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent) {
    setObjectName("navigationBar");
    // The bar takes a copy of the shared look here. Later edits to appearance() reach this bar
    // only when showItem runs and ownLook_ is still false.
    look_ = appearance();
}

NavigationBarAppearance& NavigationBar::appearance() {
    // A function-local static is built on the first call only. The lambda sets just the title font
    // and leaves every other field at its struct default. Callers get a reference, so they can
    // edit the application-wide look in place.
    static NavigationBarAppearance look = [] {
        NavigationBarAppearance a;
        a.titleFont = boldSystemFont(17);
        return a;
    }();
    return look;
}

void NavigationBar::setLook(const NavigationBarAppearance& look) {
    look_ = look;
    // From now on, showItem keeps this look instead of copying the application-wide one over it.
    ownLook_ = true;
    // Only the bar's own Label is restyled. A screen's title view keeps whatever styling the
    // screen gave it.
    if (auto* label = ownTitle_ ? qobject_cast<Label*>(title_.data()) : nullptr) {
        label->setFont(look_.titleFont);
        label->setTextColor(look_.titleColor);
    }
    relayout();
    update();
}

QWidget* NavigationBar::titleWidget() const {
    return title_;
}
QWidget* NavigationBar::backButton() const {
    return back_;
}

void NavigationBar::showItem(NavigationItem* item, const QString& backTitle) {
    if (!ownLook_)
        look_ = appearance();
    // Previous custom views are hidden, not deleted, because they belong to their bar button
    // items. back_ is skipped because it is deleted just below.
    for (const auto& w : shown_)
        if (w && w != back_)
            w->hide();
    shown_.clear();
    // The bar's own title label goes; a screen's title view stays the screen's, to be shown again.
    if (title_ && ownTitle_)
        delete title_.data();
    else if (title_)
        title_->hide();
    title_ = nullptr;
    ownTitle_ = false;
    // The back button is rebuilt on every call. Deleting through an empty QPointer does nothing,
    // so this also works when no back button was shown.
    delete back_.data();
    item_ = item;
    backTitle_ = backTitle;
    // With no item the bar keeps only its painted background and hairline.
    if (!item) {
        update();
        return;
    }
    if (item->titleView()) {
        title_ = item->titleView();
        // The screen's title view is reparented into the bar. When another item is shown it is
        // hidden, not deleted.
        title_->setParent(this);
    } else {
        auto* label = new Label(item->title(), this);
        label->setObjectName("navigationTitle");
        label->setFont(look_.titleFont);
        label->setTextColor(look_.titleColor);
        label->setAlignment(Qt::AlignHCenter);
        title_ = label;
        ownTitle_ = true;
    }
    title_->show();
    // refreshBar passes a null QString when only one screen is stacked, so the root never gets a
    // back button. A back button also needs an item with no left items that does not hide it.
    if (!backTitle.isNull() && item->leftBarButtonItems().isEmpty() && !item->hidesBackButton()) {
        auto* back = new Button(this);
        back->setObjectName("navigationBackButton");
        QIcon arrow(":/images/ret.svg");
        // If the arrow resource fails to load, the button shows only its title.
        if (!arrow.isNull())
            back->setImage(arrow.pixmap(QSize(12, 21)));
        back->setTitle(backTitle);
        back->setTitleFont(systemFont(16));
        back->setTitleColor(look_.tint);
        // When pressed, the title uses the tint colour with an alpha of 90 out of 255.
        back->setTitleColor(QColor(look_.tint.red(), look_.tint.green(), look_.tint.blue(), 90),
                            Button::Highlighted);
        back->setTitleEdgeInsets({0, 6, 0, 0});
        // The extra 6 points of width make room for the 6-point left title inset. The height fills
        // the item row.
        back->resize(back->sizeHint().width() + 6, kBarHeight);
        connect(back, &Button::clicked, this, &NavigationBar::backTapped);
        back->show();
        back_ = back;
    }
    // Only items with a custom view become widgets here. Fixed spaces matter only to relayout.
    for (BarButtonItem* b : item->leftBarButtonItems() + item->rightBarButtonItems()) {
        if (QWidget* v = b->customView()) {
            v->setParent(this);
            v->show();
            shown_ << v;
        }
    }
    relayout();
    update();
}

void NavigationBar::resizeEvent(QResizeEvent*) {
    relayout();
}

// Places the back button, then left items going right and right items going left. leftEdge and
// rightEdge track the innermost points they take up, and the title is then fitted between them.
void NavigationBar::relayout() {
    const int w = width();
    const int top = barTop();
    int leftEdge = kSideMargin;
    int rightEdge = w - kSideMargin;
    auto centreY = [&](QWidget* v) { return top + (kBarHeight - v->height()) / 2; };
    if (back_) {
        back_->move(8, top);
        // showItem creates a back button only when the item has no left items, so the two never
        // compete for the left side.
        leftEdge = 8 + back_->width();
    }
    if (item_) {
        int x = kSideMargin;
        bool first = true;
        for (BarButtonItem* b : item_->leftBarButtonItems()) {
            // A fixed space moves x by its width with no gap. kItemGap goes only between two
            // views.
            if (b->isFixedSpace()) {
                x += int(b->width());
                continue;
            }
            QWidget* v = b->customView();
            if (!v)
                continue;
            if (!first)
                x += kItemGap;
            v->move(x, centreY(v));
            x += v->width();
            first = false;
            leftEdge = std::max(leftEdge, x);
        }
        // Right items are laid out from the right edge inward, so the first one in the list ends
        // up rightmost.
        x = w - kSideMargin;
        first = true;
        for (BarButtonItem* b : item_->rightBarButtonItems()) {
            if (b->isFixedSpace()) {
                x -= int(b->width());
                continue;
            }
            QWidget* v = b->customView();
            if (!v)
                continue;
            if (!first)
                x -= kItemGap;
            // For example, with w = 375 and one 30-wide item, x = 359 − 30 = 329 and rightEdge
            // becomes 329.
            x -= v->width();
            v->move(x, centreY(v));
            first = false;
            rightEdge = std::min(rightEdge, x);
        }
    }
    if (title_) {
        // Centred on the bar, unless the items leave less room on one side.
        const int room = std::max(0, std::min(w / 2 - leftEdge, rightEdge - w / 2) * 2 - 2 * kItemGap);
        QSize size = title_->size();
        if (auto* label = ownTitle_ ? qobject_cast<Label*>(title_.data()) : nullptr) {
            // The bar's own label is measured with a huge width so wrapping never limits it, then
            // given the full row height.
            size = label->sizeThatFits(QSize(100000, kBarHeight));
            size.setHeight(kBarHeight);
        }
        // The title keeps its natural width while it fits between the edges, even when it no
        // longer fits centred. Example: natural 250, room 202, gap 281 gives a width of 250.
        size.setWidth(std::min(size.width(), std::max(room, std::min(size.width(), rightEdge - leftEdge))));
        title_->resize(size);
        int x = (w - size.width()) / 2;
        // Continuing that example, (375 − 250) / 2 = 62 is less than 78, so the title moves right
        // to x = 78 and its right side, 328, stays within 359.
        if (x < leftEdge)
            x = leftEdge;
        // If the title still overflows on the right, it shifts left, but never past leftEdge.
        if (x + size.width() > rightEdge)
            x = std::max(leftEdge, rightEdge - size.width());
        title_->move(x, top + (kBarHeight - size.height()) / 2);
    }
}

void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), look_.background);
    // The hairline is a 1-pixel black line at alpha 50 along the bar's bottom edge.
    if (!look_.shadowHidden)
        p.fillRect(QRect(0, height() - 1, width(), 1), QColor(0, 0, 0, 50));
}

// ---- NavigationController ----

NavigationController::NavigationController(ViewController* root, QObject* parent) : ViewController(parent) {
    // The stack adopts the root through both the controller link and the QObject parent. A null
    // root leaves the stack empty.
    if (root) {
        root->parent_ = this;
        root->setParent(this);
        stack_ << root;
    }
}

QWidget* NavigationController::loadView() {
    QWidget* v = ViewController::loadView();
    content_ = new QWidget(v);
    content_->setObjectName("navigationContent");
    bar_ = new NavigationBar(v);
    connect(bar_, &NavigationBar::backTapped, this, [this] { popViewController(true); });
    // This first call gives content_ its real size before each screen's prepareSize reads it. The
    // second call sizes the child views that have now been loaded.
    layoutContent();
    for (const auto& vc : stack_) {
        if (!vc)
            continue;
        vc->prepareSize(content_->size());
        QWidget* cv = vc->view();
        cv->setParent(content_);
        // Every stacked view is loaded, but only the top one is visible.
        cv->setVisible(vc == topViewController());
        // Push and setViewControllers connect the same items, so UniqueConnection stops refreshBar
        // from being called twice per change.
        connect(vc->navigationItem(), &NavigationItem::changed, this, &NavigationController::refreshBar,
                Qt::UniqueConnection);
    }
    layoutContent();
    refreshBar();
    return v;
}

NavigationBar* NavigationController::navigationBar() {
    // Calling view() loads the view if needed, so bar_ is set when it is returned.
    view();
    return bar_;
}

int NavigationController::topInset() const {
    return barHidden_ ? 0 : kStatusHeight + NavigationBar::kBarHeight;
}

// The animated flag is ignored, and the bar hides or shows at once.
void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    layoutContent();
}

void NavigationController::viewDidLayoutSubviews() {
    layoutContent();
}

void NavigationController::layoutContent() {
    if (!content_)
        return;
    QWidget* v = content_->parentWidget(); // also while loadView() is still building it
    const int w = v->width(), h = v->height();
    // The bar keeps its geometry even while hidden. The content starts at topInset: 64 with the
    // bar shown, 0 with it hidden.
    bar_->setGeometry(0, 0, w, kStatusHeight + NavigationBar::kBarHeight);
    bar_->setVisible(!barHidden_);
    const int top = topInset();
    content_->setGeometry(0, top, w, std::max(0, h - top));
    for (const auto& vc : stack_)
        if (vc && vc->viewIfLoaded())
            vc->viewIfLoaded()->setGeometry(content_->rect());
}

QList<ViewController*> NavigationController::viewControllers() const {
    QList<ViewController*> out;
    // stack_ holds QPointers, so screens deleted elsewhere turn null. They are filtered out here,
    // and every stack query works on this filtered list.
    for (const auto& vc : stack_)
        if (vc)
            out << vc;
    return out;
}

ViewController* NavigationController::topViewController() const {
    const auto list = viewControllers();
    return list.isEmpty() ? nullptr : list.last();
}

ViewController* NavigationController::visibleViewController() const {
    ViewController* top = topViewController();
    // A presented controller wins over the top of the stack.
    if (presentedViewController())
        return presentedViewController();
    return top;
}

// Appearance callbacks are forwarded only to the top screen.
QList<ViewController*> NavigationController::appearanceChildren() const {
    ViewController* top = topViewController();
    return top ? QList<ViewController*>{top} : QList<ViewController*>{};
}

void NavigationController::refreshBar() {
    if (!bar_)
        return;
    const auto list = viewControllers();
    ViewController* top = list.isEmpty() ? nullptr : list.last();
    QString backTitle;
    if (list.size() >= 2) {
        backTitle = list[list.size() - 2]->navigationItem()->title();
        // An empty title, or one longer than 6 UTF-16 units, is replaced by the fixed fallback
        // title. For example, a 10-character title falls back.
        if (backTitle.isEmpty() || backTitle.size() > 6)
            backTitle = QStringLiteral("返回");
    }
    bar_->showItem(top ? top->navigationItem() : nullptr, backTitle);
}

void NavigationController::transition(ViewController* from, ViewController* to, bool animated,
                                      const QList<ViewController*>& removed) {
    // Children get begin/end appearance pairs only while this controller is itself appearing.
    const bool shown = isAppearing();
    if (to && content_) {
        to->prepareSize(content_->size());
        QWidget* tv = to->view();
        tv->setParent(content_);
        tv->setGeometry(content_->rect());
    }
    // When from equals to, as when setViewControllers keeps the same top, no callbacks run.
    if (shown && from != to) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
    if (to && to->viewIfLoaded() && content_)
        to->viewIfLoaded()->show();
    if (from && from != to && from->viewIfLoaded())
        from->viewIfLoaded()->hide();
    for (ViewController* r : removed)
        if (r->viewIfLoaded())
            r->viewIfLoaded()->hide();
    // The bar is refreshed and stackChanged is emitted between the begin and end calls, so
    // listeners see the new bar before the end calls run.
    refreshBar();
    Q_EMIT stackChanged();
    if (shown && from != to) {
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
    }
    // Removed screens lose their controller link. They are deleted later only if this controller
    // is still their QObject parent, so a screen reparented elsewhere survives.
    for (ViewController* r : removed) {
        if (r->parent_ == this)
            r->parent_ = nullptr;
        if (r->parent() == this)
            r->deleteLater();
    }
}

void NavigationController::pushViewController(ViewController* controller, bool animated) {
    // A null screen or one already on the stack is ignored. A screen held by another container is
    // taken out of it first.
    if (!controller || viewControllers().contains(controller))
        return;
    if (controller->parent_)
        controller->removeFromParentViewController();
    ViewController* from = topViewController();
    controller->parent_ = this;
    controller->setParent(this);
    stack_ << controller;
    connect(controller->navigationItem(), &NavigationItem::changed, this, &NavigationController::refreshBar,
            Qt::UniqueConnection);
    // The tab bar hides first for a screen that hides it, so the new screen loads at its final size.
    Q_EMIT stackChanged();
    // Before the view loads, only the stack changes. loadView later loads and shows the top
    // screen.
    if (!isViewLoaded())
        return;
    transition(from, controller, animated, {});
}

ViewController* NavigationController::popViewController(bool animated) {
    const auto list = viewControllers();
    // With zero or one screen the call returns null and nothing changes. The returned screen may
    // be scheduled for deleteLater, so callers should not keep it.
    if (list.size() < 2)
        return nullptr;
    ViewController* from = list.last();
    stack_.removeAll(from);
    if (!isViewLoaded()) {
        from->parent_ = nullptr;
        if (from->parent() == this)
            from->deleteLater();
        return from;
    }
    transition(from, topViewController(), animated, {from});
    return from;
}

QList<ViewController*> NavigationController::popToViewController(ViewController* controller, bool animated) {
    const auto list = viewControllers();
    const int index = list.indexOf(controller);
    // If the target is not on the stack, or is already the top, the call returns an empty list.
    if (index < 0 || index == list.size() - 1)
        return {};
    // removed holds every screen above the target, bottom to top, so removed.last() is the old
    // top.
    const QList<ViewController*> removed = list.mid(index + 1);
    for (ViewController* r : removed)
        stack_.removeAll(r);
    if (!isViewLoaded()) {
        for (ViewController* r : removed) {
            r->parent_ = nullptr;
            if (r->parent() == this)
                r->deleteLater();
        }
        return removed;
    }
    transition(removed.last(), controller, animated, removed);
    return removed;
}

QList<ViewController*> NavigationController::popToRootViewController(bool animated) {
    const auto list = viewControllers();
    if (list.isEmpty())
        return {};
    // This returns an empty list when the root is already the top.
    return popToViewController(list.first(), animated);
}

void NavigationController::setViewControllers(const QList<ViewController*>& controllers, bool animated) {
    ViewController* from = topViewController();
    QList<ViewController*> removed;
    // Screens that appear in both the old and the new list are not released.
    for (ViewController* old : viewControllers())
        if (!controllers.contains(old))
            removed << old;
    stack_.clear();
    for (ViewController* vc : controllers) {
        if (!vc)
            continue;
        // Screens already owned here skip removeFromParentViewController.
        if (vc->parent_ && vc->parent_ != this)
            vc->removeFromParentViewController();
        vc->parent_ = this;
        vc->setParent(this);
        stack_ << vc;
        connect(vc->navigationItem(), &NavigationItem::changed, this, &NavigationController::refreshBar,
                Qt::UniqueConnection);
    }
    // Before the view loads, released screens go at once and only stackChanged is emitted.
    if (!isViewLoaded()) {
        for (ViewController* r : removed) {
            r->parent_ = nullptr;
            if (r->parent() == this)
                r->deleteLater();
        }
        Q_EMIT stackChanged();
        return;
    }
    // Views from the old stack can still be visible. transition hides only the previous top, so
    // all other non-top views are hidden here.
    for (ViewController* vc : viewControllers())
        if (vc != topViewController() && vc->viewIfLoaded())
            vc->viewIfLoaded()->hide();
    transition(from, topViewController(), animated, removed);
}

} // namespace plat
