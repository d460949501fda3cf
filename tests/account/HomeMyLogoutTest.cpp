// Tessaly tests — "我的" after a logout: nothing of the worker who left stays on it, neither while the login
// is up nor after the next worker's load fails (it then shows the next worker as their login named them),
// and none of their pictures stays in the picture cache; a late answer for the worker who left lands nowhere.
#include "account/HomeMyCells.h"
#include "account/HomeMyViewController.h"
#include "account/UserLoginViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "app/QXMessageBoxView.h"
#include "core/model/QXUser.h"
#include "frame/TabBarViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Tags.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/RemoteImageCache.h"
#include "settings/MySettingViewController.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

QByteArray png(const QColor& color) {
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QJsonObject loginAnswer(const QString& id, const QString& name, const QString& skill) {
    return {{"code", 0},
            {"RESULT", 0},
            {"USER_MSG", QJsonObject{{"ID", id},
                                     {"NAME", name},
                                     {"SKILL", skill},
                                     {"REWARD", "66.6"},
                                     {"PROVINCE", "江苏省"},
                                     {"CITY", "南京市"},
                                     {"COUNTY", "玄武区"},
                                     {"IS_APPROVE", 1}}}};
}

// Worker A's summary: every value distinct enough to be found again anywhere on the screen.
QJsonObject summaryOfA(const QString& avatarUrl) {
    return {{"code", 0},
            {"CODE", 0},
            {"MSG_COUNT", 37},
            {"EVALUATE", QJsonObject{{"EVALUATE_COUNT", "12"}, {"LEVEL", "4"}}},
            {"WORKER_INFO", QJsonObject{{"NAME", "甲师傅"},
                                        {"HEADIMGURL", avatarUrl},
                                        {"REWARD", "1280.5"},
                                        {"TOTAL_INCOME", 8650},
                                        {"MARGIN", "512"}}}};
}

const QStringList kTracesOfA = {"甲师傅", "37", "4", "1280.50元", "8650.00元", "512.00元", "一体"};

class HomeMyLogoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        server.setFallback(ScriptedAnswer::json({{"code", 0}, {"CODE", 0}, {"RESULT", 0}}));
        server.answer("pics/a.png", ScriptedAnswer::text(png(Qt::red), "image/png"));
        avatarOfA = server.baseUrl() + "pics/a.png";
        plat::UserDefaults& defaults = plat::UserDefaults::standard();
        defaults.setValue("kFirstUse", true);
        defaults.setValue(kUserNameDefaultsKey, "a");
        defaults.setValue(kUserPwdDefaultsKey, "cipher");
        // The silent login at start makes A (1001) the current worker.
        server.answerJson("login/index", loginAnswer("1001", "甲师傅", "2"));
        server.answerJson("center/index", summaryOfA(avatarOfA));
    }
    void TearDown() override { frameprobes::freshRun(); }

    // Starts the frame, opens "我的" with A's summary on it and goes on to "设置", all by taps.
    void openSettingsAsA() {
        // Builds the first-launch screen with the tab-bar factory and makes it the window's root,
        // so the same start path as a real launch runs, including the silent login.
        first = new FirstLaunchViewController(&TabBarViewController::make);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(first);
        window->makeKeyAndVisible();
        // Both waits are needed: the frame is up once it has presented, but A is only current once
        // the silent login's answer has set uid to "1001".
        ASSERT_TRUE(waitUntil([&] { return first->didPresent(); }));
        ASSERT_TRUE(waitUntil([] { return QXUser::sharedUser().uid == "1001"; }));
        tabs = first->tabbarVc();
        // Tab index 2 holds "我的", inside its own navigation controller, which is why the top view
        // controller is taken from that controller.
        tabs->tapTab(2);
        myNav = qobject_cast<plat::NavigationController*>(tabs->selectedViewController());
        ASSERT_NE(myNav, nullptr);
        my = qobject_cast<HomeMyViewController*>(myNav->topViewController());
        ASSERT_NE(my, nullptr);
        ASSERT_TRUE(waitUntil([&] { return nameLabel()->text() == "甲师傅"; }));
        // The name can show before the picture has loaded. Waiting for the load to end and then
        // comparing cache keys with the placeholder proves that A's real avatar is on screen.
        ASSERT_TRUE(waitUntil([&] { return !avatar()->isLoading(); }));
        ASSERT_NE(avatar()->image().cacheKey(), placeholder().cacheKey()) << "A's avatar is up";
        for (const QString& trace : kTracesOfA)
            ASSERT_TRUE(shownTexts().contains(trace)) << qPrintable(trace);
        // The load's progress overlay takes taps while it runs: tap until through.
        ASSERT_TRUE(waitUntil([&] {
            if ((settings = qobject_cast<MySettingViewController*>(myNav->topViewController())))
                return true;
            // Row {2, 2} is "设置", the third row of the item section. The same section lists
            // "服务类型", "意见反馈" and "设置".
            tapRow(my->layoutTableView(), {2, 2});
            return false;
        }));
        // Six visible cells means the settings list is laid out, so rows {1, 1} and {2, 1} can be
        // hit by tapRow.
        ASSERT_TRUE(waitUntil([&] { return settings->layoutTableView()->visibleCells().size() == 6; }));
    }
    // Scrolls the row to the top and spins once so the scroll is applied. It then clicks the row's
    // centre, moved from content coordinates into the viewport by subtracting the content offset.
    // For example, a row centred at y 300 under an offset of 250 is clicked at y 50.
    void tapRow(plat::TableView* table, const plat::IndexPath& path) {
        table->scrollToRowAtIndexPath(path, plat::TableView::ScrollPosition::Top);
        testsupport::spin(0);
        const QRect rect = table->rectForRowAtIndexPath(path);
        QTest::mouseClick(table, Qt::LeftButton, {}, rect.center() - table->contentOffset().toPoint());
    }
    // The two ways out of the settings: "更换帐号" logs out at once, while "退出" first opens a
    // QXMessageBoxView whose OK button has to be tapped.
    void logOutBy(bool confirmBox) {
        if (!confirmBox)
            return tapRow(settings->layoutTableView(), {1, 1}); // "更换帐号"
        tapRow(settings->layoutTableView(), {2, 1});            // "退出"
        QXMessageBoxView* box = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (box = settings->findChild<QXMessageBoxView*>()) != nullptr; }));
        frameprobes::tap(box->okButton());
    }
    UserLoginViewController* presentedLogin() const {
        // Walks every controller presented above the tabs and returns the first whose root is the
        // login form, or nullptr when none is up. The test uses it to wait both for the login to
        // appear and for it to go.
        for (plat::ViewController* p : frameprobes::presentedChain(tabs))
            if (auto* login = frameprobes::presentedRoot<UserLoginViewController>(p))
                return login;
        return nullptr;
    }

    // Header labels sit three tags deep: an area of the head view, a box inside it, then the
    // label. qobject_cast yields nullptr when the last view is not a label.
    plat::Label* headLabel(int area, int sub, int label) const {
        return qobject_cast<plat::Label*>(
            plat::viewWithTag(plat::viewWithTag(plat::viewWithTag(my->headView(), area), sub), label));
    }
    plat::Label* nameLabel() const {
        using V = HomeMyViewController;
        return headLabel(V::kUpperAreaTag, V::kNameBoxTag, V::kNameLabelTag);
    }
    plat::ImageView* avatar() const {
        return qobject_cast<plat::ImageView*>(
            plat::viewWithTag(my->headView(), HomeMyViewController::kAvatarTag));
    }
    // The avatar counts as empty only when it shows exactly this pixmap, checked through cacheKey.
    static QPixmap placeholder() { return plat::imageNamed("head"); }
    // Every text the screen's labels show: header and list.
    QStringList shownTexts() const {
        QStringList texts;
        for (plat::Label* label : my->view()->findChildren<plat::Label*>())
            if (!label->text().isEmpty())
                texts << label->text();
        return texts;
    }
    // "我的" shows no one: no avatar, name, count, level, money or service type.
    void expectNoOneShown() const {
        using V = HomeMyViewController;
        EXPECT_TRUE(my->shownWorker().isEmpty());
        EXPECT_TRUE(nameLabel()->text().isEmpty());
        EXPECT_TRUE(headLabel(V::kLowerStripTag, V::kMessageAreaTag, V::kUnreadLabelTag)->text().isEmpty());
        EXPECT_TRUE(headLabel(V::kLowerStripTag, V::kLevelAreaTag, V::kLevelLabelTag)->text().isEmpty());
        // No URL, no load running and the placeholder image: together these rule out a pending
        // download of A's avatar landing later.
        EXPECT_TRUE(avatar()->imageURL().isEmpty());
        EXPECT_FALSE(avatar()->isLoading());
        EXPECT_EQ(avatar()->image().cacheKey(), placeholder().cacheKey());
        // Section 1 row 0 is the money cell (balance, income, deposit); section 2 row 0 is the
        // service-type row.
        auto* money = qobject_cast<HomeMyAccountTableViewCell*>(
            my->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath{1, 0}));
        ASSERT_NE(money, nullptr);
        for (plat::Label* amount : {money->yueLabel(), money->shouruLabel(), money->baozhengLabel()})
            EXPECT_TRUE(amount->text().isEmpty()) << qPrintable(amount->text());
        auto* skill = qobject_cast<HomeMyItemTableViewCell*>(
            my->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath{2, 0}));
        ASSERT_NE(skill, nullptr);
        EXPECT_TRUE(skill->serviceValue()->text().isEmpty());
        // Beyond the named labels, every label on the screen is searched for A's values, since
        // QStringList::contains matches whole texts only.
        const QStringList texts = shownTexts();
        for (const QString& trace : kTracesOfA)
            EXPECT_FALSE(texts.contains(trace)) << qPrintable(trace);
    }

    testsupport::ScriptedServer server;
    // Absolute URL of A's avatar on the scripted server. It is also the key for the avatar's
    // memory and disk cache entries.
    QString avatarOfA;
    FirstLaunchViewController* first = nullptr;
    plat::TabBarController* tabs = nullptr;
    plat::NavigationController* myNav = nullptr;
    HomeMyViewController* my = nullptr;
    MySettingViewController* settings = nullptr;
};

TEST_F(HomeMyLogoutTest, AfterALogoutNothingOfTheWorkerStaysThroughTheNextWorkersFailedLoad) {
    // Each case pairs one logout path with one way B's summary can fail. "更换帐号" meets a refusal
    // (CODE 1) and "退出" meets an answer that never comes.
    struct Case {
        const char* name;
        bool confirmBox;
        ScriptedAnswer failure;
    };
    const QList<Case> cases = {
        {"更换帐号, refused", false, ScriptedAnswer::json({{"code", 0}, {"CODE", 1}})},
        {"退出, no answer", true, ScriptedAnswer::dropped()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case re-runs SetUp by hand and ends with TearDown, so the second case starts from a
        // fresh run, with A's login and summary scripted again.
        SetUp();
        // A's vehicle photo, cached by an earlier run of the client.
        plat::RemoteImageCache& pictures = plat::RemoteImageCache::instance();
        // The URL points at port 1, which is never served, so this file can only come from the
        // disk. It stands for a picture of A kept from an earlier run and checks that logout
        // clears the whole worker scope, not only what this run loaded.
        const QString earlierRun =
            pictures.diskPath(QUrl("http://127.0.0.1:1/car-of-a.png"), plat::RemoteImageCache::Scope::Worker);
        QDir().mkpath(QFileInfo(earlierRun).absolutePath());
        {
            QFile file(earlierRun);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(png(Qt::green));
        }
        openSettingsAsA();
        const QString avatarFile = pictures.diskPath(QUrl(avatarOfA), plat::RemoteImageCache::Scope::Worker);
        ASSERT_TRUE(QFile::exists(avatarFile)) << "the avatar is kept as A's own";
        logOutBy(c.confirmBox);
        // Waiting for "login/logState" ensures the logout has actually run before the screen and
        // cache are checked. The fallback answers that request with success.
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/logState"));
        UserLoginViewController* login = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (login = presentedLogin()) != nullptr; }));
        {
            SCOPED_TRACE("under the login");
            expectNoOneShown();
            EXPECT_FALSE(QFile::exists(avatarFile));
            EXPECT_FALSE(QFile::exists(earlierRun));
            EXPECT_TRUE(pictures.cachedImage(QUrl(avatarOfA)).isNull());
        }

        // Worker B logs in; B's summary does not come.
        server.answerJson("login/index", loginAnswer("2002", "乙师傅", "3"));
        server.answer("center/index", c.failure);
        server.clearRequests();
        login->uidField()->setText("b");
        login->pwdField()->setText("b-password");
        frameprobes::tap(frameprobes::find<plat::Button>(login->view(), "loginButton"));
        ASSERT_TRUE(waitUntil([&] { return QXUser::sharedUser().uid == "2002"; }));
        ASSERT_TRUE(waitUntil([&] { return presentedLogin() == nullptr; }));
        // Reselecting tab 2 makes "我的" appear again, which starts a summary load. That load must
        // ask for B (2002), not A.
        tabs->tapTab(2);
        ASSERT_EQ(tabs->selectedIndex(), 2);
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/index"));
        EXPECT_EQ(server.lastRequest("center/index").queryValue("workerId"), "2002");
        // Both failure kinds end in the same message. The wait is long because the dropped answer
        // only fails after a timeout.
        ASSERT_TRUE(waitUntil([&] { return frameprobes::messageShown("网络访问失败，请重试。"); },
                              testsupport::machineTime(8000)));
        {
            SCOPED_TRACE("after B's failed load");
            // B as the login named B; nothing of A.
            EXPECT_EQ(my->shownWorker(), "2002");
            EXPECT_EQ(nameLabel()->text(), "乙师傅");
            auto* money = qobject_cast<HomeMyAccountTableViewCell*>(
                my->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath{1, 0}));
            ASSERT_NE(money, nullptr);
            EXPECT_EQ(money->yueLabel()->text(), "66.60元");
            auto* skill = qobject_cast<HomeMyItemTableViewCell*>(
                my->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath{2, 0}));
            ASSERT_NE(skill, nullptr);
            EXPECT_EQ(skill->serviceValue()->text(), "保养");
            EXPECT_TRUE(avatar()->imageURL().isEmpty());
            const QStringList texts = shownTexts();
            for (const QString& trace : kTracesOfA)
                EXPECT_FALSE(texts.contains(trace)) << qPrintable(trace);
        }

        // B's summary comes on the next appearance: it shows (its name differs from the login's, so that
        // its arrival can be seen).
        QJsonObject summaryOfB = summaryOfA("");
        summaryOfB["WORKER_INFO"] = QJsonObject{{"NAME", "乙师傅丙"}, {"REWARD", "3"}};
        server.answerJson("center/index", summaryOfB);
        // Leaving the tab and coming back is a new appearance, and each appearance reloads.
        tabs->tapTab(0);
        tabs->tapTab(2);
        ASSERT_TRUE(
            waitUntil([&] { return nameLabel()->text() == "乙师傅丙"; }, testsupport::machineTime(8000)));
        EXPECT_EQ(my->shownWorker(), "2002");
        auto* money = qobject_cast<HomeMyAccountTableViewCell*>(
            my->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath{1, 0}));
        ASSERT_NE(money, nullptr);
        EXPECT_EQ(money->yueLabel()->text(), "3.00元");
        TearDown();
    }
}

TEST_F(HomeMyLogoutTest, ASummaryThatArrivesAfterItsWorkerLeftLandsNowhere) {
    openSettingsAsA();
    // Back on "我的", a pull asks again for A; the answer is slow and A leaves before it comes.
    QJsonObject late = summaryOfA(avatarOfA);
    late["WORKER_INFO"] = QJsonObject{{"NAME", "甲师傅 (late)"}, {"REWARD", "999"}};
    ScriptedAnswer slow = ScriptedAnswer::json(late);
    slow.delayMs = 600;
    server.answer("center/index", slow);
    myNav->popViewController(false);
    ASSERT_EQ(myNav->topViewController(), my);
    // Popping the settings is itself an appearance of "我的". Clearing the requests first means the
    // wait below counts only the request from the explicit getUserInformation.
    server.clearRequests();
    my->getUserInformation();
    // Once the server has the request, the slow answer is on its way when the record is reset
    // below.
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/index"));
    // What the settings' logout does to the record, with the notification it posts.
    QXUser::resetSharedUser();
    plat::NotificationCenter::defaultCenter().post("KUSERINFORMATIONUPDATE");
    expectNoOneShown();
    // 1200 ms is twice the delay, so the late answer has arrived and been handled by the time the
    // screen is checked again.
    testsupport::spin(1200);
    expectNoOneShown();
    EXPECT_FALSE(shownTexts().contains("甲师傅 (late)"));
    // Beyond the screen, the shared record must not take in the late NAME or REWARD either.
    EXPECT_TRUE(QXUser::sharedUser().uName.isEmpty()) << "nothing of A goes into the record of no one";
    EXPECT_TRUE(QXUser::sharedUser().uReward.isEmpty());
}

} // namespace
