// Tessaly tests — what a newcomer meets in the order hall against the sandbox, only through the window: a
// grab that another worker's grab beat ends on the result page, which returns to the hall on its own; the
// order map around the demo worker's position shows the pins of nearby orders.
#include "Journey.h"

#include "orders/HomeTaskViewController.h"
#include "orders/QXAnnotationView.h"
#include "orders/TaskDetailViewController.h"
#include "orders/TaskMapViewController.h"
#include "orders/TaskResultViewController.h"
#include "platform/foundation/Config.h"
#include "platform/map/MapView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

using testsupport::waitUntil;

// The seed's contested order: another worker's grab of it always comes in first.
const QString kContested = "2002";

class GrabResultJourney : public ::testing::Test {
protected:
    void SetUp() override { frameprobes::freshRun(); }
    void TearDown() override {
        delegate.reset();
        config::setOverride("location/position", QString());
        frameprobes::freshRun();
    }

    // Logs in as the demo worker and opens the "订单" tab; the hall once it has loaded.
    HomeTaskViewController* openHall(plat::NavigationController** nav) {
        FirstLaunchViewController* first = journey::startAndLogIn(delegate, "demo", "123456");
        if (!first)
            return nullptr;
        *nav = journey::tapTab(first, 1);
        auto* hall = journey::waitForTop<HomeTaskViewController>(*nav);
        if (!hall || !waitUntil([&] { return !hall->taskList().isEmpty(); }, testsupport::machineTime(10000)))
            return nullptr;
        return hall;
    }

    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(GrabResultJourney, AGrabAnotherWorkerBeatEndsOnTheResultPageWhichReturnsToTheHall) {
    testsupport::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    plat::NavigationController* hallNav = nullptr;
    HomeTaskViewController* hall = openHall(&hallNav);
    ASSERT_NE(hall, nullptr);

    int row = -1;
    for (int i = 0; i < hall->taskList().size(); ++i)
        if (hall->taskList().at(i).idStr == kContested)
            row = i;
    ASSERT_GE(row, 0) << "the contested order is on the hall's first page";
    journey::tapRow(hall->tableView(), plat::IndexPath::forRow(row, 0));
    auto* detail = journey::waitForTop<TaskDetailViewController>(hallNav);
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(waitUntil([&] { return detail->order() && detail->acceptOrderButton()->isVisible(); },
                          testsupport::machineTime(10000)));

    frameprobes::tap(detail->acceptOrderButton());
    auto* result = journey::waitForTop<TaskResultViewController>(hallNav, testsupport::machineTime(10000));
    ASSERT_NE(result, nullptr);
    QElapsedTimer shown;
    shown.start();
    EXPECT_FALSE(result->success());
    EXPECT_EQ(result->titleLabel()->text(), "很遗憾，抢单失败！");
    EXPECT_EQ(result->contentLabel()->text(),
              "手慢了吧，该单已被其他师傅抢走，请重新选择订单！\n\n如果5秒后不能自动返回，请点击我要接单。");
    EXPECT_EQ(result->button()->title(), "我要接单");
    EXPECT_TRUE(sandbox.log().contains("[grab] order " + kContested.toUtf8()));

    // Without a tap the page returns to the root of the tab, the hall, after its delay.
    ASSERT_TRUE(
        waitUntil([&] { return hallNav->topViewController() == hall; }, testsupport::machineTime(12000)));
    EXPECT_GE(shown.elapsed(), 4000) << "it waits before returning";
}

TEST_F(GrabResultJourney, TheMapAroundTheDemoWorkersPositionShowsNearbyOrders) {
    // Where scripts/run puts the demo worker.
    config::setOverride("location/position", "32.0480,118.8050");
    testsupport::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    plat::NavigationController* hallNav = nullptr;
    HomeTaskViewController* hall = openHall(&hallNav);
    ASSERT_NE(hall, nullptr);

    QWidget* mapButton = nullptr;
    for (QWidget* w : plat::Application::keyWindow()->findChildren<QWidget*>("mapButton"))
        if (w->isVisible())
            mapButton = w;
    ASSERT_NE(mapButton, nullptr);
    frameprobes::tap(mapButton);
    auto* map = journey::waitForTop<TaskMapViewController>(hallNav);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->mapView(), nullptr);

    // Several pins inside the map's own area at its first zoom, without panning.
    auto pinsInView = [&] {
        int count = 0;
        const QRect area = map->mapView()->rect();
        for (auto* pin : map->mapView()->findChildren<QXAnnotationView*>("QXAnnotationView"))
            if (pin->isVisible() && area.intersects(QRect(pin->mapTo(map->mapView(), QPoint()), pin->size())))
                ++count;
        return count;
    };
    EXPECT_TRUE(waitUntil([&] { return pinsInView() >= 3; }, testsupport::machineTime(8000)))
        << pinsInView() << " pins in view";
}

} // namespace
