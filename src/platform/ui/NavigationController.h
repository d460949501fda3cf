// Tessaly worker client — the navigation controller (a stack of screens under a navigation bar).
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include "platform/ui/ViewController.h"

namespace plat {

class Button;
class Label;

// The look of navigation bars. The application-wide look applies to every bar that sets nothing itself.
struct NavigationBarAppearance {
    QColor background = QColor(248, 248, 248);
    QColor tint = QColor(0, 122, 255);
    QColor titleColor = QColor(0, 0, 0);
    QFont titleFont;           // default: the system font of 17 points, bold
    bool shadowHidden = false; // the hairline under the bar
};

// 20 points of status-bar area, then 44 points of bar: the screen's content starts 64 points down.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 44;
    explicit NavigationBar(QWidget* parent = nullptr);

    static NavigationBarAppearance& appearance(); // application-wide
    NavigationBarAppearance look() const { return look_; }
    void setLook(const NavigationBarAppearance& look);

    // Shows an item (title or title view, bar items, back button when `backTitle` is not null).
    void showItem(NavigationItem* item, const QString& backTitle);
    QWidget* titleWidget() const; // the title label or the title view shown
    QWidget* backButton() const;  // the bar's own back button (null when not shown)

Q_SIGNALS:
    void backTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    NavigationBarAppearance look_;
    bool ownLook_ = false;
    QPointer<NavigationItem> item_;
    QPointer<QWidget> title_;
    bool ownTitle_ = false; // title_ is the bar's own label, not a screen's title view
    QPointer<QWidget> back_;
    QList<QPointer<QWidget>> shown_;
    QString backTitle_;
};

class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController* root = nullptr, QObject* parent = nullptr);

    void pushViewController(ViewController* controller, bool animated = true);
    ViewController* popViewController(bool animated = true); // null at the root
    QList<ViewController*> popToRootViewController(bool animated = true);
    QList<ViewController*> popToViewController(ViewController* controller, bool animated = true);
    void setViewControllers(const QList<ViewController*>& controllers, bool animated = false);

    QList<ViewController*> viewControllers() const;
    ViewController* topViewController() const;
    ViewController* visibleViewController() const; // the top, or what it presents

    NavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // The height above the content (status area + bar; 0 when the bar is hidden).
    int topInset() const;

Q_SIGNALS:
    void stackChanged();

protected:
    QWidget* loadView() override;
    void viewDidLayoutSubviews() override;
    QList<ViewController*> appearanceChildren() const override;

private:
    void transition(ViewController* from, ViewController* to, bool animated,
                    const QList<ViewController*>& removed);
    void refreshBar();
    void layoutContent();
    NavigationBar* bar_ = nullptr;
    QWidget* content_ = nullptr;
    QList<QPointer<ViewController>> stack_;
    bool barHidden_ = false;
};

} // namespace plat
