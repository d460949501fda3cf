// Tessaly worker client — the one phone-sized top-level window and its layers.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "platform/ui/ViewController.h"

namespace plat {

class ViewController;

// Stacking, bottom to top: the root controller's view, presented controllers' views (in presentation
// order), then overlays (alerts, action sheets, popups, progress overlays, toasts) in the order added.
// Every layer is a child widget covering the whole window; nothing opens an OS window of its own.
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    void setRootViewController(ViewController* controller); // the window takes ownership
    ViewController* rootViewController() const { return root_; }

    // Shows the window at the screen size and makes it the key window's visible state.
    void makeKeyAndVisible();

    // The topmost visible controller: the last presented one (or the root), descending through
    // navigation tops and selected tabs.
    ViewController* topViewController() const;

    // Overlays: the widget becomes a child of the window, fills it (unless `keepGeometry`), is shown
    // (unless `show` is false: it takes its place in the stack and shows itself later) and raised above
    // everything. It stays until deleted or removed.
    void addOverlay(QWidget* overlay, bool keepGeometry = false, bool show = true);
    void removeOverlay(QWidget* overlay); // detaches (does not delete)
    QList<QWidget*> overlays() const;     // bottom to top, live ones only

    // Used by ViewController: presented views sit between the root and the overlays.
    void addPresentationLayer(QWidget* layer);
    void restackOverlays();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<ViewController> root_;
    QList<QPointer<QWidget>> presented_;
    QList<QPointer<QWidget>> overlays_;
};

} // namespace plat
