// Tessaly worker client — a paged container: a row of titled tabs (scrolling sideways when they do not
// fit) over one page per child screen, the page of the selected tab shown.
#pragma once

#include "platform/ui/ViewController.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>

namespace plat {

class Button;
class ScrollView;
class PagedContainerViewController;

class PagedContainerDelegate {
public:
    virtual ~PagedContainerDelegate() = default;
    // A tab became the one shown (by a tap on its title or by selectIndex()); not called for the first
    // tab shown at load.
    virtual void containerViewItemIndex(int index, ViewController* currentController) = 0;
};

// The pages are child screens; a page's view is built the first time its tab is shown, and only the
// shown page receives the appearance calls (switching tabs makes one disappear and the other appear).
class PagedContainerViewController : public ViewController {
    Q_OBJECT
public:
    static constexpr int kMenuHeight = 40;
    static constexpr int kIndicatorHeight = 2;
    static constexpr int kMenuItemPadding = 16;   // each side of a title, when the row has room
    static constexpr int kMenuItemMinPadding = 6; // the least before the row scrolls instead
    static constexpr int kScrollCueWidth = 28;

    // `controllers` become children of this container; `topBarHeight` is left free above the tabs.
    PagedContainerViewController(const QList<ViewController*>& controllers, int topBarHeight,
                                 ViewController* parentViewController);

    void setDelegate(PagedContainerDelegate* delegate) { delegate_ = delegate; }
    void setMenuItemFont(const QFont& font);
    void setMenuIndicatorColor(const QColor& color);
    void setMenuItemSelectedTitleColor(const QColor& color);
    void setMenuItemTitleColor(const QColor& color);

    int currentIndex() const { return current_; }
    ViewController* currentController() const;
    QList<ViewController*> controllers() const;
    // Shows the page of tab `index` as a tap on its title does.
    void selectIndex(int index);
    // The tab titles' buttons, in order (objectName "menuItem<i>").
    QList<Button*> menuButtons() const;
    // The fades at the left and right ends of the tab row, shown while tabs are hidden beyond them.
    QList<QWidget*> scrollCues() const;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    QList<ViewController*> appearanceChildren() const override;

private:
    void buildMenu();
    void layoutMenu();
    void layoutPages();
    void styleButtons();
    void updateScrollCues();
    QWidget* pageView(int index);

    QList<QPointer<ViewController>> controllers_;
    int topBarHeight_ = 0;
    int current_ = 0;
    PagedContainerDelegate* delegate_ = nullptr;
    QFont itemFont_;
    QColor indicatorColor_ = QColor(213, 41, 56);
    QColor selectedTitleColor_ = QColor(213, 41, 56);
    QColor titleColor_ = QColor(89, 89, 89);

    ScrollView* menu_ = nullptr;
    QWidget* indicator_ = nullptr;
    QPointer<QWidget> scrollCues_[2];
    QList<Button*> buttons_;
    QWidget* pages_ = nullptr;
};

} // namespace plat
