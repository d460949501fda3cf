// Tessaly tests — what a journey does through the window: start the client, log in on its login screen,
// tap tabs, rows and buttons, find the screen on top, read toasts and the customer's code.
#pragma once

#include "account/AccountProbes.h"
#include "account/UserLoginViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "frame/AppDelegate.h"
#include "frame/TabBarViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/TableView.h"
#include "support/SandboxProcess.h"
#include "support/Wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace journey {

inline FirstLaunchViewController* rootOf(const AppDelegate& delegate) {
    return qobject_cast<FirstLaunchViewController*>(delegate.window()->rootViewController());
}

// The login screen presented anywhere over the first-launch screen, or null.
inline UserLoginViewController* presentedLogin(FirstLaunchViewController* first) {
    for (plat::ViewController* p : frameprobes::presentedChain(first))
        if (auto* login = frameprobes::presentedRoot<UserLoginViewController>(p))
            return login;
    return nullptr;
}

// The action sheet on the key window, once it shows (null after five seconds without one).
inline plat::ActionSheet* openSheet() {
    return accountprobes::openSheet(testsupport::machineTime(5000));
}

// Types into a text field as the worker does.
inline void type(plat::TextField* field, const QString& text) {
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
}

// Starts the client as a worker who has seen the guide: the login screen comes up; logs in there.
// Returns the first-launch screen, or null when the login did not go through.
inline FirstLaunchViewController* startAndLogIn(std::unique_ptr<AppDelegate>& delegate,
                                                const QString& account, const QString& password) {
    plat::UserDefaults::standard().setValue("kFirstUse", true);
    delegate = std::make_unique<AppDelegate>();
    delegate->didFinishLaunchingWithOptions();
    FirstLaunchViewController* first = rootOf(*delegate);
    UserLoginViewController* login = nullptr;
    if (!first || !testsupport::waitUntil([&] { return (login = presentedLogin(first)) != nullptr; },
                                          testsupport::machineTime(8000)))
        return nullptr;
    if (!testsupport::waitUntil([&] { return login->uidField() && login->pwdField(); },
                                testsupport::machineTime(3000)))
        return nullptr;
    type(login->uidField(), account);
    type(login->pwdField(), password);
    frameprobes::tap(frameprobes::find<plat::Button>(login->view(), "loginButton"));
    if (!testsupport::waitUntil([&] { return presentedLogin(first) == nullptr; },
                                testsupport::machineTime(10000)))
        return nullptr;
    return testsupport::waitUntil([] { return !QXUser::sharedUser().uid.isEmpty(); },
                                  testsupport::machineTime(5000))
               ? first
               : nullptr;
}

// Taps tab `index` of the tab bar and returns that tab's navigation controller.
inline plat::NavigationController* tapTab(FirstLaunchViewController* first, int index) {
    plat::TabBarController* tabs = first->tabbarVc();
    frameprobes::tap(frameprobes::find(tabs->view(), QStringLiteral("tab%1").arg(index)));
    if (tabs->selectedIndex() != index)
        return nullptr;
    return qobject_cast<plat::NavigationController*>(tabs->selectedViewController());
}

// The screen of class T on top of `nav`, once it is (null after timeoutMs).
template <class T>
T* waitForTop(plat::NavigationController* nav, int timeoutMs = testsupport::machineTime(5000)) {
    T* top = nullptr;
    testsupport::waitUntil(
        [&] { return nav && (top = qobject_cast<T*>(nav->topViewController())) != nullptr; }, timeoutMs);
    return top;
}

// Scrolls a row into view and taps it.
inline void tapRow(plat::TableView* table, const plat::IndexPath& indexPath) {
    table->scrollToRowAtIndexPath(indexPath, plat::TableView::ScrollPosition::Top);
    testsupport::spin(0);
    const QRect rect = table->rectForRowAtIndexPath(indexPath);
    QTest::mouseClick(table, Qt::LeftButton, {}, rect.center() - table->contentOffset().toPoint());
}

inline bool toastShown(const QString& text, int timeoutMs = testsupport::machineTime(5000)) {
    return testsupport::waitUntil([&] { return frameprobes::toastShown(text); }, timeoutMs);
}

// The popup of class Popup presented on the key window, once it is (null after timeoutMs).
template <class Popup> Popup* waitForPopup(int timeoutMs = testsupport::machineTime(5000)) {
    Popup* popup = nullptr;
    testsupport::waitUntil(
        [&] {
            popup = plat::Application::keyWindow()->findChild<Popup*>();
            return popup && plat::PopupPresenter::isPresented(popup);
        },
        timeoutMs);
    return popup;
}

// The code the sandbox sent to the customer of an order, as its log shows it (what the SMS says).
inline QString customerCode(const testsupport::SandboxProcess& sandbox, const QString& orderId) {
    const QRegularExpression line(QStringLiteral("order %1: completion code (\\d+)").arg(orderId));
    QString code;
    testsupport::waitUntil(
        [&] {
            const auto match = line.match(QString::fromUtf8(sandbox.log()));
            if (match.hasMatch())
                code = match.captured(1);
            return !code.isEmpty();
        },
        testsupport::machineTime(5000));
    return code;
}

// An admin call to the sandbox (a local tool's, with the admin header); its answer, or {} when none came.
inline QJsonObject admin(const testsupport::SandboxProcess& sandbox, const QByteArray& method, const QString& what) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(sandbox.rootUrl() + "__admin/" + what));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setRawHeader("X-Tessaly-Admin", "1");
    QNetworkReply* reply = network.sendCustomRequest(request, method, method == "GET" ? QByteArray() : "x=1");
    EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, testsupport::machineTime(5000)));
    const QJsonObject object = QJsonDocument::fromJson(reply->readAll()).object();
    delete reply;
    return object;
}

// The alert on top, if one is open.
inline plat::AlertView* openAlert() {
    const QList<plat::AlertView*> alerts = plat::AlertView::openAlerts();
    return alerts.isEmpty() ? nullptr : alerts.last();
}

// Taps the alert's button titled `title`.
inline void tapAlertButton(plat::AlertView* alert, const QString& title) {
    for (plat::Button* button : alert->buttonWidgets())
        if (button->title() == title)
            return frameprobes::tap(button);
    ADD_FAILURE() << "no button " << title.toStdString();
}

} // namespace journey
