// Tessaly tests — helpers shared by the order detail tests: a key window with a navigation stack,
// toast reading and order fixtures.
#pragma once

#include "core/model/OrderRecords.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

namespace detailtest {

// Every toast text now on the key window.
inline QStringList toastTexts() {
    QStringList texts;
    for (plat::ProgressOverlay* overlay : plat::ProgressOverlay::overlaysOn(nullptr))
        if (overlay->mode() == plat::ProgressOverlay::Text)
            texts << overlay->detailsText();
    return texts;
}

// Takes every toast away at once (so a case does not see the previous one's).
inline void clearToasts() {
    for (plat::ProgressOverlay* overlay : plat::ProgressOverlay::overlaysOn(nullptr))
        if (overlay->mode() == plat::ProgressOverlay::Text)
            overlay->dismiss(false);
    testsupport::spin(0);
}

inline bool waitForToast(const QString& text, int timeoutMs = testsupport::machineTime(3000)) {
    return testsupport::waitUntil([&] { return toastTexts().contains(text); }, timeoutMs);
}

// The popup of class Popup presented on the key window, once it is (null after timeoutMs).
template <class Popup> Popup* waitForPopup(int timeoutMs = testsupport::machineTime(3000)) {
    Popup* popup = nullptr;
    testsupport::waitUntil(
        [&] {
            popup = plat::Application::keyWindow()->findChild<Popup*>();
            return popup && plat::PopupPresenter::isPresented(popup);
        },
        timeoutMs);
    return popup;
}

// Taps a button as a finger would (the button must be on screen).
inline void tap(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// A fresh key window showing a navigation controller whose root is a plain screen.
struct Stack {
    plat::NavigationController* nav = nullptr;
    plat::ViewController* root = nullptr;

    Stack() {
        plat::Application::resetKeyWindow();
        root = new plat::ViewController;
        root->setTitle(QStringLiteral("root"));
        nav = new plat::NavigationController(root);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    ~Stack() { plat::Application::resetKeyWindow(); }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    void push(plat::ViewController* screen) {
        nav->pushViewController(screen, false);
        testsupport::spin(10);
    }
};

// The answer of "center/orderDetails" for one order.
inline QJsonObject orderJson(const QString& id, int state, int type) {
    return QJsonObject{{"ID", id},
                       {"TITLE", QStringLiteral("三人沙发配送安装")},
                       {"STATE", state},
                       {"ORDER_TYPE", type},
                       {"WAGES", "128.5"},
                       {"CREATE_TIME", "2026-12-13 08:00:00"},
                       {"VALIDITY_PERIOD", "48"},
                       {"ORDER_NO", "TS20261213001"},
                       {"COTENT", QStringLiteral("沙发一套，三人位")},
                       {"GET_CONTACTS", QStringLiteral("张三丰")},
                       {"GET_PHONE", "13912345678"},
                       {"GET_PROVINCE", QStringLiteral("江苏省")},
                       {"GET_CITY", QStringLiteral("南京市")},
                       {"GET_COUNTY", QStringLiteral("玄武区")},
                       {"GET_ADDRESS", QStringLiteral("中山路1号")},
                       {"SET_CONTACTS", QStringLiteral("李仓管")},
                       {"SET_PHONE", "02584561234"},
                       {"SET_PROVINCE", QStringLiteral("江苏省")},
                       {"SET_CITY", QStringLiteral("南京市")},
                       {"SET_COUNTY", QStringLiteral("江宁区")},
                       {"SET_ADDRESS", QStringLiteral("仓储路8号")},
                       {"FLOOR", 3},
                       {"VOLUME", "2.5"},
                       {"ORDER_IMG", "http://127.0.0.1:1/sofa.jpg"}};
}

inline QJsonObject detailAnswer(const QString& id, int state, int type) {
    return QJsonObject{{"code", 0}, {"RESULT", 0}, {"ORDER", orderJson(id, state, type)}};
}

} // namespace detailtest
