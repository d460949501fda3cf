// Tessaly tests — "设置": its rows, what each row opens, logging out (reported, the worker and the stored
// password forgotten, the login over the home page), the message switch against the push service, and the
// version check.
#include "settings/MySettingViewController.h"

#include "account/HomeMyViewController.h"
#include "account/MyAccountChangePasswordViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "app/QXMessageBoxView.h"
#include "core/net/QXDevice.h"
#include "core/net/QXNetAPIClient.h"
#include "frame/TabBarViewController.h"
#include "messages/PushManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/sdk/PushSdk.h"
#include "platform/ui/AlertView.h"
#include "platform/widgets/RemoteImageCache.h"
#include "settings/MyAboutKZViewController.h"
#include "settings/MyTaskSettingTableViewCell.h"
#include "settings/QXShareView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

namespace {

// Fixture that starts the whole frame. Routes with no script of their own get code, CODE and
// RESULT 0. A stored user name and password are set before the frame is built, and the login/index
// answer below makes the start-up login succeed as worker 1001.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        plat::UrlOpener::resetForTests();
        server.useAsApiBase();
        server.setFallback(ScriptedAnswer::json({{"code", 0}, {"CODE", 0}, {"RESULT", 0}}));
        plat::UserDefaults& defaults = plat::UserDefaults::standard();
        // These defaults are written before open() builds the frame.
        defaults.setValue("kFirstUse", true);
        defaults.setValue(kUserNameDefaultsKey, "demo");
        defaults.setValue(kUserPwdDefaultsKey, "cipher");
        // The silent login at start makes worker 1001 the current worker.
        server.answerJson("login/index", {{"code", 0},
                                          {"RESULT", 0},
                                          {"USER_MSG", QJsonObject{{"ID", "1001"},
                                                                   {"NAME", "王师傅"},
                                                                   {"SKILL", "2"},
                                                                   {"PROVINCE", "江苏省"},
                                                                   {"CITY", "南京市"},
                                                                   {"COUNTY", "玄武区"},
                                                                   {"IS_APPROVE", 1}}}});
    }
    void TearDown() override {
        // Undoes config overrides such as the push service address set in
        // TheMessageSwitchShowsWhatThePushServiceAnswers.
        config::clearOverrides();
        frameprobes::freshRun();
    }

    // Starts the frame and opens "设置" from the "我的" tab as the worker does.
    void open() {
        // The first-launch screen is given the tab bar's factory.
        first = new FirstLaunchViewController(&TabBarViewController::make);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(first);
        window->makeKeyAndVisible();
        ASSERT_TRUE(waitUntil([&] { return first->didPresent(); }));
        // The uid turning "1001" shows that the silent login has finished.
        ASSERT_TRUE(waitUntil([] { return QXUser::sharedUser().uid == "1001"; }));
        tabs = first->tabbarVc();
        // Tab 2 is "我的", whose navigation stack later holds the settings screen.
        tabs->tapTab(2);
        ASSERT_EQ(tabs->selectedIndex(), 2);
        myNav = qobject_cast<plat::NavigationController*>(tabs->selectedViewController());
        auto* my = qobject_cast<HomeMyViewController*>(myNav->topViewController());
        ASSERT_NE(my, nullptr);
        // The tab's own load shows the progress overlay, which takes taps while it runs: tap until through.
        ASSERT_TRUE(waitUntil([&] {
            if ((settings = qobject_cast<MySettingViewController*>(myNav->topViewController())))
                return true;
            // Row {2, 2} of the "我的" table opens the settings screen.
            tapRow(my->layoutTableView(), {2, 2});
            return false;
        }));
        // Six visible cells show the settings table has been laid out.
        ASSERT_TRUE(waitUntil([&] { return settings->layoutTableView()->visibleCells().size() == 6; }));
    }
    // Scrolls the row to the top and spins once so the scroll takes effect. It then clicks the
    // table at the row's centre, moved from content to viewport coordinates by subtracting the
    // content offset. The click goes to the table widget itself, not through the window as
    // fingerTap does.
    void tapRow(plat::TableView* table, const plat::IndexPath& path) {
        table->scrollToRowAtIndexPath(path, plat::TableView::ScrollPosition::Top);
        testsupport::spin(0);
        const QRect rect = table->rectForRowAtIndexPath(path);
        QTest::mouseClick(table, Qt::LeftButton, {}, rect.center() - table->contentOffset().toPoint());
    }
    // Returns nullptr when the row has no cell or the cell is not a settings cell.
    MyTaskSettingTableViewCell* cell(int section, int row) {
        return qobject_cast<MyTaskSettingTableViewCell*>(
            settings->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath{section, row}));
    }
    // Walks the chain of controllers presented from the tab bar and reports whether any of them
    // has a login screen as its root.
    bool loginPresented() const {
        for (plat::ViewController* p : frameprobes::presentedChain(tabs))
            if (frameprobes::presentedRoot<UserLoginViewController>(p))
                return true;
        return false;
    }

    testsupport::ScriptedServer server;
    FirstLaunchViewController* first = nullptr;
    plat::TabBarController* tabs = nullptr;
    plat::NavigationController* myNav = nullptr;
    MySettingViewController* settings = nullptr;
};

TEST_F(SettingsTest, SixRowsInThreeSectionsWithTheSwitchOnlyOnTheMessageRow) {
    open();
    EXPECT_EQ(settings->navigationItem()->title(), "设置");
    EXPECT_FALSE(myNav->isNavigationBarHidden()) << "the tab hides the bar; settings shows it";
    EXPECT_TRUE(settings->hidesBottomBarWhenPushed());
    plat::TableView* table = settings->layoutTableView();
    ASSERT_EQ(settings->numberOfSectionsInTableView(table), 3);
    // Titles in order: index i is section i / 2, row i % 2.
    const QStringList titles = {"分享给好友", "消息设置", "修改密码", "更换帐号", "关于", "退出"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(titles[i].toStdString());
        EXPECT_EQ(settings->numberOfRowsInSection(table, i / 2), 2);
        MyTaskSettingTableViewCell* c = cell(i / 2, i % 2);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->setName()->text(), titles[i]);
        EXPECT_FALSE(c->setImage()->image().isNull());
        // Only "消息设置" shows the switch. Every other row shows an empty detail value instead.
        EXPECT_EQ(c->messageSwitch()->isVisible(), i == 1);
        EXPECT_EQ(c->detailValue()->isVisible(), i != 1);
        EXPECT_EQ(c->detailValue()->text(), "");
        // The 44-point height is scaled by the width ratio 375 / 320, giving 51.5625.
        EXPECT_DOUBLE_EQ(settings->heightForRowAtIndexPath(table, {i / 2, i % 2}), 375.0 / 320 * 44);
    }
    // The first section's header is 2 points high and the second's is 10.
    EXPECT_EQ(settings->heightForHeaderInSection(table, 0), 2);
    EXPECT_EQ(settings->heightForHeaderInSection(table, 1), 10);
    EXPECT_EQ(settings->heightForFooterInSection(table, 2), 0);
}

TEST_F(SettingsTest, RowsOpenTheSharePanelPasswordChangeAndAboutAndTheMessageRowDoesNothing) {
    open();
    // Snapshot of the request count, so the tap on the message row can be shown to send nothing.
    const auto sent = server.requests().size();
    tapRow(settings->layoutTableView(), {0, 1});
    testsupport::spin(50);
    EXPECT_EQ(myNav->topViewController(), settings);
    EXPECT_EQ(server.requests().size(), sent);

    // Row {1, 0} opens the password change screen and row {2, 0} opens the about screen.
    tapRow(settings->layoutTableView(), {1, 0});
    ASSERT_TRUE(waitUntil(
        [&] { return qobject_cast<MyAccountChangePasswordViewController*>(myNav->topViewController()); }));
    myNav->popViewController(false);
    testsupport::spin(0);
    tapRow(settings->layoutTableView(), {2, 0});
    ASSERT_TRUE(
        waitUntil([&] { return qobject_cast<MyAboutKZViewController*>(myNav->topViewController()); }));
}

TEST_F(SettingsTest, LoggingOutReportsStateZeroForgetsTheWorkerAndShowsTheLoginOverTheHomePage) {
    struct Case {
        const char* name;
        bool confirmBox;
        bool confirm;
    };
    // "更换帐号" logs out at once. "退出" asks first in a confirm box, and cancelling it leaves
    // everything as it was.
    for (const Case& c : {Case{"更换帐号", false, true}, Case{"退出, cancelled", true, false},
                          Case{"退出, confirmed", true, true}}) {
        SCOPED_TRACE(c.name);
        // One fixture serves all three cases, so each case runs SetUp itself and TearDown at its
        // end, including on the cancelled path.
        SetUp();
        open();
        server.clearRequests();
        if (c.confirmBox) {
            tapRow(settings->layoutTableView(), {2, 1});
            QXMessageBoxView* box = nullptr;
            ASSERT_TRUE(
                waitUntil([&] { return (box = settings->findChild<QXMessageBoxView*>()) != nullptr; }));
            EXPECT_EQ(box->messageLabel()->text(), "确定要退出当前帐号吗？");
            frameprobes::tap(c.confirm ? box->okButton() : box->cancelButton());
        } else {
            tapRow(settings->layoutTableView(), {1, 1});
        }
        // Cancelled: no report is sent, the box closes, settings stays on top and the worker is
        // kept.
        if (!c.confirm) {
            testsupport::spin(100);
            EXPECT_EQ(server.requests("login/logState").size(), 0);
            EXPECT_EQ(settings->findChild<QXMessageBoxView*>(), nullptr) << "the box closed";
            EXPECT_EQ(myNav->topViewController(), settings);
            EXPECT_EQ(QXUser::sharedUser().uid, "1001");
            EXPECT_FALSE(loginPresented());
            TearDown();
            continue;
        }
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/logState"));
        const auto report = server.lastRequest("login/logState");
        // The logout report has state 0, the worker's ID, an empty device while there is no push
        // token, system 1 and deviceType 0.
        EXPECT_EQ(report.queryValue("state"), "0");
        EXPECT_EQ(report.queryValue("workerId"), "1001");
        EXPECT_EQ(report.queryValue("device"), "") << "no push token yet";
        EXPECT_EQ(report.queryValue("system"), "1");
        EXPECT_EQ(report.queryValue("deviceType"), "0");
        EXPECT_TRUE(loginPresented());
        EXPECT_TRUE(QXUser::sharedUser().uid.isEmpty());
        EXPECT_TRUE(QXUser::sharedUser().uName.isEmpty());
        EXPECT_EQ(plat::UserDefaults::standard().stringValue(kUserNameDefaultsKey), "demo");
        EXPECT_TRUE(plat::UserDefaults::standard().stringValue(kUserPwdDefaultsKey).isEmpty());
        // The home tab is selected and the "我的" stack is back at its root.
        EXPECT_EQ(tabs->selectedIndex(), 0) << "the home page lies under the login";
        EXPECT_EQ(myNav->viewControllers().size(), 1);

        // Closing the login leaves the home page; "我的" asks for a login again.
        UserLoginViewController* login = nullptr;
        for (plat::ViewController* p : frameprobes::presentedChain(tabs))
            if (auto* l = frameprobes::presentedRoot<UserLoginViewController>(p))
                login = l;
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(login->uidField()->text(), "demo");
        // Closing the login leaves the home page. Tapping "我的" again does not switch tabs; it
        // presents the login once more.
        login->backAction();
        ASSERT_TRUE(waitUntil([&] { return !loginPresented(); }));
        tabs->tapTab(2);
        EXPECT_EQ(tabs->selectedIndex(), 0);
        EXPECT_TRUE(loginPresented());
        TearDown();
    }
}

// A tap as a finger makes it: through the window, where a progress overlay may take it.
void fingerTap(QWidget* widget) {
    // The click is sent to the window's handle at the widget's centre mapped into window
    // coordinates, so whichever widget lies on top there receives it.
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
    // Spins once so the click is delivered before the caller goes on.
    testsupport::spin(0);
}

TEST_F(SettingsTest, TheLoginAfterALogoutTakesInputAtOnceWhileTheReportGoesUnanswered) {
    struct Road {
        const char* name;
        bool confirmBox; // "退出" and its confirm box, else "更换帐号"
    };
    for (const Road& road : {Road{"更换帐号", false}, Road{"退出, confirmed", true}}) {
        SCOPED_TRACE(road.name);
        SetUp();
        open();
        // The server takes the report and answers nothing until it drops the connection.
        ScriptedAnswer unanswered = ScriptedAnswer::dropped();
        unanswered.delayMs = testsupport::machineTime(1500);
        server.answer("login/logState", unanswered);
        server.clearRequests();
        int reportsEnded = 0;
        // `watch` is the connection's context, so the slot is disconnected when it goes out of
        // scope at the end of the iteration.
        QObject watch;
        QObject::connect(QXNetAPIClient::sharedJsonClient().networkAccessManager(),
                         &QNetworkAccessManager::finished, &watch, [&](QNetworkReply* reply) {
                             // Counts finished replies for the logout report, whether answered or
                             // dropped.
                             if (reply->url().path().endsWith("/login/logState"))
                                 ++reportsEnded;
                         });
        if (road.confirmBox) {
            tapRow(settings->layoutTableView(), {2, 1});
            QXMessageBoxView* box = nullptr;
            ASSERT_TRUE(
                waitUntil([&] { return (box = settings->findChild<QXMessageBoxView*>()) != nullptr; }));
            frameprobes::tap(box->okButton());
        } else {
            tapRow(settings->layoutTableView(), {1, 1});
        }
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/logState"));
        UserLoginViewController* login = nullptr;
        for (plat::ViewController* p : frameprobes::presentedChain(tabs))
            if (auto* l = frameprobes::presentedRoot<UserLoginViewController>(p))
                login = l;
        ASSERT_NE(login, nullptr);

        // Typing: a tap on the password field, then the keys, all through the window.
        fingerTap(login->pwdField());
        // Iterates the six characters of the array, without its terminator.
        for (const char key : QByteArray("654321"))
            QTest::keyClick(login->pwdField()->window()->windowHandle(), key);
        EXPECT_EQ(login->pwdField()->text(), "654321") << "the field took the tap and the keys";
        // Closing: the login's own way back.
        const auto items = login->navigationItem()->leftBarButtonItems();
        ASSERT_FALSE(items.isEmpty());
        // The last left bar item is the login's way back.
        fingerTap(items.last()->customView());
        // One second is allowed: closing must not wait for the unanswered report.
        EXPECT_TRUE(waitUntil([&] { return !loginPresented(); }, 1000)) << "the login closed at once";

        // The report ends unanswered; it was sent once and is never sent again.
        ASSERT_TRUE(waitUntil([&] { return reportsEnded > 0; }, testsupport::machineTime(6000)));
        testsupport::spin(200);
        EXPECT_EQ(server.requests("login/logState").size(), 1);
        EXPECT_EQ(server.lastRequest("login/logState").queryValue("state"), "0");
        // Clears the dropped answer so it does not reach the next road's report.
        server.clearScript();
        TearDown();
    }
}

// An 8 × 8 PNG in one colour, served as each picture.
QByteArray pngBytes(const QColor& color) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(SettingsTest, LoggingOutLeavesEveryTabAtItsRootAndForgetsTheWorkersPictures) {
    open();
    // Screens of this worker left open on the other tabs.
    for (int tab : {0, 1}) {
        auto* nav = qobject_cast<plat::NavigationController*>(tabs->viewControllers().value(tab));
        ASSERT_NE(nav, nullptr);
        nav->pushViewController(new plat::ViewController, false);
        nav->pushViewController(new plat::ViewController, false);
        ASSERT_EQ(nav->viewControllers().size(), 3);
    }
    // The pictures of the worker's own records, and an order's picture, in the picture cache.
    const QStringList own = {"avatar", "licence", "car-licence", "car", "card"};
    QStringList all = own;
    all << "order";
    QHash<QString, QUrl> urls;
    for (const QString& name : all) {
        server.answer("pics/" + name + ".png", ScriptedAnswer::text(pngBytes(Qt::red), "image/png"));
        urls.insert(name, QUrl(server.baseUrl() + "pics/" + name + ".png"));
    }
    QXUser& user = QXUser::sharedUser();
    user.uHeadImage = urls["avatar"].toString();
    user.CRAD_ID_URL = urls["card"].toString();
    user.uWorker = WORKER{};
    user.uWorker->udrivingLicenceUrl = urls["licence"].toString();
    CarMessage car;
    car.carLicenceUrl = urls["car-licence"].toString();
    car.carImgUrl = urls["car"].toString();
    user.uCar_List = {car};
    plat::RemoteImageCache& cache = plat::RemoteImageCache::instance();
    // The test finds a picture's file as the cache folder plus the hex SHA-1 of its fully encoded
    // URL.
    const auto onDisk = [&](const QString& name) {
        const QByteArray hash = QCryptographicHash::hash(urls[name].toString(QUrl::FullyEncoded).toUtf8(),
                                                         QCryptographicHash::Sha1)
                                    .toHex();
        return QFile::exists(cache.diskCacheFolder() + '/' + QString::fromLatin1(hash));
    };
    // Every picture must be in memory and on disk before the logout.
    for (const QString& name : all) {
        bool loaded = false;
        cache.load(urls[name], [&](const QPixmap&, bool ok) { loaded = ok; });
        ASSERT_TRUE(waitUntil([&] { return loaded; })) << qPrintable(name);
        ASSERT_FALSE(cache.cachedImage(urls[name]).isNull());
        ASSERT_TRUE(onDisk(name)) << qPrintable(name);
    }

    tapRow(settings->layoutTableView(), {1, 1}); // "更换帐号"
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/logState"));
    ASSERT_TRUE(loginPresented());
    // After the logout, every tab's stack is back to its single first screen.
    for (int tab = 0; tab < tabs->viewControllers().size(); ++tab) {
        SCOPED_TRACE(tab);
        auto* nav = qobject_cast<plat::NavigationController*>(tabs->viewControllers().value(tab));
        ASSERT_NE(nav, nullptr);
        EXPECT_EQ(nav->viewControllers().size(), 1) << "back at its first screen";
    }
    // The worker's own pictures are gone from memory and disk, while the order's picture stays.
    for (const QString& name : own) {
        SCOPED_TRACE(qPrintable(name));
        EXPECT_TRUE(cache.cachedImage(urls[name]).isNull());
        EXPECT_FALSE(onDisk(name));
    }
    EXPECT_FALSE(cache.cachedImage(urls["order"]).isNull()) << "pictures of orders stay";
    EXPECT_TRUE(onDisk("order"));
}

TEST_F(SettingsTest, TheMessageSwitchShowsWhatThePushServiceAnswers) {
    // Points the push service at the scripted server. It registers as client c1 with pushes off,
    // and its stream stays open without events.
    config::setOverride("push/service_url", server.baseUrl() + "push/");
    server.answerJson("push/register", {{"code", 0}, {"clientId", "c1"}, {"pushModeOff", true}});
    ScriptedAnswer stream = ScriptedAnswer::text(": open\n\n", "text/event-stream");
    stream.fault = ScriptedAnswer::Fault::Stall; // an open stream that stays silent
    server.answer("push/stream", stream);
    // The SDK starts with the push manager as its receiver. The client ID appears once
    // registration has been answered.
    plat::PushSdk::start("a", "k", "s", &PushManager::shareInstance());
    ASSERT_TRUE(waitUntil([] { return !plat::PushSdk::clientId().isEmpty(); }));
    open();
    MyTaskSettingTableViewCell* row = cell(0, 1);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->messageSwitch()->isOn()) << "the service has pushes off";

    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool shownOn;
        QString sentOff;
        bool toast;
    };
    // Cases run in order on one switch. Off to on sends off=0 and succeeds. Then on to off sends
    // off=1 and is refused, so the switch stays on and a toast appears. The last case sends off=1
    // again and succeeds, so the switch ends off.
    const std::vector<Case> cases = {
        {"turned on", ScriptedAnswer::json({{"code", 0}, {"off", false}}), true, "0", false},
        {"refused", ScriptedAnswer::json({{"code", 500}, {"msg", "busy"}}), true, "1", true},
        {"turned off", ScriptedAnswer::json({{"code", 0}, {"off", true}}), false, "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer("push/mode", c.answer);
        const int before = int(server.requests("push/mode").size());
        // Looked up again because the table may rebuild the cell after each change.
        row = cell(0, 1);
        frameprobes::tap(row->messageSwitch());
        // Right after the tap the switch is disabled while the request runs.
        EXPECT_FALSE(row->messageSwitch()->isEnabled()) << "one change at a time";
        ASSERT_TRUE(server.waitForRequests(before + 1, testsupport::machineTime(5000), "push/mode"));
        ASSERT_TRUE(waitUntil([&] { return !settings->isChangingPushMode(); }));
        // The sent form is read from the request's "X-Push-Form" header, which must contain
        // off=<sentOff>.
        EXPECT_NE(server.lastRequest("push/mode").header("X-Push-Form").indexOf("off=" + c.sentOff.toUtf8()),
                  -1);
        row = cell(0, 1);
        EXPECT_EQ(row->messageSwitch()->isOn(), c.shownOn);
        EXPECT_TRUE(row->messageSwitch()->isEnabled());
        if (c.toast) {
            EXPECT_TRUE(frameprobes::toastShown("消息设置失败，请稍后重试"));
        }
    }
}

// No push service was started, so the tap leaves the switch as it was and shows the failure toast.
TEST_F(SettingsTest, WithoutThePushServiceTheSwitchStaysAndSaysSo) {
    open();
    MyTaskSettingTableViewCell* row = cell(0, 1);
    const bool was = row->messageSwitch()->isOn();
    frameprobes::tap(row->messageSwitch());
    EXPECT_EQ(row->messageSwitch()->isOn(), was);
    EXPECT_TRUE(frameprobes::toastShown("消息设置失败，请稍后重试"));
}

TEST_F(SettingsTest, TheVersionCheckOffersANewerVersionOnlyAndNeverWaitsOnTheMainThread) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        QString message; // empty: no alert
    };
    // Builds a store lookup answer carrying the given version, the page link and the app name.
    auto store = [](const QJsonValue& version) {
        return ScriptedAnswer::json(
            {{"results", QJsonArray{QJsonObject{{"version", version},
                                                {"trackViewUrl", "https://store.example/app/1"},
                                                {"trackName", "Tessaly师傅"}}}}});
    };
    // App version "1.0". "2.1" offers the upgrade. "1.0" and "0.9" say there is no new version. An
    // empty result list or a server error shows nothing.
    const std::vector<Case> cases = {
        {"newer", store("2.1"), "发现新版本 ( 2.1 ),是否升级?"},
        {"same", store("1.0"), "暂无新版本"},
        {"older", store("0.9"), "暂无新版本"},
        {"no results", ScriptedAnswer::json({{"results", QJsonArray{}}}), ""},
        {"server error", ScriptedAnswer::json({}, 500), ""},
    };
    QXDevice::shareDevice().setAppVersion("1.0");
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer("store/lookup", c.answer);
        const int before = int(server.requests("store/lookup").size());
        settings->checkAppUpgrade();
        // The check returns before any alert appears, so the lookup finishes later on the event
        // loop.
        EXPECT_TRUE(plat::AlertView::openAlerts().isEmpty()) << "nothing happens inside the call";
        ASSERT_TRUE(server.waitForRequests(before + 1, testsupport::machineTime(5000), "store/lookup"));
        EXPECT_EQ(server.lastRequest("store/lookup").queryValue("id"), "5208316947");
        if (c.message.isEmpty()) {
            testsupport::spin(100);
            EXPECT_TRUE(plat::AlertView::openAlerts().isEmpty());
            continue;
        }
        ASSERT_TRUE(waitUntil([] { return !plat::AlertView::openAlerts().isEmpty(); }));
        plat::AlertView* alert = plat::AlertView::openAlerts().last();
        EXPECT_EQ(alert->title(), "检查更新: Tessaly师傅");
        EXPECT_EQ(alert->message(), c.message);
        // Only the newer-version alert has two buttons. "升级" opens the trackViewUrl through
        // UrlOpener.
        if (alert->numberOfButtons() == 2) {
            EXPECT_EQ(alert->buttonTitle(0), "取消");
            EXPECT_EQ(alert->buttonTitle(1), "升级");
            alert->pressButton(1);
            EXPECT_EQ(plat::UrlOpener::opened().value(0), QUrl("https://store.example/app/1"));
        } else {
            EXPECT_EQ(alert->buttonTitle(0), "好的");
            alert->pressButton(0);
        }
        // Waits for the alert to close so that openAlerts().last() in the next case is that case's
        // alert.
        ASSERT_TRUE(waitUntil([] { return plat::AlertView::openAlerts().isEmpty(); }));
    }
}

} // namespace
