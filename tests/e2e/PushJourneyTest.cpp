// Tessaly tests — pushes from the sandbox to the worker's screen: a message push asked about and opened
// at its detail, an order push opened at the order detail, and a channel cut by the sandbox's fault switch
// that brings the waiting push back as an offline one (acknowledged, dropped, on either road).
#include "Journey.h"
#include "account/HomeMyViewController.h"
#include "account/UserLoginViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "app/QXMessageBoxView.h"
#include "frame/AppDelegate.h"
#include "frame/TabBarViewController.h"
#include "messages/MyMessageAndRemindViewController.h"
#include "messages/MyMessageRemindViewController.h"
#include "messages/PushManager.h"
#include "orders/HomeTaskViewController.h"
#include "orders/HomeViewController.h"
#include "orders/TaskDetailViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "settings/MySettingViewController.h"
#include "support/SandboxProcess.h"

#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>
#include <memory>

namespace {

using frameprobes::presentedChain;
using frameprobes::presentedRoot;
using journey::admin;
using journey::openAlert;
using journey::tapAlertButton;
using testsupport::machineTime;
using testsupport::waitUntil;

// Reads the sandbox's push list through the admin call and returns the record whose taskId
// matches. It returns an empty object when none matches, so lookups on it read as 0 or false and
// the waits keep polling.
QJsonObject pushOf(const testsupport::SandboxProcess& sandbox, const QString& taskId) {
    for (const QJsonValue& p : admin(sandbox, "GET", "push").value("pushes").toArray())
        if (p.toObject().value("taskId").toString() == taskId)
            return p.toObject();
    return {};
}

// No progress overlay takes the taps (the screen's load has been answered).
bool idle() {
    // Overlays in Text mode only show a message and do not count as busy; an overlay in any other
    // mode makes the screen busy.
    for (auto* overlay : plat::ProgressOverlay::overlaysOn())
        if (overlay->mode() != plat::ProgressOverlay::Text)
            return false;
    return true;
}

// Unlike the message fixture, this one uses ASSERT in its login helper, so each test must check
// HasFatalFailure after calling it.
class PushJourney : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        PushManager::shareInstance().reset();
    }
    void TearDown() override {
        // Alerts a test left open are dismissed before the delegate and its windows are destroyed.
        for (plat::AlertView* alert : plat::AlertView::openAlerts())
            alert->dismiss();
        delegate.reset();
        PushManager::shareInstance().reset();
        frameprobes::freshRun();
    }

    // From the first screen: the guide's end button, the login as "demo", the home page filled, and the
    // push channel standing with this device bound to the demo worker.
    void loginAndIdleOnTheHomePage() {
        // A failed ASSERT only returns from this helper, so the calling test checks
        // HasFatalFailure before going on.
        ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions();
        first = qobject_cast<FirstLaunchViewController*>(delegate->window()->rootViewController());
        frameprobes::tap(frameprobes::find<plat::Button>(first->view(), "guideEndButton"));
        UserLoginViewController* login = nullptr;
        auto presentedLogin = [&]() -> UserLoginViewController* {
            for (plat::ViewController* p : presentedChain(first))
                if (auto* l = presentedRoot<UserLoginViewController>(p))
                    return l;
            return nullptr;
        };
        ASSERT_TRUE(waitUntil([&] { return (login = presentedLogin()) != nullptr; }, machineTime(5000)));
        login->uidField()->setText("demo");
        login->pwdField()->setText("123456");
        frameprobes::tap(frameprobes::find<plat::Button>(login->view(), "loginButton"));
        // If the login screen stays up, the failure message carries the reasons gathered by
        // whyTheLoginStays.
        ASSERT_TRUE(waitUntil([&] { return presentedLogin() == nullptr; }, machineTime(5000)))
            << whyTheLoginStays().toStdString();
        auto* home = presentedRoot<HomeViewController>(first->tabbarVc()->viewControllers().value(0));
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(waitUntil([&] { return home->hMessage().has_value(); }, machineTime(8000)));
        // After the home page fills, the push SDK must report a connection within 10 s.
        ASSERT_TRUE(waitUntil([] { return plat::PushSdk::isConnected(); }, machineTime(10000)));
        // The device token identifies this device among the sandbox's clients, so it must not be
        // empty.
        const QString token = PushManager::shareInstance().deviceToken();
        ASSERT_FALSE(token.isEmpty());
        // Each poll asks the sandbox afresh. The wait ends only when a client with this exact
        // token is listed as connected, within 8 s.
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const QJsonValue& c : admin(sandbox, "GET", "push").value("clients").toArray())
                    if (c["deviceToken"].toString() == token && c["connected"].toBool())
                        return true;
                return false;
            },
            machineTime(8000)));
    }

    // What a login screen that does not go shows of its reason: whether the login reached the sandbox and
    // what the sandbox answered around it, the messages and overlays on the window.
    QString whyTheLoginStays() const {
        // The first entry counts how many times "/login/index" appears in the sandbox log.
        QStringList seen;
        seen << QStringLiteral("logins the sandbox saw: %1")
                    .arg(QString::fromUtf8(sandbox.log()).count(QStringLiteral("/login/index")));
        // The requests the sandbox answered, in the order it answered them (the activation's upgrade check
        // and the push channel's calls race the login).
        QStringList answered;
        // Answered requests are the log lines that start with the 17-character "tessaly.sandbox: "
        // prefix; mid(17) strips that prefix.
        for (const QByteArray& line : sandbox.log().split('\n'))
            if (line.startsWith("tessaly.sandbox: "))
                answered << QString::fromUtf8(line.mid(17));
        seen << QStringLiteral("requests answered: ") + answered.join(QStringLiteral(", "));
        // Labels named messageLabel on the key window hold the messages shown to the worker.
        for (QLabel* label : plat::Application::keyWindow()->findChildren<QLabel*>("messageLabel"))
            seen << QStringLiteral("message: ") + label->text();
        for (plat::ProgressOverlay* overlay : plat::ProgressOverlay::overlaysOn())
            seen << QStringLiteral("overlay: ") + overlay->labelText() + overlay->detailsText();
        return seen.join(QStringLiteral("; "));
    }

    // Lists the controllers stacked in a tab's navigation controller, or an empty list when the
    // tab is not one. The tests use its size as the depth of each tab.
    QList<plat::ViewController*> stackOf(int tab) {
        auto* nav =
            qobject_cast<plat::NavigationController*>(first->tabbarVc()->viewControllers().value(tab));
        return nav ? nav->viewControllers() : QList<plat::ViewController*>{};
    }

    testsupport::SandboxProcess sandbox;
    std::unique_ptr<AppDelegate> delegate;
    FirstLaunchViewController* first = nullptr;
};

TEST_F(PushJourney, AMessagePushOpensTheMessageAndAnOrderPushItsOrder) {
    loginAndIdleOnTheHomePage();
    // The helper's ASSERTs only end the helper itself, so the test returns here on a fatal
    // failure.
    if (HasFatalFailure())
        return;

    // A new message for the logged-in worker, pushed by the sandbox.
    const QJsonObject sent = admin(sandbox, "POST",
                                   "push?kind=message&title=%E5%9B%A2%E9%98%9F%E9%80%9A%E7%9F%A5&content=%E6%"
                                   "98%8E%E5%A4%A9%E5%BC%80%E4%BC%9A");
    // Code 0 is the sandbox's success answer; on any other code the full answer is printed.
    ASSERT_EQ(sent.value("code").toInt(), 0) << QJsonDocument(sent).toJson().constData();
    // The payload arrives as a JSON string inside the answer, so it is parsed a second time to
    // read the message id.
    const QJsonObject payload = QJsonDocument::fromJson(sent.value("payload").toString().toUtf8()).object();
    const QString messageId = payload.value("id").toString();
    // The push first raises an alert; only its "查看" button opens the message.
    ASSERT_TRUE(waitUntil([] { return openAlert() != nullptr; }, machineTime(5000)));
    EXPECT_EQ(openAlert()->title(), "通知");
    EXPECT_EQ(openAlert()->message(), "有新的消息,是否查看");
    tapAlertButton(openAlert(), "查看");
    EXPECT_EQ(first->tabbarVc()->selectedIndex(), 2);
    // Opening the message selects tab 2 and stacks three screens: the tab's root, the message
    // centre at index 1 and the detail at index 2.
    ASSERT_EQ(stackOf(2).size(), 3);
    EXPECT_NE(qobject_cast<MyMessageAndRemindViewController*>(stackOf(2).at(1)), nullptr);
    auto* detail = qobject_cast<MyMessageRemindViewController*>(stackOf(2).at(2));
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(waitUntil([&] { return detail->msgDetail().has_value(); }, machineTime(5000)));
    EXPECT_EQ(detail->msgDetail()->ID, messageId);
    // The detail's labels must match the title and content sent in the push query.
    EXPECT_EQ(detail->titleLabel()->text(), "团队通知");
    EXPECT_EQ(detail->detailMessagelabel()->text(), "明天开会");
    EXPECT_EQ(detail->title(), "消息详情");
    // Opening the message must leave exactly one acknowledgement on the sandbox's record of the
    // push.
    ASSERT_TRUE(
        waitUntil([&] { return pushOf(sandbox, sent["taskId"].toString())["acknowledgements"].toInt() == 1; },
                  machineTime(5000)));

    // An order push: "查看" opens that order's detail in the "订单" tab.
    const QJsonObject order = admin(sandbox, "POST", "push?kind=order&id=2002");
    ASSERT_EQ(order.value("code").toInt(), 0);
    ASSERT_TRUE(waitUntil([] { return openAlert() != nullptr; }, machineTime(5000)));
    EXPECT_EQ(openAlert()->message(), "有新的订单,是否查看");
    tapAlertButton(openAlert(), "查看");
    // An order push selects tab 1 and puts the order detail directly above the tab's root, two
    // screens deep.
    EXPECT_EQ(first->tabbarVc()->selectedIndex(), 1);
    ASSERT_EQ(stackOf(1).size(), 2);
    auto* orderDetail = qobject_cast<TaskDetailViewController*>(stackOf(1).at(1));
    ASSERT_NE(orderDetail, nullptr);
    EXPECT_EQ(orderDetail->orderId(), "2002");
    ASSERT_TRUE(waitUntil([&] { return orderDetail->order().has_value(); }, machineTime(5000)));
    EXPECT_EQ(orderDetail->order()->idStr, "2002");
}

TEST_F(PushJourney, ACutChannelComesBackAndTheWaitingPushIsDroppedAsOffline) {
    loginAndIdleOnTheHomePage();
    if (HasFatalFailure())
        return;
    // On the push service's road and as a system notification, also one the worker tapped.
    for (const char* road : {"", "&road=system", "&road=system&tapped=1"}) {
        // The trace names the road, so each of the three rounds can be told apart in a failure.
        SCOPED_TRACE(road);
        // The sandbox's close fault on push/stream cuts the channel; the SDK must see the
        // disconnect within 5 s.
        admin(sandbox, "POST", "fault?path=push/stream&kind=close");
        ASSERT_TRUE(waitUntil([] { return !plat::PushSdk::isConnected(); }, machineTime(5000)));
        // Each round sends the same message id while disconnected; only the road appended to the
        // query changes.
        const QJsonObject sent = admin(sandbox, "POST", QString("push?kind=message&id=9001") + road);
        ASSERT_EQ(sent.value("code").toInt(), 0);
        // Removing the fault lets the client reconnect, which may take up to 20 s.
        admin(sandbox, "DELETE", "fault?path=push/stream");
        ASSERT_TRUE(waitUntil([] { return plat::PushSdk::isConnected(); }, machineTime(20000)))
            << "the client reconnects";
        // The waiting push counts as delivered once the sandbox marks it acknowledged after the
        // reconnect.
        ASSERT_TRUE(
            waitUntil([&] { return pushOf(sandbox, sent["taskId"].toString())["acknowledged"].toBool(); },
                      machineTime(10000)));
        const QJsonObject delivered = pushOf(sandbox, sent["taskId"].toString());
        // The push must have come back as an offline one, been acknowledged exactly once, and
        // carry the action id the sandbox is expected to report.
        EXPECT_TRUE(delivered["offline"].toBool());
        EXPECT_EQ(delivered["acknowledgements"].toInt(), 1);
        EXPECT_EQ(delivered["actionId"].toInt(), 90001);
        // 300 ms of spinning gives any alert time to appear before the check that none did.
        testsupport::spin(300);
        EXPECT_EQ(openAlert(), nullptr) << "an offline push is dropped";
        // A dropped push changes nothing on screen: tab 0 stays selected and the "我的" stack stays
        // at its root.
        EXPECT_EQ(first->tabbarVc()->selectedIndex(), 0);
        EXPECT_EQ(stackOf(2).size(), 1);
    }
}

TEST_F(PushJourney, LoggingOutLeavesEveryTabAtItsRootAndTheWorkersPushesStop) {
    loginAndIdleOnTheHomePage();
    if (HasFatalFailure())
        return;
    // An order detail left open on "订单".
    plat::NavigationController* hallNav = journey::tapTab(first, 1);
    ASSERT_NE(hallNav, nullptr);
    auto* hall = journey::waitForTop<HomeTaskViewController>(hallNav);
    ASSERT_NE(hall, nullptr);
    // The tap waits for idle() so that no loading overlay takes it.
    ASSERT_TRUE(waitUntil([&] { return !hall->taskList().isEmpty() && idle(); }, machineTime(8000)));
    journey::tapRow(hall->tableView(), plat::IndexPath::forRow(0, 0));
    // The QPointer turns null when the detail is destroyed, which the check after logout relies
    // on.
    QPointer<TaskDetailViewController> detail = journey::waitForTop<TaskDetailViewController>(hallNav);
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(waitUntil([&] { return detail->order().has_value() && idle(); }, machineTime(8000)));

    // "我的", "设置", "退出", confirmed.
    plat::NavigationController* myNav = journey::tapTab(first, 2);
    ASSERT_NE(myNav, nullptr);
    auto* my = journey::waitForTop<HomeMyViewController>(myNav);
    ASSERT_NE(my, nullptr);
    ASSERT_TRUE(waitUntil(idle, machineTime(8000)));
    // The row at {2, 2} of the "我的" table opens the settings; the row at {2, 1} there brings up
    // the logout box.
    journey::tapRow(my->layoutTableView(), {2, 2});
    auto* settings = journey::waitForTop<MySettingViewController>(myNav);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(waitUntil(idle, machineTime(8000)));
    journey::tapRow(settings->layoutTableView(), {2, 1});
    QXMessageBoxView* box = nullptr;
    // The confirmation box is looked up as a child of the settings controller.
    ASSERT_TRUE(waitUntil([&] { return (box = settings->findChild<QXMessageBoxView*>()) != nullptr; }));
    frameprobes::tap(box->okButton());
    // The logout counts as done once a login screen is presented over the first screen again.
    ASSERT_TRUE(waitUntil([&] { return journey::presentedLogin(first) != nullptr; }, machineTime(5000)));

    // Nothing of the worker stays reachable behind the login: every tab is at its first screen.
    for (int tab = 0; tab < first->tabbarVc()->viewControllers().size(); ++tab) {
        SCOPED_TRACE(tab);
        // Each tab must be back at a single controller.
        EXPECT_EQ(stackOf(tab).size(), 1);
    }
    // The order detail left open must be destroyed, not just hidden.
    EXPECT_TRUE(waitUntil([&] { return detail.isNull(); }));

    // The service no longer sends this worker's pushes to this device.
    ASSERT_TRUE(waitUntil(
        [&] { return admin(sandbox, "GET", "login-state?workerId=1001").value("state").toInt(-1) == 0; },
        machineTime(8000)));
    // The wait above uses -1 as its default, so a missing state never passes as 0. With the worker
    // logged out, a push aimed at this worker must be refused with a nonzero code.
    const QJsonObject refused = admin(sandbox, "POST", "push?kind=message&workerId=1001");
    EXPECT_NE(refused.value("code").toInt(), 0) << QJsonDocument(refused).toJson().constData();
    // The push count is taken now, then 1.5 s of spinning must pass with no alert and no new push
    // record.
    const int pushes = int(admin(sandbox, "GET", "push").value("pushes").toArray().size());
    testsupport::spin(1500);
    EXPECT_EQ(openAlert(), nullptr) << "nothing reached the client";
    EXPECT_EQ(admin(sandbox, "GET", "push").value("pushes").toArray().size(), pushes);
}

} // namespace
