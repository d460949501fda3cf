// Tessaly worker client — the tab bar controller and its tab items.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPoint>
#include <QWidget>
#include <functional>

#include "platform/ui/ViewController.h"

namespace plat {

// A tab's title and images. Images are drawn in their own colours (never tinted).
class TabBarItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QString title;
    QIcon image;
    QIcon selectedImage;
    QColor titleColor = QColor(146, 146, 146);
    QColor selectedTitleColor = QColor(0, 122, 255);
    QPoint titlePositionAdjustment; // (0, -5) moves the title 5 points up
    QString badgeValue;
    void update() { Q_EMIT changed(); }
Q_SIGNALS:
    void changed();
};

class TabBarController : public ViewController {
    Q_OBJECT
public:
    static constexpr int kTabBarHeight = 49;
    explicit TabBarController(QObject* parent = nullptr);

    void setViewControllers(const QList<ViewController*>& controllers);
    QList<ViewController*> viewControllers() const;

    int selectedIndex() const { return selected_; }
    ViewController* selectedViewController() const;
    // Selection in code: skips the should-select hook.
    void setSelectedIndex(int index);

    // Called before a tap selects a tab; returning false leaves the selection as it is.
    void setShouldSelect(std::function<bool(TabBarController*, ViewController*)> hook) {
        shouldSelect_ = std::move(hook);
    }

    // A user's tap on tab `index` (the hook decides). Leaving a tab abandons the loads of the screens it
    // showed (ViewController::abandonLoads).
    void tapTab(int index);

    QWidget* tabBar();
    bool isTabBarHidden() const;

Q_SIGNALS:
    void didSelect(int index);

protected:
    QWidget* loadView() override;
    void viewDidLayoutSubviews() override;
    QList<ViewController*> appearanceChildren() const override;

private:
    friend class NavigationController;
    void relayout();
    void rebuildTabs();
    QWidget* bar_ = nullptr;
    QWidget* content_ = nullptr;
    QList<QPointer<ViewController>> controllers_;
    int selected_ = -1;
    std::function<bool(TabBarController*, ViewController*)> shouldSelect_;
};

} // namespace plat
