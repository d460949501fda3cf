// Tessaly tests — the web pages' session ends with the worker: a cookie or web storage a page set before
// "更换帐号" (or "退出") reaches nothing of the next worker's pages.
#include "settings/MySettingViewController.h"

#include "account/HomeMyViewController.h"
#include "account/UserLoginViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "app/QXMessageBoxView.h"
#include "frame/TabBarViewController.h"
#include "platform/ui/Button.h"
#include "platform/widgets/WebView.h"
#include "settings/MyAboutKZViewController.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"
#include "support/WebPages.h"

#include <QTest>
#include <gtest/gtest.h>

using testsupport::machineTime;
using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

namespace {

// Builds the login answer the scripted server gives. Only the user id differs between the two
// workers, and the test knows a login went through when QXUser::sharedUser().uid matches it
// ("1001", then "2002").
QJsonObject loginAnswer(const QString& id) {
    return {{"code", 0},
            {"RESULT", 0},
            {"USER_MSG", QJsonObject{{"ID", id},
                                     {"NAME", "王师傅"},
                                     {"SKILL", "2"},
                                     {"PROVINCE", "江苏省"},
                                     {"CITY", "南京市"},
                                     {"COUNTY", "玄武区"},
                                     {"IS_APPROVE", 1}}}};
}

// The about page as the server sends it: it reports what it finds of an earlier visit (the cookie it sees
// and the web storage it reads) to "beacon", then leaves a cookie and web storage of its own.
const QByteArray kRememberingPage =
    "<p>about</p><script>"
    "var stored = localStorage.getItem('worker') || '';"
    "var cookie = document.cookie;"
    "localStorage.setItem('worker', 'first');"
    "document.cookie = 'worker=first; path=/; max-age=3600';"
    "new Image().src = '/app/beacon?stored=' + encodeURIComponent(stored) + '&cookie=' + "
    "encodeURIComponent(cookie);"
    "</script>";

// The fixture holds the scripted server and the chain of controllers the taps walk: tabs, the "我的"
// navigation controller and the settings screen. openSettings() looks these up again after each
// login instead of keeping the earlier pointers.
class WebSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        // Nothing of an earlier case's pages.
        plat::clearWebSession();
        // Every request of the app goes to the scripted server. Any path without its own answer
        // gets the fallback's success codes, so only getAbout, beacon and login/index answer
        // differently.
        server.useAsApiBase();
        server.setFallback(ScriptedAnswer::json({{"code", 0}, {"CODE", 0}, {"RESULT", 0}}));
        server.answer("common/getAbout", testsupport::html(kRememberingPage));
        // The test reads only the beacon request's query, never this empty answer.
        server.answer("beacon", ScriptedAnswer::text("", "image/gif"));
        // The first worker's name and password stand in the defaults, and the test types nothing
        // before it waits for uid "1001". login/index answers with that id.
        plat::UserDefaults& defaults = plat::UserDefaults::standard();
        defaults.setValue("kFirstUse", true);
        defaults.setValue(kUserNameDefaultsKey, "first");
        defaults.setValue(kUserPwdDefaultsKey, "cipher");
        server.answerJson("login/index", loginAnswer("1001"));
    }
    // Clears the config overrides and resets the run, so the next pass or case starts from
    // nothing.
    void TearDown() override {
        config::clearOverrides();
        frameprobes::freshRun();
    }

    // "我的" -> "设置", by taps; the tab's own load takes taps while it runs, so tap until through.
    void openSettings() {
        tabs->tapTab(2);
        ASSERT_EQ(tabs->selectedIndex(), 2);
        myNav = qobject_cast<plat::NavigationController*>(tabs->selectedViewController());
        ASSERT_NE(myNav, nullptr);
        auto* my = qobject_cast<HomeMyViewController*>(myNav->topViewController());
        ASSERT_NE(my, nullptr);
        settings = nullptr;
        // On each poll this taps row {2,2} of "我的" until settings is on top. The assignment inside
        // the condition leaves `settings` set when waitUntil succeeds. Taps that land while the
        // tab is still loading are simply repeated.
        ASSERT_TRUE(waitUntil([&] {
            if ((settings = qobject_cast<MySettingViewController*>(myNav->topViewController())))
                return true;
            tapRow(my->layoutTableView(), {2, 2});
            return false;
        }));
        // Waits for six visible cells so that the rows tapRow uses later ({1,1}, {2,0}, {2,1})
        // have their rects laid out.
        ASSERT_TRUE(waitUntil([&] { return settings->layoutTableView()->visibleCells().size() == 6; }));
    }
    // "关于", until its page has reported to the beacon; then back to "设置".
    testsupport::RecordedRequest visitAbout() {
        // Clears the recorded requests so that the count of one beacon belongs to this visit.
        // Without it, the second visit would be satisfied by the first visit's beacon before its
        // page ran.
        server.clearRequests();
        tapRow(settings->layoutTableView(), {2, 0});
        const bool reported = server.waitForRequests(1, machineTime(5000), "beacon");
        EXPECT_TRUE(reported) << "the about page ran";
        // Checked while the about page is still on top, before it is popped.
        EXPECT_TRUE(qobject_cast<MyAboutKZViewController*>(myNav->topViewController()));
        const testsupport::RecordedRequest beacon = server.lastRequest("beacon");
        // Pops without animation, then spin(0) runs pending events so settings is on top again for
        // the next tap.
        myNav->popViewController(false);
        testsupport::spin(0);
        // The query of the returned request holds the "stored" and "cookie" values the page read
        // on arrival.
        return beacon;
    }
    void tapRow(plat::TableView* table, const plat::IndexPath& path) {
        // Scrolls the row to the top and lets the layout settle. The click point is in content
        // coordinates minus the offset, which gives widget coordinates: a row centred at y=600
        // with offset 500 is clicked at y=100.
        table->scrollToRowAtIndexPath(path, plat::TableView::ScrollPosition::Top);
        testsupport::spin(0);
        const QRect rect = table->rectForRowAtIndexPath(path);
        QTest::mouseClick(table, Qt::LeftButton, {}, rect.center() - table->contentOffset().toPoint());
    }
    UserLoginViewController* presentedLogin() const {
        for (plat::ViewController* p : frameprobes::presentedChain(tabs))
            if (auto* login = frameprobes::presentedRoot<UserLoginViewController>(p))
                return login;
        return nullptr;
    }

    testsupport::ScriptedServer server;
    FirstLaunchViewController* first = nullptr;
    plat::TabBarController* tabs = nullptr;
    plat::NavigationController* myNav = nullptr;
    MySettingViewController* settings = nullptr;
};

TEST_F(WebSessionTest, ACookieAndWebStorageSetBeforeLogoutReachNothingOfTheNextWorkersPages) {
    // Two passes: "更换帐号" (row {1,1}), then "退出" (row {2,1}) with its confirmation box. Each pass
    // calls SetUp and TearDown itself, so the second pass starts with a cleared web session and
    // cleared config.
    for (const bool confirmedExit : {false, true}) {
        SCOPED_TRACE(confirmedExit ? "退出, confirmed" : "更换帐号");
        SetUp();
        first = new FirstLaunchViewController(&TabBarViewController::make);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(first);
        window->makeKeyAndVisible();
        ASSERT_TRUE(waitUntil([&] { return first->didPresent(); }));
        ASSERT_TRUE(waitUntil([] { return QXUser::sharedUser().uid == "1001"; }));
        tabs = first->tabbarVc();
        openSettings();

        // The first worker's visits: the second one finds what the first left (the session works).
        const auto firstVisit = visitAbout();
        // On the first visit the page finds no cookie. It then sets both the cookie and the
        // storage, so the second visit must see them. This proves the session persists for one
        // worker, which means an empty result after logout shows the data was cleared, not that it
        // was never kept.
        EXPECT_EQ(firstVisit.queryValue("cookie").toStdString(), "");
        const auto again = visitAbout();
        EXPECT_EQ(again.queryValue("stored").toStdString(), "first");
        EXPECT_EQ(again.queryValue("cookie").toStdString(), "worker=first");
        // The cookie also travels in the HTTP header of the page request, not only through
        // document.cookie.
        EXPECT_TRUE(server.lastRequest("common/getAbout").header("cookie").contains("worker=first"));

        server.clearRequests();
        if (confirmedExit) {
            tapRow(settings->layoutTableView(), {2, 1});
            QXMessageBoxView* box = nullptr;
            // The confirmation box is looked up as a child of settings and confirmed with its OK
            // button.
            ASSERT_TRUE(
                waitUntil([&] { return (box = settings->findChild<QXMessageBoxView*>()) != nullptr; }));
            frameprobes::tap(box->okButton());
        } else {
            tapRow(settings->layoutTableView(), {1, 1});
        }
        UserLoginViewController* login = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (login = presentedLogin()) != nullptr; }));

        // The next worker logs in on the same run and opens the same page.
        server.answerJson("login/index", loginAnswer("2002"));
        login->uidField()->setText("second");
        login->pwdField()->setText("second-password");
        // Taps loginButton on each poll until the uid changes, which covers a button that does not
        // take taps yet. The 5000 ms limit is scaled by machineTime.
        ASSERT_TRUE(waitUntil(
            [&] {
                if (QXUser::sharedUser().uid == "2002")
                    return true;
                frameprobes::tap(frameprobes::find<plat::Button>(login->view(), "loginButton"));
                return false;
            },
            machineTime(5000)));
        // Settings can only be reached once the login screen is no longer presented over the tabs.
        ASSERT_TRUE(waitUntil([&] { return presentedLogin() == nullptr; }));
        openSettings();
        const auto afterLogout = visitAbout();
        EXPECT_EQ(afterLogout.queryValue("cookie").toStdString(), "")
            << "the page finds no cookie of the first worker";
        EXPECT_EQ(afterLogout.queryValue("stored").toStdString(), "") << "nor its web storage";
        // The header the page request carried is printed on failure, so a leaked cookie shows up
        // in the message.
        const QByteArray sent = server.lastRequest("common/getAbout").header("cookie");
        EXPECT_FALSE(sent.contains("worker=first")) << sent.constData();
        TearDown();
    }
}

} // namespace
