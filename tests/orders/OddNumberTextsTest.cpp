// Tessaly tests — an order whose number field holds an odd text ("3楼" for the floor) is read by the number
// it begins with and no longer fails the page it is on; a value of a kind no number is read from still does.
#include "orders/HomeTaskViewController.h"
#include "orders/HomeViewController.h"

#include "app/FrameProbes.h"
#include "core/model/QXUser.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedServer;
using testsupport::waitUntil;

// Tests that a FLOOR field holding text is read by its leading digits, while a floor that is a
// JSON object or list makes the whole answer fail. Each case in kFloors runs twice, once through
// the order hall's home/toOrders list and once through the home page's home/index order. The
// fixture resets the app run, makes the scripted server the API base and sets the shared user;
// because every case runs inside one test, each loop pass calls TearDown and SetUp by hand, so
// answers and screens from the previous case cannot leak. orderJson gives every order state "6" as
// text and a creation time of now.
QJsonObject orderJson(int id, const QJsonValue& floor) {
    return {{"ID", QString::number(id)},
            {"TITLE", QString("订单%1").arg(id)},
            {"STATE", "6"},
            {"ORDER_TYPE", 0},
            {"WAGES", "120.5"},
            {"COUNTY_NAME", "东城区"},
            {"CREATE_TIME", QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")},
            {"VALIDITY_PERIOD", "48"},
            {"FLOOR", floor}};
}

// loads tells whether the page or home answer is accepted at all; when it is false, read is
// unused.
struct FloorCase {
    const char* name;
    QJsonValue floor;
    bool loads;
    qint64 read; // the floor the order then has
};

// Leading digits are read up to the first character that is not a digit: "3楼" gives 3, "1,200"
// stops at the comma and gives 1, and "三楼" has no leading digit and gives 0.
const std::vector<FloorCase> kFloors = {
    {"a floor with its unit", "3楼", true, 3},
    {"a floor with a thousands comma", "1,200", true, 1},
    {"a floor in words", "三楼", true, 0},
    {"a plain floor", 4, true, 4},
    {"a floor that is an object", QJsonObject{{"value", 3}}, false, 0},
    {"a floor that is a list", QJsonArray{3}, false, 0},
};

class OddNumberTexts : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        QXUser::sharedUser().uid = "7";
        QXUser::sharedUser().CITY_ID = "110100";
    }
    // Clearing the script keeps one case's answers from answering the next case's requests.
    void TearDown() override {
        frameprobes::freshRun();
        server.clearScript();
    }

    ScriptedServer server;
};

TEST_F(OddNumberTexts, TheHallListsAnOrderWithAnOddFloorText) {
    for (const FloorCase& c : kFloors) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        server.answerJson("common/getCounties", {{"code", 0}, {"COUNTY_LIST", QJsonArray{}}});
        // The odd floor sits between two plain ones (2 and 0), so a failure would show in whether
        // the whole list of three is kept or dropped.
        server.answerJson("home/toOrders", {{"code", 0},
                                            {"RESULT", 0},
                                            {"ORDER_LIST", QJsonArray{orderJson(1, 2), orderJson(2, c.floor),
                                                                      orderJson(3, 0)}}});
        auto* hall = new HomeTaskViewController;
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(new plat::NavigationController(hall));
        window->makeKeyAndVisible();
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "home/toOrders"));
        if (c.loads) {
            ASSERT_TRUE(waitUntil([&] { return hall->taskList().size() == 3; }));
            EXPECT_EQ(hall->taskList().at(1).floor, c.read);
            EXPECT_EQ(hall->taskList().at(0).floor, 2);
            // STATE arrives as the text "6" and must still be read as the number 6.
            EXPECT_EQ(hall->taskList().at(1).state, 6u);
            // The 50 ms spin gives a failure toast time to appear before its absence is checked.
            testsupport::spin(50);
            EXPECT_FALSE(frameprobes::toastShown("加载失败，请重试"));
        } else {
            EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("加载失败，请重试"); }));
            // A failing floor drops the whole page, including the two orders with plain floors.
            EXPECT_TRUE(hall->taskList().isEmpty());
        }
    }
}

TEST_F(OddNumberTexts, TheHomePageOffersAnOrderWithAnOddFloorText) {
    for (const FloorCase& c : kFloors) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Stored credentials: the first appearance tries the silent re-login (unscripted, it fails
        // quietly) instead of presenting the login screen over the page.
        plat::UserDefaults::standard().setValue("username", QString("demo"));
        plat::UserDefaults::standard().setValue("userpwd", QString("cipher"));
        server.answerJson("home/index", {{"code", 0},
                                         {"ORDER_CNT", 12},
                                         {"WAGES_SUM", "88.5"},
                                         {"MESSAGE_LIST", QJsonArray{}},
                                         {"CAROUSEL_LIST", QJsonArray{}},
                                         {"ORDER", orderJson(2001, c.floor)}});
        // The home page sits in the first of two tabs, each inside its own navigation controller.
        auto* home = new HomeViewController;
        auto* tabs = new plat::TabBarController;
        tabs->setViewControllers(
            {new plat::NavigationController(home), new plat::NavigationController(new plat::ViewController)});
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "home/index"));
        if (c.loads) {
            ASSERT_TRUE(waitUntil([&] { return home->hMessage().has_value(); }));
            ASSERT_TRUE(home->hMessage()->order.has_value());
            EXPECT_EQ(home->hMessage()->order->idStr, "2001");
            EXPECT_EQ(home->hMessage()->order->floor, c.read);
            // ORDER_CNT arrives as the number 12 and is kept as the text "12".
            EXPECT_EQ(home->hMessage()->orderCount, "12");
            testsupport::spin(50);
            EXPECT_FALSE(frameprobes::toastShown("加载失败，请下拉刷新重试"));
        } else {
            // The home page reports failure with its own toast text, which asks for a pull-down
            // refresh, and keeps no home data at all.
            EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("加载失败，请下拉刷新重试"); }));
            EXPECT_FALSE(home->hMessage().has_value());
        }
    }
}

} // namespace
