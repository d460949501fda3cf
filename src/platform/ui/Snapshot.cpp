// Tessaly worker client — renders a widget (or the key window) offscreen to an image or PNG.
#include "platform/ui/Snapshot.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QWidget>

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace plat {

QImage renderWidget(QWidget* widget) {
    if (!widget)
        return {};
    // The image has the widget's size; a zero size gives a null image, which save() then reports
    // as false.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    // Filled white first, so whatever the widget leaves unpainted comes out white rather than
    // undefined.
    image.fill(Qt::white);
    QPainter p(&image);
    // An empty QRegion renders the whole widget, its background and children included.
    widget->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

namespace {
bool save(const QImage& image, const QString& path) {
    // Creates the target folder first. A failure here is not checked and shows only as
    // image.save() returning false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return !image.isNull() && image.save(path, "PNG");
}
} // namespace

bool renderScreenToPng(ViewController* controller, const QString& path) {
    Window* win = Application::keyWindow();
    win->setRootViewController(controller);
    win->makeKeyAndVisible();
    // Pending events run first, so queued resize, layout and show work reaches the window before
    // it is drawn.
    QApplication::processEvents();
    return save(renderWidget(win), path);
}

bool renderKeyWindowToPng(const QString& path) {
    Window* win = Application::keyWindow();
    QApplication::processEvents();
    return save(renderWidget(win), path);
}

} // namespace plat
