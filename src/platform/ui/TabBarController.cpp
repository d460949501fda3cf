// Tessaly worker client — the tab bar controller and its bar of tabs.
#include "platform/ui/TabBarController.h"

#include <QAbstractButton>
#include <QPainter>

#include "platform/foundation/Geometry.h"
#include "platform/ui/NavigationController.h"

namespace plat {
namespace {
// Tab layout in pixels: a 25×25 image 6 from the top, then the title 2 below it in a 14-high band
// starting at 33.
constexpr int kImageSize = 25;
constexpr int kImageTop = 6;
constexpr int kTitleSize = 10;

// One tab: the image above the title, both in the item's own colours.
class TabButton : public QAbstractButton {
public:
    // Any change to the item repaints the tab.
    TabButton(TabBarItem* item, QWidget* parent) : QAbstractButton(parent), item_(item) {
        connect(item, &TabBarItem::changed, this, qOverload<>(&QWidget::update));
    }
    // Set by the controller's relayout(), not by the button's own checked state.
    bool selected = false;

protected:
    void paintEvent(QPaintEvent*) override {
        // item_ becomes null once its TabBarItem is destroyed, and the tab then paints nothing.
        if (!item_)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // selectedImage is used only while selected and set; otherwise image is drawn.
        const QIcon& icon = selected && !item_->selectedImage.isNull() ? item_->selectedImage : item_->image;
        if (!icon.isNull()) {
            const QRect r((width() - kImageSize) / 2, kImageTop, kImageSize, kImageSize);
            icon.paint(&p, r);
        }
        p.setFont(systemFont(kTitleSize));
        p.setPen(selected ? item_->selectedTitleColor : item_->titleColor);
        QRect tr(0, kImageTop + kImageSize + 2, width(), kTitleSize + 4);
        tr.translate(item_->titlePositionAdjustment);
        // With no image the title is centred vertically, plus the y adjustment: height 49 puts the
        // 14-high band at 17 + y.
        if (icon.isNull())
            tr.moveTop((height() - tr.height()) / 2 + item_->titlePositionAdjustment.y());
        p.drawText(tr, Qt::AlignHCenter | Qt::AlignTop, item_->title);
        // Only a null badgeValue hides the badge; an empty but non-null string still draws the red
        // pill.
        if (!item_->badgeValue.isNull()) {
            const QString badge = item_->badgeValue;
            QFont bf = systemFont(11);
            // At least 16 wide, else the text width plus 8. Height 16 with radius 8 gives a circle
            // or pill starting 6 right of centre.
            const int bw = std::max(16, QFontMetrics(bf).horizontalAdvance(badge) + 8);
            const QRect br(width() / 2 + 6, 2, bw, 16);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 59, 48));
            p.drawRoundedRect(br, 8, 8);
            p.setPen(Qt::white);
            p.setFont(bf);
            p.drawText(br, Qt::AlignCenter, badge);
        }
    }

private:
    QPointer<TabBarItem> item_;
};

class TabBarWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(250, 250, 250));
        // A 1-pixel translucent line across the top of the bar.
        p.fillRect(QRect(0, 0, width(), 1), QColor(0, 0, 0, 60));
    }
};
} // namespace

TabBarController::TabBarController(QObject* parent) : ViewController(parent) {}

// Builds a content area and the bar inside the base view. The selection defaults to the first tab.
QWidget* TabBarController::loadView() {
    QWidget* v = ViewController::loadView();
    content_ = new QWidget(v);
    content_->setObjectName("tabContent");
    bar_ = new TabBarWidget(v);
    bar_->setObjectName("tabBar");
    rebuildTabs();
    if (selected_ < 0 && !viewControllers().isEmpty())
        selected_ = 0;
    // The first relayout gives content_ its size before the selected screen is sized and attached;
    // the second fits the attached view to it.
    relayout();
    if (ViewController* vc = selectedViewController()) {
        vc->prepareSize(content_->size());
        vc->view()->setParent(content_);
        vc->view()->show();
    }
    relayout();
    return v;
}

QWidget* TabBarController::tabBar() {
    // Loads the view if needed, so bar_ exists before it is returned.
    view();
    return bar_;
}

// Controllers kept across calls are left as they are. A removed one that is on screen gets its
// disappearance calls, loses its parent_, and is deleted later only if this controller is its
// QObject parent.
void TabBarController::setViewControllers(const QList<ViewController*>& controllers) {
    ViewController* from = selectedViewController();
    for (ViewController* old : viewControllers()) {
        if (controllers.contains(old))
            continue;
        if (old->isAppearing()) {
            old->beginAppearanceTransition(false, false);
            old->endAppearanceTransition();
        }
        old->parent_ = nullptr;
        if (old->parent() == this)
            old->deleteLater();
    }
    controllers_.clear();
    for (ViewController* vc : controllers) {
        if (!vc)
            continue;
        vc->parent_ = this;
        vc->setParent(this);
        controllers_ << vc;
        // UniqueConnection keeps a controller passed again from being connected twice.
        if (auto* nav = qobject_cast<NavigationController*>(vc))
            connect(nav, &NavigationController::stackChanged, this, &TabBarController::relayout,
                    Qt::UniqueConnection);
        connect(vc->tabBarItem(), &TabBarItem::changed, this, &TabBarController::relayout,
                Qt::UniqueConnection);
    }
    // Keeps the old index within the new list: index 4 with 3 controllers becomes 2; an empty list
    // gives −1.
    selected_ = controllers_.isEmpty() ? -1 : std::clamp(selected_, 0, int(controllers_.size()) - 1);
    // Before the view loads only the list and index are stored; loadView() attaches the screen.
    if (!isViewLoaded())
        return;
    rebuildTabs();
    ViewController* to = selectedViewController();
    if (to) {
        to->prepareSize(content_->size());
        to->view()->setParent(content_);
        to->view()->show();
    }
    // The new selection gets appearance calls only when it differs and this controller is itself
    // on screen.
    if (from != to && isAppearing()) {
        if (to)
            to->beginAppearanceTransition(true, false);
        if (to)
            to->endAppearanceTransition();
    }
    relayout();
}

// Destroyed controllers drop out of controllers_' QPointers here, and selected_ indexes this
// filtered list.
QList<ViewController*> TabBarController::viewControllers() const {
    QList<ViewController*> out;
    for (const auto& vc : controllers_)
        if (vc)
            out << vc;
    return out;
}

ViewController* TabBarController::selectedViewController() const {
    const auto list = viewControllers();
    return selected_ >= 0 && selected_ < list.size() ? list[selected_] : nullptr;
}

// Appearance calls reach only the selected tab's screen.
QList<ViewController*> TabBarController::appearanceChildren() const {
    ViewController* vc = selectedViewController();
    return vc ? QList<ViewController*>{vc} : QList<ViewController*>{};
}

void TabBarController::setSelectedIndex(int index) {
    const auto list = viewControllers();
    // Out of range, or the tab already selected, does nothing.
    if (index < 0 || index >= list.size() || index == selected_)
        return;
    ViewController* from = selectedViewController();
    ViewController* to = list[index];
    selected_ = index;
    // Before the view loads only the index changes.
    if (!isViewLoaded())
        return;
    const bool shown = isAppearing();
    to->prepareSize(content_->size());
    to->view()->setParent(content_);
    // Begin calls come before the views swap and end calls after relayout(), so the incoming view
    // has its geometry when its appearance ends.
    if (shown) {
        if (from)
            from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    to->view()->show();
    // The old view is only hidden; it stays inside content_.
    if (from && from->viewIfLoaded())
        from->viewIfLoaded()->hide();
    relayout();
    if (shown) {
        if (from)
            from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
}

void TabBarController::tapTab(int index) {
    const auto list = viewControllers();
    if (index < 0 || index >= list.size())
        return;
    // A refusing hook stops the tap before anything changes, and didSelect is not emitted.
    if (shouldSelect_ && !shouldSelect_(this, list[index]))
        return;
    if (index == selected_) {
        // A tap on the selected tab takes its navigation stack back to the root.
        if (auto* nav = qobject_cast<NavigationController*>(list[index]))
            nav->popToRootViewController(true);
    } else {
        // The bar is the way out of what the tab shows, its first screen included, which stays alive:
        // what those screens were loading is abandoned, as a screen's closing abandons its own.
        QList<QPointer<ViewController>> leaving;
        // Walks down from the selected screen through appearanceChildren(), taking only screens on
        // screen, so the whole visible chain is collected before the switch changes what is
        // appearing.
        for (QList<ViewController*> shown{selectedViewController()}; !shown.isEmpty();) {
            ViewController* screen = shown.takeFirst();
            if (!screen || !screen->isAppearing())
                continue;
            leaving << screen;
            shown << screen->appearanceChildren();
        }
        // Held as QPointers, so a screen destroyed while an earlier one abandons its loads is
        // skipped.
        for (const QPointer<ViewController>& screen : std::as_const(leaving))
            if (screen)
                screen->abandonLoads();
        setSelectedIndex(index);
    }
    // Emitted for a reselect as well as for a change.
    Q_EMIT didSelect(index);
}

bool TabBarController::isTabBarHidden() const {
    auto* nav = qobject_cast<NavigationController*>(selectedViewController());
    if (!nav)
        return false;
    const auto stack = nav->viewControllers();
    // The root at index 0 is skipped; any pushed screen that hides the bar hides it, even under
    // others: a stack of root, A (hides), B gives true.
    for (int i = 1; i < stack.size(); ++i)
        if (stack[i]->hidesBottomBarWhenPushed())
            return true;
    return false;
}

void TabBarController::viewDidLayoutSubviews() {
    relayout();
}

void TabBarController::rebuildTabs() {
    if (!bar_)
        return;
    // Old tab buttons are deleted at once, and one per controller is made; each lambda keeps its
    // index from this rebuild.
    qDeleteAll(bar_->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly));
    const auto list = viewControllers();
    for (int i = 0; i < list.size(); ++i) {
        auto* button = new TabButton(list[i]->tabBarItem(), bar_);
        button->setObjectName(QStringLiteral("tab%1").arg(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] { tapTab(i); });
        button->show();
    }
}

void TabBarController::relayout() {
    if (!content_)
        return;
    QWidget* v = content_->parentWidget(); // also while loadView() is still building it
    const int w = v->width(), h = v->height();
    const bool hidden = isTabBarHidden();
    // While the bar is hidden the content takes the full height; at height 800 it is otherwise
    // 751, with the bar at 751.
    content_->setGeometry(0, 0, w, hidden ? h : h - kTabBarHeight);
    bar_->setGeometry(0, h - kTabBarHeight, w, kTabBarHeight);
    bar_->setVisible(!hidden);
    // Keeps the bar above the content area.
    bar_->raise();
    const auto buttons = bar_->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    const int n = int(buttons.size());
    for (int i = 0; i < n; ++i) {
        // Buttons are found by name, so each gets the geometry of its own index.
        auto* b = static_cast<TabButton*>(bar_->findChild<QAbstractButton*>(QStringLiteral("tab%1").arg(i)));
        if (!b)
            continue;
        // Edges at i*w/n make the widths sum exactly to w: w = 320 with 3 tabs gives 106, 107 and
        // 107.
        b->setGeometry(i * w / n, 0, (i + 1) * w / n - i * w / n, kTabBarHeight);
        b->selected = i == selected_;
        b->update();
    }
    // Only views currently inside content_ are stretched to fill it.
    for (ViewController* vc : viewControllers())
        if (vc->viewIfLoaded() && vc->viewIfLoaded()->parentWidget() == content_)
            vc->viewIfLoaded()->setGeometry(content_->rect());
}

} // namespace plat
