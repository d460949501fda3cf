// Tessaly worker client — the base screen: back button, custom bar buttons, null-safe texts and the
// no-data view.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QVariant>

#include "platform/ui/ViewController.h"

namespace plat {
class Button;
}

class SuperViewController : public plat::ViewController {
    Q_OBJECT
public:
    // The tag of the no-data view.
    static constexpr int kNoDataViewTag = -100;

    explicit SuperViewController(QObject* parent = nullptr);

    // Installs a custom left button (x -15, after a -10 fixed space) that calls backAction().
    // `highlightedImage` is not used; the highlighted background is "btn_background".
    plat::Button* CustLeftBarButtonItemNormalImage(const QPixmap& normalImage,
                                                   const QPixmap& highlightedImage, const QString& title);
    // Installs a custom right button (x 15, after a -10 fixed space) that calls rightAction(); shows
    // "取消" while selected.
    plat::Button* CustRightBarButtonItemNormalImage(const QPixmap& normalImage,
                                                    const QPixmap& highlightedImage, const QString& title);

    // The empty text for an absent, null or "<null>" value; a number gives its decimal text;
    // otherwise the text itself.
    static QString getNotNullString(const QVariant& value);
    // The screen's height under the status and navigation bars (a pushed screen without a tab bar).
    static int heightBelowNavigationBar();

    // Shows "没有数据，点击重新加载" over the screen (once), its title raised by `navigationHeight`.
    void showNoDataView(double navigationHeight);
    void hideNoDataView();

    virtual void backAction();
    virtual void rightAction(QObject* sender);
    virtual void noDataAction(QObject* sender);

protected:
    void viewDidLoad() override;

private:
    plat::Button* makeBarButton(const QPixmap& normalImage, const QString& title, bool left);
};
