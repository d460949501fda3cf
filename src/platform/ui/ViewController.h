// Tessaly worker client — the screen controller: a lazily built root widget, the appearance
// lifecycle, the navigation item, modal presentation and child controllers.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/ui/BarButtonItem.h"

namespace plat {

class NavigationController;
class TabBarController;
class TabBarItem;
class Window;

// Lifecycle, as the phone orders it:
//  - viewDidLoad() once, the first time view() is asked for (after loadView()).
//  - A transition from screen A to screen B (push, pop, present, dismiss, tab change, window root):
//      A.viewWillDisappear, B.viewWillAppear, [the change happens, instantly], A.viewDidDisappear,
//      B.viewDidAppear; then the caller's completion, through the event loop.
//  - Containers forward appearance to the screens they show (a navigation controller to its top, a tab
//    bar controller to the selected tab, a plain screen to its children). Calls are never doubled: a
//    screen that already appears gets no second viewWillAppear.
// Ownership: containers (navigation, tab bar, presenter, window) become the QObject parent of the
// controllers they hold; a controller popped or dismissed while still owned by its container is
// deleted later through the event loop (hold a QPointer, not a raw pointer, to watch it).
class ViewController : public QObject {
    Q_OBJECT
public:
    // While one lives, what is started is a load of `screen` (progress overlays put up meanwhile let the
    // screen's way back through, see ProgressOverlay::setLeavableScreen). The screen's viewDidLoad,
    // viewWillAppear and viewDidAppear run inside one; a screen opens one itself for a load it starts
    // later (a retry, a load that follows another). A scope of no screen (null) says that what is started
    // inside it is no load, wherever it is started from: a change sent while a screen loads keeps its
    // overlay's every tap (the worker waits for its outcome).
    class LoadScope {
    public:
        explicit LoadScope(ViewController* screen);
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;
    };
    // The screen of the innermost live LoadScope (null outside every one).
    static ViewController* loadingScreen();
    // What a load remembers of its start: the screen it belongs to, and whether that screen has abandoned
    // its loads since (abandonLoads()). Empty (never abandoned) outside a screen's LoadScope.
    class LoadTicket {
    public:
        bool isAbandoned() const { return screen_ && screen_->loadsAbandoned_ != abandonedBefore_; }

    private:
        friend class ViewController;
        QPointer<ViewController> screen_;
        quint64 abandonedBefore_ = 0;
    };
    // The ticket of a load started now.
    static LoadTicket currentLoad();

    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    // The root widget, built on first use (loadView(), then viewDidLoad()).
    QWidget* view();
    bool isViewLoaded() const { return view_ != nullptr; }
    QWidget* viewIfLoaded() const { return view_; }
    // The controller whose root widget is `widget` (or null).
    static ViewController* forView(const QWidget* widget);

    QString title() const { return title_; }
    // Sets the title of the navigation item and of the tab item too.
    void setTitle(const QString& title);

    NavigationItem* navigationItem();
    TabBarItem* tabBarItem();

    // The nearest navigation / tab bar controller up the parent chain (a presented screen's chain stops
    // at its presentation).
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    ViewController* parentViewController() const { return parent_; }

    // Presents `controller` full-window over the topmost screen of this one's presentation chain.
    void presentViewController(ViewController* controller, bool animated = true,
                               std::function<void()> completion = {});
    // Dismisses what this screen presented (and everything above it); when it presented nothing, it
    // dismisses the presentation it belongs to.
    void dismissViewController(bool animated = true, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return presented_; }
    ViewController* presentingViewController() const;

    void addChildViewController(ViewController* child);
    void removeFromParentViewController();
    QList<ViewController*> childViewControllers() const;

    bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBar_ = hides; }

    // Whether the screen is between viewWillAppear and viewWillDisappear.
    bool isAppearing() const { return appearance_ == Appearing || appearance_ == Appeared; }

    // Abandons every load the screen has started: their overlays go at once, and a load that checks its
    // LoadTicket (the service client's) never calls back. For a way out that leaves the screen alive (its
    // tab left for another); a screen that closes is gone, which takes its loads' overlays away by itself.
    void abandonLoads();

Q_SIGNALS:
    void loadsAbandoned();

public:
    // The window whose tree holds this screen's view (null when not on screen).
    Window* window() const;

    // Used by containers. Sends the will-/did- call to this screen and the screens it shows.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

protected:
    // Builds the root widget (default: a plain white widget). Override to build another.
    virtual QWidget* loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }
    // The root widget changed size.
    virtual void viewDidLayoutSubviews() {}

    // The screens that receive appearance calls with this one (containers override).
    virtual QList<ViewController*> appearanceChildren() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class NavigationController;
    friend class TabBarController;
    friend class Window;
    enum Appearance { Disappeared, Appearing, Appeared, Disappearing };

    void setParentController(ViewController* parent) { parent_ = parent; }
    // The size the root widget gets before viewDidLoad (the room its container gives it).
    void prepareSize(const QSize& size) {
        if (!view_)
            initialSize_ = size;
    }
    ViewController* presentationRoot();
    void dismissPresented(bool animated, std::function<void()> completion);

    QPointer<QWidget> view_;
    QSize initialSize_;
    QString title_;
    NavigationItem* navigationItem_ = nullptr;
    TabBarItem* tabBarItem_ = nullptr;
    QPointer<ViewController> parent_;
    QPointer<ViewController> presented_;
    QPointer<ViewController> presenting_;
    QList<QPointer<ViewController>> children_;
    Appearance appearance_ = Disappeared;
    bool animatedTransition_ = false;
    bool hidesBottomBar_ = false;
    bool loading_ = false;
    quint64 loadsAbandoned_ = 0; // how often abandonLoads() ran
};

} // namespace plat
