// Tessaly tests — probes for the frame, account and journey tests: fresh state, taps, what shows.
#pragma once

#include "core/model/OrderRecords.h"
#include "core/model/QXUser.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/sdk/PushSdk.h"
#include "platform/sdk/RemoteNotifications.h"
#include "platform/sdk/SdkJournal.h"
#include "platform/sdk/ShareKits.h"
#include "platform/sdk/Statistics.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

#include <QLabel>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace frameprobes {

// A run as after a fresh install: no user defaults, no current worker, no window, SDKs unstarted.
inline void freshRun() {
    plat::Application::resetKeyWindow();
    plat::UserDefaults::standard().clearAll();
    QXUser::resetSharedUser();
    plat::sdk::Journal::clear();
    plat::sdk::resetShareKits();
    plat::PushSdk::reset();
    plat::RemoteNotifications::reset();
    plat::Statistics::defaultStatistics().reset();
    testsupport::spin(0);
}

// The same process "starting again": the window and the current worker go, the user defaults stay.
inline void restart() {
    plat::Application::resetKeyWindow();
    QXUser::resetSharedUser();
    testsupport::spin(0);
}

inline void tap(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

template <class T = QWidget> T* find(QWidget* root, const QString& name) {
    return root ? root->findChild<T*>(name) : nullptr;
}

// A fading message box showing exactly `text` is on the key window.
inline bool messageShown(const QString& text) {
    for (QLabel* l : plat::Application::keyWindow()->findChildren<QLabel*>("messageLabel"))
        if (l->text() == text)
            return true;
    return false;
}

inline int messageCount() {
    return plat::Application::keyWindow()->findChildren<QLabel*>("messageLabel").size();
}

// A toast showing `text` is on the key window.
inline bool toastShown(const QString& text) {
    for (plat::ProgressOverlay* o : plat::ProgressOverlay::overlaysOn(plat::Application::keyWindow()))
        if (o->detailsText() == text || o->labelText() == text)
            return true;
    return false;
}

// The screens presented over `root`, bottom to top.
inline QList<plat::ViewController*> presentedChain(plat::ViewController* root) {
    QList<plat::ViewController*> chain;
    for (plat::ViewController* p = root ? root->presentedViewController() : nullptr; p;
         p = p->presentedViewController())
        chain << p;
    return chain;
}

// The root screen of a presented navigation controller, cast to T (null otherwise).
template <class T> T* presentedRoot(plat::ViewController* presented) {
    auto* nav = qobject_cast<plat::NavigationController*>(presented);
    if (!nav || nav->viewControllers().isEmpty())
        return nullptr;
    return qobject_cast<T*>(nav->viewControllers().first());
}

// A screen of class T presented (as the root of its navigation controller) anywhere over the key window's
// root screen.
template <class T> bool presentedOverKeyWindow() {
    for (plat::ViewController* p : presentedChain(plat::Application::keyWindow()->rootViewController()))
        if (presentedRoot<T>(p))
            return true;
    return false;
}

// Notices 1..count: `idStr` the number, `title` the format with the number, a picture address that
// answers nothing.
inline QList<MessageItem> notices(int count, const QString& titleFormat) {
    QList<MessageItem> list;
    for (int i = 1; i <= count; ++i) {
        MessageItem item;
        item.idStr = QString::number(i);
        item.title = titleFormat.arg(i);
        item.imgUrl = QString("http://127.0.0.1:1/%1.jpg").arg(i);
        list.append(item);
    }
    return list;
}

} // namespace frameprobes
