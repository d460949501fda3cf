// Tessaly tests — push handling: the acknowledgement on every road and gate, the question, the routing
// into the order detail and the message as the frame's stacks show it, the login a message push needs,
// foreground notifications and the payload that started the client.
#include "messages/PushManager.h"

#include "account/UserLoginViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "frame/TabBarViewController.h"
#include "frame/TabRoutes.h"
#include "messages/MyMessageAndRemindViewController.h"
#include "messages/MyMessageRemindViewController.h"
#include "orders/TaskDetailViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "support/HostilePushService.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

namespace {

using plat::sdk::Journal;
using testsupport::waitUntil;

// The flag-1 payload is routed to the message detail in tab 2, and the flag-0 payload to an order
// detail in tab 1, as the tests below check.
const QByteArray kMessage88 = R"({"flag":1,"id":"88","title":"t","content":"c"})";
const QByteArray kOrderA1 = R"({"flag":0,"id":"A1","title":"t","content":"c"})";

// Wraps a body string where a system notification dictionary carries it, under aps, then alert,
// then body.
QVariantMap notification(const QString& body) {
    return {{"aps", QVariantMap{{"alert", QVariantMap{{"body", body}}}}}};
}

// Counts the push SDK's sendFeedback calls whose actionId is 90001. The tests treat that call as
// the acknowledgement.
int acknowledgements() {
    int n = 0;
    for (const plat::sdk::SdkCall& call : Journal::calls("push"))
        if (call.call == "sendFeedback" && call.args.value("actionId").toInt() == 90001)
            ++n;
    return n;
}

// Returns tab `tab`'s navigation stack, or an empty list. value() gives null for a missing index,
// and qobject_cast of null or of a non-navigation controller is null.
QList<plat::ViewController*> stackOf(plat::TabBarController* tabs, int tab) {
    auto* nav = qobject_cast<plat::NavigationController*>(tabs->viewControllers().value(tab));
    return nav ? nav->viewControllers() : QList<plat::ViewController*>{};
}

class PushManagerTest : public ::testing::Test {
protected:
    // The singleton is reset and handed this fixture's routes. Every unscripted request gets the
    // fallback answer. Setting uid "1001" makes a worker present for the tests that don't reset
    // the user.
    void SetUp() override {
        frameprobes::freshRun();
        PushManager::shareInstance().reset();
        PushManager::shareInstance().setRoutes(&routes);
        server.useAsApiBase();
        server.setFallback(testsupport::ScriptedAnswer::json({{"code", 0}, {"RESULT", -1}, {"CODE", 1}}));
        plat::RemoteNotifications::setEnabledTypes(7);
        QXUser::sharedUser().uid = "1001";
        // A worker seen before: the home page tries the silent login (which the script refuses) and
        // presents nothing.
        plat::UserDefaults::standard().setValue("username", "demo");
        plat::UserDefaults::standard().setValue("userpwd", "x");
    }
    // Every open alert is dismissed before the reset, so a question left open can't reach the next
    // test. The routes are cleared because the member they point to dies with the fixture.
    void TearDown() override {
        for (plat::AlertView* alert : plat::AlertView::openAlerts())
            alert->dismiss();
        PushManager::shareInstance().reset();
        PushManager::shareInstance().setRoutes(nullptr);
        frameprobes::freshRun();
    }

    // The frame as a later launch shows it: the tab bar presented over the first-launch screen.
    plat::TabBarController* frame(bool guideSeen = true) {
        if (guideSeen)
            plat::UserDefaults::standard().setValue("kFirstUse", true);
        first = new FirstLaunchViewController(&TabBarViewController::make);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(first);
        window->makeKeyAndVisible();
        if (guideSeen) {
            EXPECT_TRUE(waitUntil([&] { return first->didPresent(); }));
        }
        return first->tabbarVc();
    }

    // Returns the newest open alert, or null when none is open.
    static plat::AlertView* openAlert() {
        const QList<plat::AlertView*> alerts = plat::AlertView::openAlerts();
        return alerts.isEmpty() ? nullptr : alerts.last();
    }

    testsupport::ScriptedServer server;
    TabRoutes routes;
    FirstLaunchViewController* first = nullptr;
    PushManager& push = PushManager::shareInstance();
};

TEST_F(PushManagerTest, ServicePayloadsAreAcknowledgedOnceWhateverBecomesOfThem) {
    frame();
    struct Case {
        const char* name;
        QByteArray payload;
        bool offline;
        int allowed; // notification types the user allows
        bool asks;
    };
    // Only the first two cases ask. They are well-formed flag 0 or 1 payloads that arrive online
    // with notification types allowed. The others cover offline delivery, types 0, empty data,
    // non-JSON, flag 2 and a missing title.
    const std::vector<Case> cases = {
        {"message", kMessage88, false, 7, true},
        {"order", kOrderA1, false, 7, true},
        {"offline", kMessage88, true, 7, false},
        {"notifications off", kMessage88, false, 0, false},
        {"no data", QByteArray(), false, 7, false},
        {"no JSON", "flag=1", false, 7, false},
        {"flag 2", R"({"flag":2,"id":"1","title":"t","content":"c"})", false, 7, false},
        {"no title", R"({"flag":1,"id":"1","content":"c"})", false, 7, false},
    };
    // The question is up before the acknowledgement goes out: the worker does not wait for it.
    struct AckAtShow : QObject {
        int seen = -1;
        // Records the acknowledgement count at the moment any AlertView is shown, and -1 means
        // none was shown. Returning false lets every event pass on untouched.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && qobject_cast<plat::AlertView*>(watched))
                seen = acknowledgements();
            return false;
        }
    } atShow;
    qApp->installEventFilter(&atShow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the journal per case lets acknowledgements() and value(0) see only this case's
        // calls. value(0) must be the acknowledgement.
        Journal::clear();
        plat::RemoteNotifications::setEnabledTypes(c.allowed);
        atShow.seen = -1;
        push.onReceivePayload(c.payload, "task1", "msg1", c.offline, "app");
        EXPECT_EQ(acknowledgements(), 1);
        EXPECT_EQ(atShow.seen, c.asks ? 0 : -1);
        const plat::sdk::SdkCall ack = Journal::calls("push").value(0);
        EXPECT_EQ(ack.args.value("taskId").toString(), "task1");
        EXPECT_EQ(ack.args.value("messageId").toString(), "msg1");
        plat::AlertView* alert = openAlert();
        EXPECT_EQ(alert != nullptr, c.asks);
        if (alert) {
            EXPECT_EQ(alert->title(), "通知");
            EXPECT_EQ(alert->message(),
                      c.payload == kOrderA1 ? "有新的订单,是否查看" : "有新的消息,是否查看");
            EXPECT_EQ(alert->buttonTitle(alert->cancelButtonIndex()), "取消");
            EXPECT_EQ(alert->buttonTitle(1), "查看");
            // Each question is cancelled so the next case starts with no alert, and the checks
            // after the loop can show nothing was routed.
            alert->pressButton(alert->cancelButtonIndex());
        }
    }
    qApp->removeEventFilter(&atShow);
    // "取消" opened nothing.
    EXPECT_EQ(first->tabbarVc()->selectedIndex(), 0);
    EXPECT_EQ(stackOf(first->tabbarVc(), 1).size(), 1);
    EXPECT_EQ(stackOf(first->tabbarVc(), 2).size(), 1);
}

// Pressing button 1 selects tab 2 and stacks the message centre and the detail over the tab's
// root, 3 entries in all. The detail then asks center/userMsgDetail for ID 88.
TEST_F(PushManagerTest, LookingAtAMessageOpensTheCentreUnderItsDetailInTheMyTab) {
    plat::TabBarController* tabs = frame();
    push.onReceivePayload(kMessage88, "t", "m", false, "app");
    ASSERT_NE(openAlert(), nullptr);
    openAlert()->pressButton(1);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    const QList<plat::ViewController*> stack = stackOf(tabs, 2);
    ASSERT_EQ(stack.size(), 3);
    EXPECT_NE(qobject_cast<MyMessageAndRemindViewController*>(stack.at(1)), nullptr);
    auto* detail = qobject_cast<MyMessageRemindViewController*>(stack.at(2));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->msgID(), "88");
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    EXPECT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/userMsgDetail"));
    EXPECT_EQ(server.lastRequest("center/userMsgDetail").queryValue("id"), "88");

    // Two payloads give two questions, one after the other; each routes its own, popping the tab to its
    // root first.
    push.onReceivePayload(kOrderA1, "t2", "m2", false, "app");
    push.onReceivePayload(R"({"flag":0,"id":"B2","title":"t","content":"c"})", "t3", "m3", false, "app");
    // While the A1 question is open, the B2 payload waits. That makes one alert shown and one
    // question queued.
    ASSERT_EQ(plat::AlertView::openAlerts().size(), 1);
    EXPECT_EQ(push.waitingQuestions().size(), 1);
    plat::AlertView::openAlerts().at(0)->pressButton(1);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    ASSERT_EQ(stackOf(tabs, 1).size(), 2);
    EXPECT_EQ(qobject_cast<TaskDetailViewController*>(stackOf(tabs, 1).at(1))->orderId(), "A1");
    ASSERT_EQ(plat::AlertView::openAlerts().size(), 1) << "the second question follows the first";
    openAlert()->pressButton(1);
    // Still 2 entries: the tab was popped to its root before B2's detail was pushed, so A1's
    // screen is gone.
    ASSERT_EQ(stackOf(tabs, 1).size(), 2);
    auto* order = qobject_cast<TaskDetailViewController*>(stackOf(tabs, 1).at(1));
    EXPECT_EQ(order->orderId(), "B2");
    EXPECT_EQ(order->oState(), Order::kStateProvisional);
    EXPECT_TRUE(order->hidesBottomBarWhenPushed());
}

TEST_F(PushManagerTest, ANotificationTappedOutsideRoutesAtOnceAlsoOverTheGuide) {
    // Without kFirstUse the guide is showing. The last argument false means the notification was
    // tapped rather than received in front.
    plat::TabBarController* tabs = frame(false);
    ASSERT_FALSE(first->didPresent()) << "the guide is showing";
    int completions = 0, result = -1;
    // The body uses single quotes and string flags, and it is still read. The order is routed at
    // once, with no question, and the completion gets 0.
    push.didReceiveRemoteNotification(
        notification("{'flag':'0','id':'A1','title':'t','content':'c'}"),
        [&](int r) {
            ++completions;
            result = r;
        },
        false);
    EXPECT_TRUE(first->didPresent()) << "the guide ends";
    EXPECT_TRUE(plat::UserDefaults::standard().value("kFirstUse").toBool());
    EXPECT_EQ(tabs->selectedIndex(), 1);
    ASSERT_EQ(stackOf(tabs, 1).size(), 2);
    EXPECT_EQ(qobject_cast<TaskDetailViewController*>(stackOf(tabs, 1).at(1))->orderId(), "A1");
    // The kept notification has isNeedHandle cleared once routed, which is why checkPushMessage at
    // 403 pushes nothing more.
    ASSERT_TRUE(push.remoteNotify());
    EXPECT_FALSE(push.remoteNotify()->isNeedHandle);
    EXPECT_TRUE(waitUntil([&] { return completions == 1; }));
    EXPECT_EQ(result, 0);
    // Checked again, the routed notification opens nothing twice.
    push.checkPushMessage();
    EXPECT_EQ(stackOf(tabs, 1).size(), 2);
}

TEST_F(PushManagerTest, ANotificationInFrontAsksInsteadOfTakingTheScreenAway) {
    plat::TabBarController* tabs = frame();
    int completions = 0;
    const auto done = [&](int) { ++completions; };
    // The worker is on the order tab with a screen open.
    tabs->setSelectedIndex(1);
    // A screen is pushed by hand onto the order tab. Checks below compare the stack top with it to
    // show a foreground push leaves it in place.
    auto* working = new TaskDetailViewController;
    working->setOrderId("W9");
    qobject_cast<plat::NavigationController*>(tabs->viewControllers().at(1))
        ->pushViewController(working, false);

    push.didReceiveRemoteNotification(
        notification(R"({"flag":"1","id":"88","title":"Worker's","content":"c"})"), done, true);
    ASSERT_NE(openAlert(), nullptr) << "a well-formed body with an apostrophe is read";
    EXPECT_EQ(openAlert()->message(), "有新的消息,是否查看");
    EXPECT_EQ(stackOf(tabs, 1).size(), 2) << "nothing was torn away";
    openAlert()->pressButton(openAlert()->cancelButtonIndex());
    EXPECT_EQ(stackOf(tabs, 1).last(), working);

    // Invalid bodies and bodies that are not there: nothing opens, the completion still comes once each.
    for (const QVariantMap& info :
         {notification("{'flag':'2','id':'1','title':'t','content':'c'}"), notification("not json"),
          QVariantMap{{"aps", QVariantMap{{"alert", "text"}}}}, QVariantMap{}})
        push.didReceiveRemoteNotification(info, done, true);
    EXPECT_TRUE(plat::AlertView::openAlerts().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return completions == 5; }));
    EXPECT_EQ(stackOf(tabs, 1).last(), working);
}

TEST_F(PushManagerTest, OfflinePushesAreDroppedOnBothRoads) {
    // Held back by the push service (pushes were off, or the client away) and handed over late: no news any
    // more, whichever road brings them, whether the worker tapped them or the client is in front.
    plat::TabBarController* tabs = frame();
    struct Case {
        const char* name;
        bool systemRoad;
        bool inForeground;
    };
    int completions = 0;
    for (const Case& c : {Case{"the push service's road", false, false},
                          Case{"a system notification in front", true, true},
                          Case{"a system notification tapped", true, false}}) {
        SCOPED_TRACE(c.name);
        Journal::clear();
        // On the system road the fourth argument true marks the notification as held back. On the
        // service's road the fourth argument of onReceivePayload does.
        if (c.systemRoad)
            push.didReceiveRemoteNotification(notification(QString::fromUtf8(kOrderA1)),
                                              [&](int r) { completions += r == 0; }, c.inForeground, true);
        else
            push.onReceivePayload(kOrderA1, "t", "m", true, "app");
        EXPECT_EQ(openAlert(), nullptr) << "not asked about";
        EXPECT_TRUE(push.waitingQuestions().isEmpty());
        EXPECT_EQ(tabs->selectedIndex(), 0) << "nothing opened";
        EXPECT_EQ(stackOf(tabs, 1).size(), 1);
        EXPECT_FALSE(push.remoteNotify() && push.remoteNotify()->isNeedHandle) << "nothing left to route";
        // The service's road acknowledges itself through push handling; the system's through the channel.
        EXPECT_EQ(acknowledgements(), c.systemRoad ? 0 : 1);
    }
    // Only completions with result 0 are counted. Both system-road cases must report one.
    EXPECT_TRUE(waitUntil([&] { return completions == 2; })) << "the system hears back every time";
    push.checkPushMessage();
    EXPECT_EQ(stackOf(tabs, 1).size(), 1);

    // The same notification, not held back, is routed as ever.
    push.didReceiveRemoteNotification(notification(QString::fromUtf8(kOrderA1)), {}, false, false);
    ASSERT_EQ(stackOf(tabs, 1).size(), 2);
    EXPECT_EQ(qobject_cast<TaskDetailViewController*>(stackOf(tabs, 1).at(1))->orderId(), "A1");
}

TEST_F(PushManagerTest, AMessagePushWithoutAWorkerWaitsForTheLogin) {
    // With no worker, pressing 查看 shows the toast and presents the login somewhere along the tab
    // bar's presented chain. No detail is requested.
    QXUser::resetSharedUser();
    plat::TabBarController* tabs = frame();
    push.onReceivePayload(kMessage88, "t", "m", false, "app");
    openAlert()->pressButton(1);
    EXPECT_TRUE(frameprobes::toastShown("请先登录"));
    UserLoginViewController* login = nullptr;
    for (plat::ViewController* p : frameprobes::presentedChain(tabs))
        if (auto* l = frameprobes::presentedRoot<UserLoginViewController>(p))
            login = l;
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(stackOf(tabs, 2).size(), 1) << "no screen opens without a worker";
    EXPECT_EQ(server.requests("center/userMsgDetail").size(), 0);

    // The login succeeds: the message opens.
    QXUser::sharedUser().uid = "1001";
    // Giving the user a uid and posting KUSERINFORMATIONUPDATE resumes the waiting message. It
    // opens in tab 2 as a normal route would, and waitingForLogin clears.
    plat::NotificationCenter::defaultCenter().post("KUSERINFORMATIONUPDATE");
    ASSERT_TRUE(waitUntil([&] { return stackOf(tabs, 2).size() == 3; }));
    EXPECT_EQ(qobject_cast<MyMessageRemindViewController*>(stackOf(tabs, 2).at(2))->msgID(), "88");
    EXPECT_FALSE(push.waitingForLogin());
}

TEST_F(PushManagerTest, AWaitingPushGoesOnlyToTheWorkerWhoseDeviceItCameTo) {
    struct Case {
        const char* name;
        QString nextWorker;
        bool opens;
    };
    for (const Case& c : {Case{"the same worker logs in again", "1001", true},
                          Case{"another worker logs in", "1006", false}}) {
        SCOPED_TRACE(c.name);
        // The fixture's SetUp and TearDown are called by hand around each round, so both cases
        // start fresh inside one test.
        SetUp();
        server.clearRequests();
        plat::TabBarController* tabs = frame();
        // Worker 1001 was logged in here, then logged out.
        plat::NotificationCenter::defaultCenter().post("KUSERINFORMATIONUPDATE");
        QXUser::resetSharedUser();
        plat::NotificationCenter::defaultCenter().post("KUSERINFORMATIONUPDATE");
        push.onReceivePayload(kMessage88, "t", "m", false, "app");
        ASSERT_NE(openAlert(), nullptr);
        openAlert()->pressButton(1);
        ASSERT_TRUE(push.waitingForLogin());

        QXUser::sharedUser().uid = c.nextWorker;
        plat::NotificationCenter::defaultCenter().post("KUSERINFORMATIONUPDATE");
        // The wait clears for either worker. The message opens only when the same uid logs in.
        EXPECT_FALSE(push.waitingForLogin());
        if (c.opens) {
            ASSERT_TRUE(waitUntil([&] { return stackOf(tabs, 2).size() == 3; }));
        } else {
            testsupport::spin(200);
            EXPECT_EQ(stackOf(tabs, 2).size(), 1) << "the other worker never sees it";
            EXPECT_EQ(server.requests("center/userMsgDetail").size(), 0);
        }
        TearDown();
    }
}

TEST_F(PushManagerTest, AMessagePushIsDroppedWhenTheLoginClosesWithoutOne) {
    QXUser::resetSharedUser();
    plat::TabBarController* tabs = frame();
    // A tapped message with no worker presents the login right away. Dismissing it without a login
    // drops the push and shows the toast.
    push.didReceiveRemoteNotification(notification(QString::fromUtf8(kMessage88)), {}, false);
    plat::ViewController* presented = tabs->presentedViewController();
    ASSERT_NE(presented, nullptr);
    presented->dismissViewController(false);
    ASSERT_TRUE(waitUntil([&] { return !push.waitingForLogin(); }));
    EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("登录后才能查看消息"); }));
    EXPECT_EQ(stackOf(tabs, 2).size(), 1);
}

TEST_F(PushManagerTest, APayloadThatStartedTheClientIsRoutedOnceTheFrameStands) {
    plat::UserDefaults::standard().setValue("kFirstUse", true);
    // The launch options carry the notification under "remoteNotification". The badge is cleared
    // at once, and routing waits until the tab bar exists.
    push.receiveNotificationByLaunchingOptions(
        {{"remoteNotification", notification("{'flag':'0','id':'L7','title':'t','content':'c'}")}});
    EXPECT_EQ(plat::RemoteNotifications::badgeNumber(), 0);
    first = new FirstLaunchViewController(&TabBarViewController::make);
    plat::Application::keyWindow()->setRootViewController(first);
    plat::Application::keyWindow()->makeKeyAndVisible();
    ASSERT_TRUE(waitUntil([&] { return first->tabbarVc() && stackOf(first->tabbarVc(), 1).size() == 2; }));
    EXPECT_EQ(qobject_cast<TaskDetailViewController*>(stackOf(first->tabbarVc(), 1).at(1))->orderId(), "L7");
}

TEST_F(PushManagerTest, APushDeliveredAgainAsksOnceAndAFloodAsksAFewQuestions) {
    plat::TabBarController* tabs = frame();
    testsupport::HostilePushService service;
    service.useAsPushService();
    // The same push twice, then a flood of fifty distinct ones, on one stream; the stream breaks and the
    // next one delivers the first push again.
    QByteArray events = testsupport::HostilePushService::event("payload", "T1", "M1", kOrderA1);
    events += events;
    for (int i = 0; i < 50; ++i)
        events += testsupport::HostilePushService::event(
            "payload", QString("F%1").arg(i), QString("G%1").arg(i),
            QString(R"({"flag":0,"id":"B%1","title":"t","content":"c"})").arg(i).toUtf8());
    service.setEvents(events);
    service.scriptStreams({testsupport::HostilePushService::Stream::EventsThenClose,
                           testsupport::HostilePushService::Stream::Events});
    plat::PushSdk::start("Tq9Jy4Wj0Me8Va5Fm5Yi9U", "key", "secret", &push);
    // Every push handed on is acknowledged by push handling: the first one and the fifty of the flood,
    // once each although the second stream delivers them all again.
    ASSERT_TRUE(waitUntil([&] { return acknowledgements() == 51 && service.streamsOpened() >= 2; },
                          testsupport::machineTime(5000)))
        << acknowledgements();
    // After connecting, spin(500) leaves time for any late repeat to be acknowledged before the
    // count is checked again.
    ASSERT_TRUE(waitUntil([] { return plat::PushSdk::isConnected(); }, testsupport::machineTime(10000)));
    testsupport::spin(500);
    EXPECT_EQ(acknowledgements(), 51);
    testsupport::spin(100);
    EXPECT_EQ(plat::AlertView::openAlerts().size(), 1) << "one question at a time";
    EXPECT_EQ(push.waitingQuestions().size(), PushManager::kWaitingQuestions);
    QStringList asked;
    while (plat::AlertView* alert = openAlert()) {
        // Bounds the loop if questions kept coming. It also means at most 11 questions fit, so
        // kWaitingQuestions must be 10 or less for this test to pass.
        ASSERT_LE(asked.size(), 10);
        EXPECT_EQ(plat::AlertView::openAlerts().size(), 1);
        asked << alert->message();
        alert->pressButton(1);
    }
    // The first push once; of the flood, the latest that waited; older ones were dropped.
    EXPECT_EQ(asked.size(), 1 + PushManager::kWaitingQuestions);
    ASSERT_EQ(stackOf(tabs, 1).size(), 2);
    // The last question answered routes B49. Each route pops tab 1 to its root, so only B49's
    // detail remains.
    EXPECT_EQ(qobject_cast<TaskDetailViewController*>(stackOf(tabs, 1).at(1))->orderId(), "B49");
    // Resetting the SDK keeps its connection from outliving the test.
    plat::PushSdk::reset();
}

TEST_F(PushManagerTest, PushModeAnswersThroughTheBlock) {
    bool called = false, off = false;
    QString error;
    push.setPushModeBlok = [&](bool isOff, const QString& e) {
        called = true;
        off = isOff;
        error = e;
    };
    // onSetPushMode hands its flag and error string to setPushModeBlok: true and an empty error
    // here.
    push.onSetPushMode(true, QString());
    EXPECT_TRUE(called);
    EXPECT_TRUE(off);
    EXPECT_TRUE(error.isEmpty());
}

} // namespace
