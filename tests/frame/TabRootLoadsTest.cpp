// Tessaly tests — a tab's first screen loading against a server that accepts and does not answer (as it
// comes into view, or, for the order hall, by a pull, a filter choice or the next page): the tab bar still
// leaves it, the load is abandoned (its overlay goes, its completion never runs, also when the
// answer comes late or the connection breaks).
#include "account/HomeMyViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "core/net/QXNetAPIClient.h"
#include "frame/TabBarViewController.h"
#include "orders/HomeTaskViewController.h"
#include "orders/HomeViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/widgets/DropDownMenu.h"
#include "platform/widgets/TableView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

namespace {

// The worker's own figures as the late answers give them: a completion that still ran would show them.
const QString kLateName = QStringLiteral("迟到的名字");
const QString kLateOrderCount = QStringLiteral("77");

QJsonObject homeAnswer(const QString& orderCount) {
    return {{"code", 0}, {"ORDER_CNT", orderCount}, {"WAGES_SUM", "12.5"}};
}

// A full page of the hall's open orders, numbered from `first`.
constexpr int kHallPage = 20;
constexpr int kLateOrderId = 9001; // in the late page only
QJsonObject hallPage(int first) {
    QJsonArray list;
    for (int i = 0; i < kHallPage; ++i)
        list.append(QJsonObject{{"ID", first + i},
                                {"TITLE", QStringLiteral("订单%1").arg(first + i)},
                                {"STATE", 6},
                                {"ORDER_TYPE", 0},
                                {"WAGES", "120.5"},
                                {"COUNTY_NAME", "东城区"},
                                {"CREATE_TIME", "2026-01-01 08:00:00"},
                                {"VALIDITY_PERIOD", "48"}});
    return {{"code", 0}, {"RESULT", 0}, {"ORDER_LIST", list}};
}

QJsonObject summaryAnswer(const QString& name) {
    return {{"code", 0},
            {"CODE", 0},
            {"WORKER_INFO", QJsonObject{{"NAME", name}, {"PHONE", "13800000000"}}},
            {"MSG_COUNT", 0}};
}

// A tap as a finger makes it: through the window, where a progress overlay may take it.
void fingerTap(QWidget* widget) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
    testsupport::spin(0);
}

// Whether a spinner overlay is up that belongs to `screen`'s load.
bool loadOverlayUp(plat::ViewController* screen) {
    for (plat::ProgressOverlay* overlay : plat::ProgressOverlay::overlaysOn(nullptr))
        if (overlay->mode() == plat::ProgressOverlay::Indeterminate && overlay->isUp() &&
            overlay->leavableScreen() == screen)
            return true;
    return false;
}

bool anySpinnerUp() {
    for (plat::ProgressOverlay* overlay : plat::ProgressOverlay::overlaysOn(nullptr))
        if (overlay->mode() == plat::ProgressOverlay::Indeterminate && overlay->isUp())
            return true;
    return false;
}

class TabRootLoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        server.setFallback(ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}, {"CODE", 0}}));
        server.answerJson("home/index", homeAnswer("5"));
        server.answerJson("center/index", summaryAnswer("王师傅"));
        plat::UserDefaults& defaults = plat::UserDefaults::standard();
        defaults.setValue("kFirstUse", true);
        defaults.setValue(kUserNameDefaultsKey, "demo");
        defaults.setValue(kUserPwdDefaultsKey, "cipher");
        // The silent login at start makes worker 1001 the current worker.
        server.answerJson(
            "login/index",
            {{"code", 0}, {"RESULT", 0}, {"USER_MSG", QJsonObject{{"ID", "1001"}, {"NAME", "王师傅"}}}});
        first = new FirstLaunchViewController(&TabBarViewController::make);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(first);
        window->makeKeyAndVisible();
        ASSERT_TRUE(waitUntil([&] { return first->didPresent(); }));
        tabs = first->tabbarVc();
        ASSERT_TRUE(
            waitUntil([] { return QXUser::sharedUser().uid == "1001"; }, testsupport::machineTime(5000)));
        home = qobject_cast<HomeViewController*>(navAt(0)->topViewController());
        my = qobject_cast<HomeMyViewController*>(navAt(2)->topViewController());
        ASSERT_NE(home, nullptr);
        ASSERT_NE(my, nullptr);
        ASSERT_TRUE(waitUntil([&] { return home->homeItems().value(0).title == "5" && !anySpinnerUp(); },
                              testsupport::machineTime(5000)));
        // Every reply of the client, as it ends: an answer, a break or a time-out.
        QObject::connect(QXNetAPIClient::sharedJsonClient().networkAccessManager(),
                         &QNetworkAccessManager::finished, &watch,
                         [this](QNetworkReply* reply) { ended << reply->url().path(); });
    }
    void TearDown() override { frameprobes::freshRun(); }

    plat::NavigationController* navAt(int tab) const {
        return qobject_cast<plat::NavigationController*>(tabs->viewControllers().value(tab));
    }
    QWidget* tabButton(int tab) const {
        return tabs->tabBar()->findChild<QWidget*>(QStringLiteral("tab%1").arg(tab));
    }
    int endedOn(const QString& route) const {
        int n = 0;
        for (const QString& path : ended)
            if (path.endsWith("/" + route))
                ++n;
        return n;
    }

    testsupport::ScriptedServer server;
    FirstLaunchViewController* first = nullptr;
    plat::TabBarController* tabs = nullptr;
    QPointer<HomeViewController> home;
    QPointer<HomeMyViewController> my;
    QObject watch;
    QStringList ended;
};

TEST_F(TabRootLoadsTest, AnotherTabLeavesATabRootsLoadWhoseLateOutcomeIsNeverTaken) {
    HomeTaskViewController* hall = qobject_cast<HomeTaskViewController*>(navAt(1)->topViewController());
    ASSERT_NE(hall, nullptr);
    // Shows `tab` with its load answered and nothing up.
    const auto settleOn = [&](int tab) {
        if (tabs->selectedIndex() != tab)
            fingerTap(tabButton(tab));
        ASSERT_EQ(tabs->selectedIndex(), tab);
        ASSERT_TRUE(waitUntil([&] { return !anySpinnerUp(); }, testsupport::machineTime(5000)));
    };
    // The hall in view with a full first page (so there is a next one) and its filter menu.
    const auto settleOnTheHall = [&] {
        server.answer("home/toOrders", ScriptedAnswer::json(hallPage(1)));
        settleOn(1);
        ASSERT_TRUE(waitUntil([&] { return hall->taskList().size() == kHallPage && hall->menu(); },
                              testsupport::machineTime(5000)));
        ASSERT_TRUE(hall->canLoadMore());
    };
    const auto hallTookLateAnswer = [&] {
        for (const Order& order : hall->taskList())
            if (order.idStr == QString::number(kLateOrderId))
                return true;
        return false;
    };
    const auto hallShowedFailure = [] { return frameprobes::toastShown("加载失败，请重试"); };
    struct Screen {
        const char* name;
        int tab;       // the tab whose first screen loads
        int leaveTo;   // the tab tapped while it loads
        QString route; // its load
        std::function<void()> settle; // brings about the moment before the load starts
        std::function<void()> start;  // starts the load
        std::function<ScriptedAnswer()> late;
        std::function<bool()> tookLateAnswer; // what the late answer's completion would have changed
        std::function<bool()> showedFailure;  // what a failed load's completion would have shown
        std::function<ScriptedAnswer()> sound; // the answer the route gives again afterwards
    };
    const QList<Screen> screens = {
        {"the home page coming back into view", 0, 1, "home/index", [&] { settleOn(1); },
         [&] { fingerTap(tabButton(0)); }, [] { return ScriptedAnswer::json(homeAnswer(kLateOrderCount)); },
         [&] { return home->homeItems().value(0).title == kLateOrderCount; },
         [] { return frameprobes::toastShown("加载失败，请下拉刷新重试"); },
         [] { return ScriptedAnswer::json(homeAnswer("5")); }},
        {"\"我的\" appearing", 2, 0, "center/index", [&] { settleOn(0); }, [&] { fingerTap(tabButton(2)); },
         [] { return ScriptedAnswer::json(summaryAnswer(kLateName)); },
         [] { return QXUser::sharedUser().uName == kLateName; },
         [] { return frameprobes::messageShown("网络访问失败，请重试。"); },
         [] { return ScriptedAnswer::json(summaryAnswer("王师傅")); }},
        {"the hall's pull", 1, 2, "home/toOrders", settleOnTheHall,
         [&] { hall->tableView()->beginRefreshing(); },
         [] { return ScriptedAnswer::json(hallPage(kLateOrderId)); }, hallTookLateAnswer, hallShowedFailure,
         [] { return ScriptedAnswer::json(hallPage(1)); }},
        {"the hall's filter choice", 1, 0, "home/toOrders", settleOnTheHall,
         [&] {
             // "按类型", then its second row, as the worker chooses them.
             QTest::mouseClick(hall->menu()->findChild<QPushButton*>("columnButton0"), Qt::LeftButton);
             auto* list = hall->view()->findChild<QListWidget*>("dropDownList");
             ASSERT_NE(list, nullptr);
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                               list->visualItemRect(list->item(1)).center());
         },
         [] { return ScriptedAnswer::json(hallPage(kLateOrderId)); }, hallTookLateAnswer, hallShowedFailure,
         [] { return ScriptedAnswer::json(hallPage(1)); }},
        {"the hall's load-more", 1, 0, "home/toOrders", settleOnTheHall,
         [&] { hall->tableView()->beginLoadingMore(); },
         [] { return ScriptedAnswer::json(hallPage(kLateOrderId)); }, hallTookLateAnswer, hallShowedFailure,
         [] { return ScriptedAnswer::json(hallPage(1)); }},
    };
    struct Ending {
        const char* name;
        bool answers; // the late answer comes, else the server drops the connection
    };
    const Ending endings[] = {{"the answer comes late", true}, {"the connection breaks late", false}};
    // Long enough for the taps below, short beside the test's time.
    const int lateMs = testsupport::machineTime(1500);
    for (const Screen& s : screens) {
        for (const Ending& e : endings) {
            SCOPED_TRACE(std::string(s.name) + ", " + e.name);
            s.settle();
            if (HasFatalFailure())
                return;
            ScriptedAnswer late = e.answers ? s.late() : ScriptedAnswer::dropped();
            late.delayMs = lateMs;
            server.answer(s.route, late);
            server.clearRequests();
            ended.clear();

            s.start();
            ASSERT_EQ(tabs->selectedIndex(), s.tab);
            plat::ViewController* screen = navAt(s.tab)->topViewController();
            ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(3000), s.route));
            ASSERT_TRUE(loadOverlayUp(screen)) << "the load holds the window";

            fingerTap(tabButton(s.leaveTo));
            EXPECT_EQ(tabs->selectedIndex(), s.leaveTo) << "the tab bar is the way out";
            EXPECT_FALSE(loadOverlayUp(screen)) << "the load's overlay went with it";

            ASSERT_TRUE(
                waitUntil([&] { return endedOn(s.route) > 0; }, lateMs + testsupport::machineTime(5000)))
                << "the late outcome reached the client";
            testsupport::spin(50);
            EXPECT_FALSE(s.tookLateAnswer()) << "the abandoned load's completion never ran";
            EXPECT_FALSE(s.showedFailure()) << "nor did it report a failure";
            server.answer(s.route, s.sound());
        }
    }
}

} // namespace
