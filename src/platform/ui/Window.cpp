// Tessaly worker client — the one phone-sized top-level window and its layers.
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPalette>

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"

namespace plat {

Window::Window(QWidget* parent) : QWidget(parent) {
    setObjectName("keyWindow");
    setWindowTitle("Tessaly");
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(Application::screenSize()); // a phone's screen: never resized by the desktop
}

Window::~Window() {
    // Controllers go first, so their views are deleted by them and not twice.
    delete root_.data();
}

void Window::setRootViewController(ViewController* controller) {
    // Setting the same controller again does nothing, appearance calls included.
    if (controller == root_)
        return;
    ViewController* old = root_;
    const bool visible = isVisible();
    root_ = controller;
    if (controller) {
        // The window becomes the controller's QObject owner.
        controller->setParent(this);
        controller->prepareSize(size());
        QWidget* v = controller->view();
        // The root view fills the window and is lowered beneath presented layers and overlays.
        v->setParent(this);
        v->setGeometry(rect());
        v->show();
        v->lower();
    }
    // Appearance calls go out only while the window is visible; a root set before showing gets its
    // appearance from makeKeyAndVisible.
    if (visible) {
        if (old)
            old->beginAppearanceTransition(false, false);
        if (controller)
            controller->beginAppearanceTransition(true, false);
    }
    // The old view is hidden between the will- and did- calls; the old controller is deleted later
    // only if the window still owns it.
    if (old) {
        if (old->viewIfLoaded())
            old->viewIfLoaded()->hide();
        if (visible)
            old->endAppearanceTransition();
        if (old->parent() == this)
            old->deleteLater();
    }
    if (visible && controller)
        controller->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
    // The screen size is applied again before showing.
    setFixedSize(Application::screenSize());
    show();
    // A root that already appears, such as one set while the window was visible, gets no second
    // appearance pair.
    if (root_ && !root_->isAppearing()) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

ViewController* Window::topViewController() const {
    ViewController* vc = root_;
    if (!vc)
        return nullptr;
    // At each level a presented controller wins over a container's contents. Example: a tab
    // controller whose selected navigation controller's top screen presented a modal ends at that
    // modal.
    for (;;) {
        if (vc->presentedViewController()) {
            vc = vc->presentedViewController();
        } else if (auto* nav = qobject_cast<NavigationController*>(vc); nav && nav->topViewController()) {
            vc = nav->topViewController();
        } else if (auto* tab = qobject_cast<TabBarController*>(vc); tab && tab->selectedViewController()) {
            vc = tab->selectedViewController();
        } else {
            return vc;
        }
    }
}

void Window::addOverlay(QWidget* overlay, bool keepGeometry, bool show) {
    if (!overlay)
        return;
    overlay->setParent(this);
    // resizeEvent reads this flag: only filling overlays follow the window's size.
    overlay->setProperty("plat_fill", !keepGeometry);
    if (!keepGeometry)
        overlay->setGeometry(rect());
    // Adding an overlay again moves it to the top instead of listing it twice.
    overlays_.removeAll(overlay);
    overlays_.append(overlay);
    if (show)
        overlay->show();
    overlay->raise();
}

void Window::removeOverlay(QWidget* overlay) {
    overlays_.removeAll(overlay);
    // Detached only while still the window's child; one already reparented elsewhere is left
    // alone.
    if (overlay && overlay->parentWidget() == this) {
        overlay->hide();
        overlay->setParent(nullptr);
    }
}

QList<QWidget*> Window::overlays() const {
    QList<QWidget*> out;
    // Destroyed overlays and ones reparented away are skipped.
    for (const auto& o : overlays_)
        if (o && o->parentWidget() == this)
            out << o;
    return out;
}

void Window::addPresentationLayer(QWidget* layer) {
    // Adding a layer again moves it to the top of the presented layers.
    presented_.removeAll(layer);
    presented_.append(layer);
    layer->setParent(this);
    layer->setGeometry(rect());
    layer->show();
    layer->raise();
    // Raising the layer put it above the overlays; restacking puts them back on top.
    restackOverlays();
    // Qt asks each newly shown widget to be painted through an event of its own; taken now, those requests
    // join the window's next paint instead of arriving after it (after a first exposure they would paint the
    // whole layer a second time).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

void Window::restackOverlays() {
    // Raised in list order, so the last added ends topmost.
    for (const auto& o : overlays_)
        if (o && o->parentWidget() == this)
            o->raise();
}

void Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The root view is refitted only while it is still a child of the window.
    if (root_ && root_->viewIfLoaded() && root_->viewIfLoaded()->parentWidget() == this)
        root_->viewIfLoaded()->setGeometry(rect());
    for (const auto& p : presented_)
        if (p && p->parentWidget() == this)
            p->setGeometry(rect());
    // Overlays added with keepGeometry keep their own size.
    for (const auto& o : overlays_)
        if (o && o->parentWidget() == this && o->property("plat_fill").toBool())
            o->setGeometry(rect());
}

} // namespace plat
