// Tessaly worker client — the screen controller: lazily built root widget, appearance lifecycle,
// navigation item, modal presentation and child controllers.
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPalette>
#include <QTimer>

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace plat {
namespace {
// The dynamic property under which view() records its controller on the root widget; forView()
// reads it back.
constexpr const char* kControllerProperty = "plat_view_controller";

// Completions of transitions run through the event loop, never inside the call that started them.
void postCompletion(QObject* context, std::function<void()> completion) {
    // An empty completion posts nothing.
    if (!completion)
        return;
    // A zero-delay single shot runs after the current call has returned. Bound to `context`, it is
    // dropped if that object is destroyed first; with no context the application object holds it.
    QTimer::singleShot(0, context ? context : qApp, std::move(completion));
}
} // namespace

namespace {
// The stack of open LoadScopes, innermost last. Entries are guarded pointers, so a scope whose
// screen has been destroyed reads as null, the same as a scope of no screen.
QList<QPointer<ViewController>>& loadScopes() {
    static QList<QPointer<ViewController>> scopes;
    return scopes;
}
} // namespace

// Scopes push here and pop in their destructor, so the stack follows their nesting strictly.
ViewController::LoadScope::LoadScope(ViewController* screen) {
    loadScopes().append(screen);
}

ViewController::LoadScope::~LoadScope() {
    loadScopes().removeLast();
}

ViewController* ViewController::loadingScreen() {
    // Null when no scope is open; otherwise the innermost entry, which may itself be null.
    return loadScopes().isEmpty() ? nullptr : loadScopes().last().data();
}

// The ticket remembers the screen's abandon count at its start. Example: started at count 2, a
// later abandonLoads() makes it 3 and isAbandoned() turns true; while the count stays 2 it stays
// false.
ViewController::LoadTicket ViewController::currentLoad() {
    LoadTicket ticket;
    if (ViewController* screen = loadingScreen()) {
        ticket.screen_ = screen;
        ticket.abandonedBefore_ = screen->loadsAbandoned_;
    }
    return ticket;
}

void ViewController::abandonLoads() {
    // Only the counter moves and listeners are told; tickets compare against it when they are
    // asked.
    ++loadsAbandoned_;
    Q_EMIT loadsAbandoned();
}

ViewController::ViewController(QObject* parent) : QObject(parent) {}

ViewController::~ViewController() {
    // A presented controller is deleted here only while this one is still its QObject parent. The
    // view is deleted explicitly because it may sit in a window's widget tree rather than among
    // this controller's children.
    if (presented_ && presented_->parent() == this)
        delete presented_.data();
    delete view_.data();
}

QWidget* ViewController::view() {
    // loading_ blocks re-entry. A view() call made from inside loadView() gets null. A call from
    // viewDidLoad() gets the new widget, because view_ is set before viewDidLoad runs.
    if (!view_ && !loading_) {
        loading_ = true;
        QWidget* v = loadView();
        // The size prepared by a container overrides whatever size loadView() chose.
        if (initialSize_.isValid())
            v->resize(initialSize_);
        v->setProperty(kControllerProperty, QVariant::fromValue<QObject*>(this));
        // The filter lets eventFilter report the root widget's resizes as viewDidLayoutSubviews.
        v->installEventFilter(this);
        view_ = v;
        {
            // Loads started in viewDidLoad count as this screen's.
            LoadScope scope(this);
            viewDidLoad();
        }
        loading_ = false;
    }
    return view_;
}

ViewController* ViewController::forView(const QWidget* widget) {
    if (!widget)
        return nullptr;
    // Null when the widget carries no such property or what it holds is not a ViewController.
    return qobject_cast<ViewController*>(widget->property(kControllerProperty).value<QObject*>());
}

QWidget* ViewController::loadView() {
    auto* v = new QWidget;
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, Qt::white);
    v->setPalette(pal);
    v->setAutoFillBackground(true);
    // With no prepared size, the default widget takes the application's screen size.
    v->resize(initialSize_.isValid() ? initialSize_ : Application::screenSize());
    return v;
}

bool ViewController::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of this controller's own root widget are reported; the event is never consumed.
    if (watched == view_ && event->type() == QEvent::Resize)
        viewDidLayoutSubviews();
    return QObject::eventFilter(watched, event);
}

void ViewController::setTitle(const QString& title) {
    // title_ is stored first, so a tab item created just below already starts with it; the
    // assignment and update() cover an item that existed before.
    title_ = title;
    navigationItem()->setTitle(title);
    TabBarItem* item = tabBarItem();
    item->title = title;
    item->update();
}

NavigationItem* ViewController::navigationItem() {
    // Created on the first call and reused afterwards.
    if (!navigationItem_)
        navigationItem_ = new NavigationItem(this);
    return navigationItem_;
}

TabBarItem* ViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = new TabBarItem(this);
        tabBarItem_->title = title_;
    }
    return tabBarItem_;
}

NavigationController* ViewController::navigationController() const {
    // Walks parent_, which containers and addChildViewController set, not QObject parents.
    // presentViewController sets only the QObject parent, so the walk stops at a presented screen.
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = qobject_cast<NavigationController*>(p))
            return nav;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* tab = qobject_cast<TabBarController*>(p))
            return tab;
    return nullptr;
}

ViewController* ViewController::presentationRoot() {
    ViewController* vc = this;
    // The presentation links (presenting_) are kept on the top of the parent_ chain, which is why
    // presentation code starts here.
    while (vc->parent_)
        vc = vc->parent_;
    return vc;
}

ViewController* ViewController::presentingViewController() const {
    const ViewController* vc = this;
    while (vc->parent_)
        vc = vc->parent_;
    // A child inside a presented screen thus reports the screen that presented its root.
    return vc->presenting_;
}

Window* ViewController::window() const {
    // Null when the view is not built yet or its top-level widget is not a Window.
    return view_ ? qobject_cast<Window*>(view_->window()) : nullptr;
}

void ViewController::presentViewController(ViewController* controller, bool animated,
                                           std::function<void()> completion) {
    // Null, self, or a controller already presented somewhere are ignored.
    if (!controller || controller == this || controller->presenting_)
        return;
    // Present over the topmost screen of this chain, so modals stack.
    ViewController* host = presentationRoot();
    // Example: A presented B; A.present(C) climbs to B, so C stacks over B and B.presented_
    // becomes C.
    while (host->presented_)
        host = host->presented_;
    Window* win = host->window();
    // A host not yet placed in a window falls back to the key window.
    if (!win)
        win = Application::keyWindow();

    // Linked both ways, and the host becomes the QObject owner, so deleting the host also deletes
    // what it presented.
    host->presented_ = controller;
    controller->presenting_ = host;
    controller->setParent(host);
    // Prepared before view(), so a first build gets the window's size.
    controller->prepareSize(win->size());
    QWidget* v = controller->view();
    // The host gets disappearance calls only if it currently appears. The order is host
    // will-disappear, controller will-appear, layer shown, host did-disappear, controller
    // did-appear.
    const bool hostShown = host->isAppearing();
    if (hostShown)
        host->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    win->addPresentationLayer(v);
    if (hostShown)
        host->endAppearanceTransition();
    controller->endAppearanceTransition();
    // The completion is bound to the presented controller.
    postCompletion(controller, std::move(completion));
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    ViewController* host = this;
    // When this screen presented nothing, the dismissal is done by whoever presented the root of
    // its chain. With no presenter, nothing happens.
    if (!presented_) {
        host = presentationRoot()->presenting_;
        if (!host)
            return;
    }
    host->dismissPresented(animated, std::move(completion));
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    QList<ViewController*> chain;
    // The screens above this one, bottom to top. Example: A presented B, B presented C, and A
    // dismisses: chain is [B, C] and top is C.
    for (ViewController* p = presented_; p; p = p->presented_)
        chain << p;
    if (chain.isEmpty())
        return;
    ViewController* top = chain.last();
    Window* win = top->window();
    const bool shown = win && win->isVisible();
    // Only the topmost screen gets disappearance calls and only this one gets appearance calls;
    // screens in between receive none.
    top->beginAppearanceTransition(false, animated);
    // This screen appears again only if the window is visible or the top was appearing, so a
    // dismissal in a hidden window makes nothing appear.
    if (shown || top->isAppearing())
        beginAppearanceTransition(true, animated);
    for (ViewController* p : chain) {
        // Every view of the chain leaves sight at once, between the will- and did- calls.
        if (QWidget* v = p->viewIfLoaded())
            v->hide();
    }
    top->endAppearanceTransition();
    endAppearanceTransition();
    presented_ = nullptr;
    for (ViewController* p : chain) {
        ViewController* presenter = p->presenting_;
        p->presenting_ = nullptr;
        p->presented_ = nullptr;
        // Only a controller still owned by its presenter is deleted, later through the event loop;
        // one reparented elsewhere survives, merely unlinked.
        if (p->parent() == presenter)
            p->deleteLater();
    }
    postCompletion(this, std::move(completion));
}

void ViewController::addChildViewController(ViewController* child) {
    // Null, self and an existing child are ignored.
    if (!child || child == this || children_.contains(child))
        return;
    // A child moved from another parent first leaves it, getting a disappearance pair there if it
    // was shown.
    if (child->parent_)
        child->removeFromParentViewController();
    child->parent_ = this;
    // This controller becomes both the controller parent and the QObject owner.
    child->setParent(this);
    children_ << child;
    // A child added to a screen that is showing catches up at once, without animation.
    if (isAppearing()) {
        child->beginAppearanceTransition(true, false);
        child->endAppearanceTransition();
    }
}

void ViewController::removeFromParentViewController() {
    ViewController* p = parent_;
    if (!p)
        return;
    // A screen leaving while shown first gets a non-animated disappearance pair.
    if (isAppearing()) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
    // The QObject parent is left unchanged, so the former parent still owns it.
    p->children_.removeAll(this);
    parent_ = nullptr;
}

QList<ViewController*> ViewController::childViewControllers() const {
    QList<ViewController*> out;
    // Children already destroyed are skipped.
    for (const auto& c : children_)
        if (c)
            out << c;
    return out;
}

QList<ViewController*> ViewController::appearanceChildren() const {
    // The base class forwards appearance to every live child; containers override this.
    return childViewControllers();
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // Kept for the did- call that endAppearanceTransition makes.
    animatedTransition_ = animated;
    if (appearing) {
        // A repeated call in the same direction returns before anything, children included, so no
        // call is doubled.
        if (appearance_ == Appearing || appearance_ == Appeared)
            return;
        // The view is built before viewWillAppear runs.
        view();
        appearance_ = Appearing;
        // Loads started in viewWillAppear count as this screen's.
        LoadScope scope(this);
        viewWillAppear(animated);
    } else {
        if (appearance_ == Disappearing || appearance_ == Disappeared)
            return;
        appearance_ = Disappearing;
        // A screen going out of sight (covered, left, another tab chosen) ends the editing in it first:
        // its fields finish what their editing's end does before the screen hears that it disappears, and
        // no typing goes on into a screen that is not shown.
        if (QWidget* focused = QApplication::focusWidget(); focused && view_ && view_->isAncestorOf(focused))
            focused->clearFocus();
        viewWillDisappear(animated);
    }
    // Children get their will- call after this screen's.
    for (ViewController* child : appearanceChildren())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    // Only a pending transition completes; in a settled state nothing is called and children are
    // not forwarded.
    if (appearance_ == Appearing) {
        appearance_ = Appeared;
        // Loads started in viewDidAppear count as this screen's.
        LoadScope scope(this);
        viewDidAppear(animatedTransition_);
    } else if (appearance_ == Disappearing) {
        appearance_ = Disappeared;
        viewDidDisappear(animatedTransition_);
    } else {
        return;
    }
    // Children get their did- call after this screen's.
    for (ViewController* child : appearanceChildren())
        child->endAppearanceTransition();
}

} // namespace plat
