// Tessaly tests — the "我的" tab filled from "center/index", its texts, refusals, header and pull.
#include "account/HomeMyCells.h"
#include "account/HomeMyViewController.h"
#include "account/UserInformationDetailViewController.h"
#include "account/UserRegister4ViewController.h"
#include "app/FrameProbes.h"
#include "orders/MyTaskContainerViewController.h"
#include "orders/MyTaskFilterViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Tags.h"
#include "platform/widgets/Gestures.h"
#include "support/ScriptedServer.h"

#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedAnswer;

// NAME "demo" differs from NICKNAME, proving the header shows NAME. REWARD "1280.505" tests
// rounding to two places. SKILL "9" and ID "other" differ from the seeded worker, proving the
// summary never changes uid or uSkill.
QJsonObject centerIndex() {
    return {{"code", 0},
            {"CODE", 0},
            {"MSG_COUNT", 3},
            {"EVALUATE", QJsonObject{{"EVALUATE_COUNT", "12"}, {"LEVEL", "4"}}},
            {"WORKER_INFO", QJsonObject{{"PHONE", "13800000000"},
                                        {"NAME", "demo"},
                                        {"NICKNAME", "王师傅"},
                                        {"HEADIMGURL", "http://127.0.0.1:1/avatar.jpg"},
                                        {"REWARD", "1280.505"},
                                        {"PROVINCE", "江苏省"},
                                        {"CITY", "南京市"},
                                        {"COUNTY", "玄武区"},
                                        {"TOTAL_INCOME", 8650},
                                        {"MARGIN", "500"},
                                        {"SKILL", "9"},
                                        {"ID", "other"}}}};
}

class HomeMyTest : public ::testing::Test {
protected:
    // Seeds a logged-in worker before any screen exists. uid gives the request's workerId and
    // skill "2" gives the service row "一体"; CITY_ID is checked later for being left alone.
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        QXUser& user = QXUser::sharedUser();
        user.uid = "1001";
        user.uSkill = "2";
        user.atype = 1;
        user.CITY_ID = "3201";
    }
    void TearDown() override { frameprobes::freshRun(); }

    // The view controller is created only here, so its first appearance, and with it the first
    // "center/index" request, happens once a test has scripted its answers.
    void show() {
        my = new HomeMyViewController;
        nav = new plat::NavigationController(my);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    plat::Label* headLabel(int area, int sub, int label) const {
        return qobject_cast<plat::Label*>(
            plat::viewWithTag(plat::viewWithTag(plat::viewWithTag(my->headView(), area), sub), label));
    }
    // Returns nullptr when the row is not built or holds another cell class.
    template <class Cell> Cell* cell(int section, int row = 0) const {
        return qobject_cast<Cell*>(
            my->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath{section, row}));
    }

    testsupport::ScriptedServer server;
    HomeMyViewController* my = nullptr;
    plat::NavigationController* nav = nullptr;
};

TEST_F(HomeMyTest, AppearanceLoadsTheSummaryIntoHeaderListAndCurrentWorker) {
    server.answerJson("center/index", centerIndex());
    show();
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/index"));
    EXPECT_EQ(server.lastRequest("center/index").queryValue("workerId"), "1001");
    // LEVEL turning "4" is the sign that the answer has been applied. The checks below depend on
    // it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QXUser::sharedUser().LEVEL == "4"; }));
    EXPECT_TRUE(nav->isNavigationBarHidden());

    const QXUser& user = QXUser::sharedUser();
    EXPECT_EQ(user.uNickName, "王师傅");
    EXPECT_EQ(user.uMSG_COUNT, "3");
    EXPECT_EQ(user.EVALUATE_COUNT, "12");
    EXPECT_EQ(user.TOTAL_INCOME, "8650");
    EXPECT_EQ(user.uMargin, "500");
    EXPECT_EQ(user.uid, "1001") << "the summary never changes who is logged in";
    EXPECT_EQ(user.uSkill, "2");
    EXPECT_EQ(user.CITY_ID, "3201");

    using V = HomeMyViewController;
    // Each header label is found through its three-level tag path; the unread count and level come
    // from MSG_COUNT and EVALUATE.LEVEL.
    EXPECT_EQ(headLabel(V::kUpperAreaTag, V::kNameBoxTag, V::kNameLabelTag)->text(), "demo");
    EXPECT_EQ(headLabel(V::kLowerStripTag, V::kMessageAreaTag, V::kUnreadLabelTag)->text(), "3");
    EXPECT_EQ(headLabel(V::kLowerStripTag, V::kLevelAreaTag, V::kLevelLabelTag)->text(), "4");
    auto* avatar = qobject_cast<plat::ImageView*>(plat::viewWithTag(my->headView(), V::kAvatarTag));
    EXPECT_EQ(avatar->imageURL(), QUrl("http://127.0.0.1:1/avatar.jpg"));

    auto* money = cell<HomeMyAccountTableViewCell>(1);
    ASSERT_NE(money, nullptr);
    // "1280.505" is shown as "1280.51元". Income 8650 and margin "500" get two decimals as well.
    EXPECT_EQ(money->yueLabel()->text(), "1280.51元");
    EXPECT_EQ(money->shouruLabel()->text(), "8650.00元");
    EXPECT_EQ(money->baozhengLabel()->text(), "500.00元");
    const QStringList names = {"服务类型", "意见反馈", "设置"};
    for (int row = 0; row < 3; ++row) {
        auto* item = cell<HomeMyItemTableViewCell>(2, row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->serviceName()->text(), names[row]);
        // Only the service-type row carries a value. "意见反馈" and "设置" show an empty value label.
        EXPECT_EQ(item->serviceValue()->text(), row == 0 ? "一体" : "");
    }
    EXPECT_EQ(cell<HomeMyTaskTableViewCell>(0)->buttons().size(), 4);
}

// Seeds values so that keeping them would be visible. The empty summary must clear them, not leave
// "9" and "77".
TEST_F(HomeMyTest, MissingValuesShowZerosAndOverwriteTheRecord) {
    QXUser::sharedUser().LEVEL = "9";
    QXUser::sharedUser().uReward = "77";
    server.answerJson("center/index", {{"code", 0}, {"CODE", 0}});
    show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return QXUser::sharedUser().LEVEL.isEmpty(); }));
    using V = HomeMyViewController;
    // A missing level shows "0", and a missing balance shows "0元" without the two decimals used
    // for real amounts.
    EXPECT_EQ(headLabel(V::kLowerStripTag, V::kLevelAreaTag, V::kLevelLabelTag)->text(), "0");
    EXPECT_TRUE(QXUser::sharedUser().uReward.isNull());
    EXPECT_EQ(cell<HomeMyAccountTableViewCell>(1)->yueLabel()->text(), "0元");
}

TEST_F(HomeMyTest, RefusedOrMissingAnswerShowsTheFailureAndKeepsWhatWasShown) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
    };
    const QList<Case> cases = {
        {"CODE not 0", ScriptedAnswer::json({{"code", 0}, {"CODE", 1}})},
        {"envelope error", ScriptedAnswer::json({{"code", 3}})},
        {"no answer", ScriptedAnswer::dropped()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts the frame and seeds the worker again. It first lets a good load fill
        // the screen, then reloads with the failing answer.
        frameprobes::restart();
        SetUp();
        server.answerJson("center/index", centerIndex());
        show();
        ASSERT_TRUE(testsupport::waitUntil([&] { return QXUser::sharedUser().LEVEL == "4"; }));
        server.answer("center/index", c.answer);
        my->getUserInformation();
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return frameprobes::messageShown("网络访问失败，请重试。"); }));
        // After any of the three failures, the record and the header keep the values from the
        // earlier good load.
        EXPECT_EQ(QXUser::sharedUser().LEVEL, "4");
        using V = HomeMyViewController;
        EXPECT_EQ(headLabel(V::kUpperAreaTag, V::kNameBoxTag, V::kNameLabelTag)->text(), "demo");
    }
}

TEST_F(HomeMyTest, SkillTextsAndShortcutStates) {
    struct SkillCase {
        QString skill, text;
    };
    // "abc" maps to "配送" like "0", while out-of-range numbers such as "5" and "-1" map to empty
    // text.
    for (const SkillCase& c :
         {SkillCase{"0", "配送"}, SkillCase{"1", "安装"}, SkillCase{"2", "一体"}, SkillCase{"4", "维修"},
          SkillCase{"5", ""}, SkillCase{"-1", ""}, SkillCase{"abc", "配送"}}) {
        SCOPED_TRACE(c.skill.toStdString());
        EXPECT_EQ(HomeMyViewController::skillText(c.skill), c.text);
    }
    // Shortcut tags map to order states 0, 1, 2 and 4. Any other tag, including 0, gives -1.
    const QList<QPair<int, int>> tags = {{100, 0}, {200, 1}, {300, 2}, {400, 4}, {500, -1}, {0, -1}};
    for (const auto& [tag, state] : tags) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(HomeMyViewController::orderStateForShortcutTag(tag), state);
    }
}

TEST_F(HomeMyTest, OrderShortcutsOpenTheListOfTheirStateAndTheRowOpensAllTabs) {
    // The fallback answers every load with success and no worker data, so the cell exists without
    // any scripted summary.
    server.setFallback(ScriptedAnswer::json({{"code", 0}, {"CODE", 0}}));
    show();
    HomeMyTaskTableViewCell* shortcuts = nullptr;
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return (shortcuts = cell<HomeMyTaskTableViewCell>(0)) != nullptr; }));
    struct Case {
        int tag;
        quint64 state;
    };
    // Each shortcut pushes the single-type order list for its state, titled like the button. The
    // test pops it before trying the next one.
    for (const Case& c : {Case{100, 0}, Case{200, 1}, Case{300, 2}, Case{400, 4}}) {
        SCOPED_TRACE(c.tag);
        auto* button = qobject_cast<plat::Button*>(plat::viewWithTag(shortcuts, c.tag));
        ASSERT_NE(button, nullptr);
        frameprobes::tap(button);
        auto* list = qobject_cast<MyTaskFilterViewController*>(nav->topViewController());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->oState(), c.state);
        EXPECT_EQ(list->taskType(), MyTaskFilterViewController::kTaskTypeAlone);
        EXPECT_EQ(list->title(), button->title());
        EXPECT_TRUE(list->hidesBottomBarWhenPushed());
        EXPECT_FALSE(nav->isNavigationBarHidden()) << "the tab hides the bar; the list shows it";
        nav->popViewController(false);
    }
    // The road to every state ("全部", "已取消"): a heading line across the cell, as tall as a fingertip,
    // that no shortcut covers.
    QWidget* allOrders = shortcuts->allOrdersRow();
    ASSERT_NE(allOrders, nullptr);
    // The row's rectangle is taken in the cell's coordinates so it can be compared with the
    // buttons' rectangles.
    const QRect target(allOrders->mapTo(shortcuts, QPoint(0, 0)), allOrders->size());
    EXPECT_GE(target.height(), 44);
    EXPECT_EQ(target.width(), shortcuts->width());
    for (plat::Button* b : shortcuts->buttons())
        EXPECT_FALSE(QRect(b->mapTo(shortcuts, QPoint(0, 0)), b->size()).intersects(target));
    EXPECT_TRUE(shortcuts->rect().contains(target));
    // A tap on that row opens the container with all order tabs, not the filtered list.
    frameprobes::tap(allOrders);
    EXPECT_NE(qobject_cast<MyTaskContainerViewController*>(nav->topViewController()), nullptr);
}

TEST_F(HomeMyTest, DefaultTeamMayEditNeitherServiceTypeNorProfile) {
    QXUser::sharedUser().uSkill = "5";
    // Skill "5" is the case refused here. The fallback refuses every load, so no summary touches
    // the record during the test.
    server.setFallback(ScriptedAnswer::json({{"code", 0}, {"CODE", 1}}));
    show();
    my->didSelectRowAtIndexPath(my->layoutTableView(), plat::IndexPath{2, 0});
    EXPECT_TRUE(frameprobes::toastShown("默认团队不能修改服务类型"));
    frameprobes::tap(plat::viewWithTag(my->headView(), HomeMyViewController::kUpperAreaTag));
    EXPECT_TRUE(frameprobes::toastShown("默认团队不能编辑个人信息"));

    // Everyone else: no refusal; the skill row opens the skill and area change, the header the personal
    // information.
    QXUser::sharedUser().uSkill = "2";
    my->didSelectRowAtIndexPath(my->layoutTableView(), plat::IndexPath{2, 0});
    auto* skill = qobject_cast<UserRegister4ViewController*>(nav->topViewController());
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->skillUsed(), UserRegister4ViewController::kChange);
    nav->popViewController(false);
    // After the pop only "我的" is left, so the header tap below can be checked by counting
    // controllers.
    EXPECT_EQ(nav->viewControllers().size(), 1);
    frameprobes::tap(plat::viewWithTag(my->headView(), HomeMyViewController::kUpperAreaTag));
    ASSERT_EQ(nav->viewControllers().size(), 2);
    EXPECT_NE(qobject_cast<UserInformationDetailViewController*>(nav->viewControllers().last()), nullptr);
    EXPECT_TRUE(nav->viewControllers().last()->hidesBottomBarWhenPushed());
}

TEST_F(HomeMyTest, EveryAppearanceReloadsAndTheUpdateNotificationOnlyMarks) {
    server.setFallback(ScriptedAnswer::json({{"code", 0}, {"CODE", 0}}));
    show();
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/index"));
    // The notification only sets isRefresh. The 50 ms spin shows it starts no request.
    plat::NotificationCenter::defaultCenter().post("KUSERINFORMATIONUPDATE");
    EXPECT_TRUE(my->isRefresh());
    testsupport::spin(50);
    EXPECT_EQ(server.requests("center/index").size(), 1);

    auto* other = new plat::ViewController;
    nav->pushViewController(other, false);
    // Pushing and popping another controller makes "我的" appear again, which makes the second
    // request.
    nav->popViewController(false);
    ASSERT_TRUE(server.waitForRequests(2, testsupport::machineTime(5000), "center/index"));
}

TEST_F(HomeMyTest, PullReloadsUntilAMemoryWarning) {
    server.setFallback(ScriptedAnswer::json({{"code", 0}, {"CODE", 0}}));
    show();
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/index"));
    plat::TableView* table = my->layoutTableView();
    ASSERT_TRUE(table->hasRefreshHeader());
    table->beginRefreshing();
    // beginRefreshing behaves like a pull: it sends a request and stays refreshing until it ends
    // on its own within the wait.
    ASSERT_TRUE(server.waitForRequests(2, testsupport::machineTime(5000), "center/index"));
    EXPECT_TRUE(table->isRefreshing());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !table->isRefreshing(); }, 3000))
        << "the pull ends after a second";

    // After a memory warning the table has no refresh header, so pulling no longer reloads.
    my->didReceiveMemoryWarning();
    EXPECT_FALSE(table->hasRefreshHeader());
}

TEST_F(HomeMyTest, PullingDownStretchesTheHeaderPictureFromItsTop) {
    server.setFallback(ScriptedAnswer::json({{"code", 0}, {"CODE", 0}}));
    show();
    const double H = my->imageHeight();
    // On a 375 wide screen the picture is 180 × 375 / 320 = 210.9375 tall.
    EXPECT_DOUBLE_EQ(H, 180.0 * 375 / 320);
    plat::TableView* table = my->layoutTableView();
    table->setContentOffset(QPointF(0, -40));
    my->scrollViewDidScroll(table);
    // At offset -40 the picture is 250.9375 tall and about 446.1 wide, keeping its aspect. It sits
    // at y -40 and is centred by x of about -35.6.
    const double h = H + 40, w = h * 375 / H;
    EXPECT_EQ(my->zoomImageView()->geometry(), QRectF(-(w - 375) / 2, -40, w, h).toRect());
}

TEST_F(HomeMyTest, APullStartedOnTheHeaderReloadsAndTheHeaderPictureFillsTheOpenedStrip) {
    QXUser::sharedUser().uSkill = "5"; // a tap on the header would say "默认团队不能编辑个人信息"
    server.answerJson("center/index", centerIndex());
    show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return QXUser::sharedUser().LEVEL == "4"; })) << "loaded";
    plat::TableView* table = my->layoutTableView();
    // Real mouse events need an exposed window; the drag below goes through the event system, not
    // through direct calls.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table->window()));
    const double H = my->imageHeight();

    // Held down on the header's picture past the refresh height.
    widgetstest::windowDrag(table, QPoint(200, 60), QPoint(200, 320), 9, false);
    const double y = table->contentOffset().y();
    ASSERT_LT(y, -plat::TableView::kRefreshHeaderHeight);
    EXPECT_EQ(table->refreshHeaderText(), "释放立即刷新");
    // Same stretch rule as the direct-scroll test, but with the offset the drag actually reached.
    const double h = H - y, w = h * 375 / H;
    EXPECT_EQ(my->zoomImageView()->geometry(), QRectF(-(w - 375) / 2, y, w, h).toRect());
    QWidget* strip = table->pullBackdropStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isVisible());
    // The backdrop strip covers exactly the opened band above the content, from y 0 to the rounded
    // offset.
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 375, qRound(-y)));
    const QImage shot = table->grab().toImage();
    const QImage picture = my->zoomImageView()->grab().toImage();
    EXPECT_NE(shot.pixelColor(10, 4), QColor(0xf2, 0xf2, 0xf2)) << "the picture, not the list's background";
    // The screen's pixel at x 187 must match the picture's own pixel. The picture's x offset is
    // subtracted because it is centred with a negative x.
    EXPECT_EQ(shot.pixelColor(187, 4), picture.pixelColor(187 - my->zoomImageView()->x(), 4));

    QTest::mouseRelease(table->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        table->mapTo(table->window(), QPoint(200, 320)));
    ASSERT_TRUE(server.waitForRequests(2, testsupport::machineTime(5000), "center/index"))
        << "the pull reloads";
    // After release the table reloads and springs back to offset 0, which hides the strip.
    EXPECT_TRUE(testsupport::waitUntil([&] { return table->contentOffset().y() == 0; },
                                       testsupport::machineTime(5000)));
    EXPECT_FALSE(strip->isVisible());
    // The press started on the header, yet with skill "5" no refusal toast appears, so the drag
    // was not taken as a tap.
    EXPECT_FALSE(frameprobes::toastShown("默认团队不能编辑个人信息")) << "the pull is no tap on the header";
}

} // namespace
