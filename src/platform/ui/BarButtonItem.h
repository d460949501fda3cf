// Tessaly worker client — bar button items and the navigation item of a screen.
#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace plat {

// An item of a navigation bar: a custom view, a titled/imaged button made by the bar, or a fixed space
// (negative widths pull the next item towards the edge).
class BarButtonItem : public QObject {
    Q_OBJECT
public:
    static BarButtonItem* withCustomView(QWidget* view);
    static BarButtonItem* fixedSpace(double width);
    static BarButtonItem* withTitle(const QString& title, std::function<void()> action);
    static BarButtonItem* withImage(const QIcon& image, std::function<void()> action);

    bool isFixedSpace() const { return fixedSpace_; }
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }

    // The widget shown in the bar (the custom view, or the button made for title/image; null for a
    // fixed space). Owned by the item until the bar shows it.
    QWidget* customView() const { return view_; }
    QString title() const { return title_; }

Q_SIGNALS:
    void triggered();

private:
    BarButtonItem() = default;
    QPointer<QWidget> view_;
    QString title_;
    double width_ = 0;
    bool fixedSpace_ = false;
};

// What a screen shows in the navigation bar while it is on top.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString title() const { return title_; }
    void setTitle(const QString& title);

    QWidget* titleView() const { return titleView_; }
    void setTitleView(QWidget* view);

    // Items from the edge inwards. The item takes ownership of the given items.
    QList<BarButtonItem*> leftBarButtonItems() const;
    QList<BarButtonItem*> rightBarButtonItems() const;
    void setLeftBarButtonItems(const QList<BarButtonItem*>& items);
    void setRightBarButtonItems(const QList<BarButtonItem*>& items);
    void setLeftBarButtonItem(BarButtonItem* item);  // null clears
    void setRightBarButtonItem(BarButtonItem* item); // null clears
    BarButtonItem* leftBarButtonItem() const;        // the innermost-first convention: the first one
    BarButtonItem* rightBarButtonItem() const;

    // The bar's own back button (shown on a pushed screen without left items) can be hidden.
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);

Q_SIGNALS:
    void changed();

private:
    QString title_;
    QPointer<QWidget> titleView_;
    QList<QPointer<BarButtonItem>> left_, right_;
    bool hidesBackButton_ = false;
};

} // namespace plat
