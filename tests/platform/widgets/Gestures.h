// Tessaly tests — taps and drags delivered as a finger would: to the widget under the point, then up its
// parents.
#pragma once

#include "support/Wait.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace widgetstest {

inline QWidget* leafAt(QWidget* root, const QPoint& pos) {
    QWidget* child = root->childAt(pos);
    return child ? child : root;
}

inline void send(QWidget* root, QWidget* target, QEvent::Type type, const QPoint& pos,
                 Qt::MouseButtons buttons) {
    const QPointF local = target->mapFrom(root, QPointF(pos));
    const QPointF global = root->mapToGlobal(QPointF(pos));
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void tap(QWidget* root, const QPoint& pos) {
    QWidget* target = leafAt(root, pos);
    send(root, target, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    send(root, target, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

// Presses at `from`, moves to `to` in `steps` steps, rests (so no flick remains) and releases.
inline void drag(QWidget* root, const QPoint& from, const QPoint& to, int steps = 10) {
    // The pressed widget keeps the touch; if the list drops it meanwhile, the list itself gets the rest.
    QPointer<QWidget> target = leafAt(root, from);
    auto current = [&] { return target ? target.data() : root; };
    send(root, current(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        send(root, current(), QEvent::MouseMove, p, Qt::LeftButton);
    }
    testsupport::spin(120);
    send(root, current(), QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// A drag through the window system, as a finger's: the window hands the press to the widget under the
// point, which keeps every move and the release (Qt's implicit grab), and what a widget ignores goes up
// its parents. `from` and `to` are in `widget`'s coordinates; `steps` moves of equal length.
inline void windowDrag(QWidget* widget, const QPoint& from, const QPoint& to, int steps = 9,
                       bool release = true) {
    QWindow* window = widget->window()->windowHandle();
    const QWidget* top = widget->window();
    const QPoint start = widget->mapTo(top, from);
    const QPoint end = widget->mapTo(top, to);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(window, start + (end - start) * i / steps);
    if (!release)
        return;
    testsupport::spin(120); // rests, so no flick remains
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
}

// `notches` turns of the wheel towards the user (the content moves up). Sent to `view` itself: Qt hands
// wheel events on to parents only when they come from the system.
inline void wheel(QWidget* view, const QPoint& pos, int notches) {
    QWheelEvent event(QPointF(pos), view->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
}

} // namespace widgetstest
