// Tessaly tests — the home page: row heights per screen, the offered order's countdown, the grab's
// outcomes, loading and its failure, the tiles, the pull while logged out and the first-appearance
// login decision.
#include "orders/HomeViewController.h"
#include "messages/NoticeViewController.h"
#include "orders/zpScanQCodeViewController.h"
#include "platform/media/FrameSource.h"
#include "settings/HomeLessionViewController.h"
#include "settings/QXShareView.h"

#include "account/UserLoginViewController.h"
#include "app/AutoSlideScrollView.h"
#include "app/FrameProbes.h"
#include "app/MessageCell.h"
#include "app/QXBannarsView.h"
#include "app/SelectPlacesViewController.h"
#include "core/model/QXUser.h"
#include "core/util/QXHelper.h"
#include "orders/GrabAtOnceCell.h"
#include "orders/HomeCell.h"
#include "orders/HomeIconCCell.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Tags.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/widgets/Gestures.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PageControl.h"
#include "platform/widgets/TableView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// One format is used both to write CREATE_TIME and to parse the test clock's times.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// CAROUSEL is added only for a non-empty picture, so ticker items lack it and banner items carry
// it.
QJsonObject noticeJson(int id, const QString& picture = {}) {
    QJsonObject item{{"ID", id}, {"TITLE", QString("公告%1").arg(id)}};
    if (!picture.isEmpty())
        item.insert("CAROUSEL", picture);
    return item;
}

// A single-precision read would round the wages value 131072.01 to 131072.02. The order is created
// now with a 24-hour validity.
QJsonObject orderJson(const QString& id) {
    return {{"ID", id},
            {"TITLE", "1.8米双人床"},
            {"WAGES", "131072.01"},
            {"COUNTY_NAME", "玄武区"},
            {"CREATE_TIME", QDateTime::currentDateTime().toString(kTimeFormat)},
            {"VALIDITY_PERIOD", "24"}};
}

// withOrder false leaves the ORDER key out. withBanners false sends an empty CAROUSEL_LIST, while
// the three ticker notices stay.
QJsonObject homeJson(bool withOrder = true, bool withBanners = true) {
    QJsonObject answer{{"code", 0},
                       {"ORDER_CNT", 12},
                       {"WAGES_SUM", "131072.01"},
                       {"MESSAGE_LIST", QJsonArray{noticeJson(1), noticeJson(2), noticeJson(3)}},
                       {"CAROUSEL_LIST", withBanners ? QJsonArray{noticeJson(1, "http://127.0.0.1:1/a.jpg"),
                                                                  noticeJson(2, "http://127.0.0.1:1/b.jpg")}
                                                     : QJsonArray{}}};
    if (withOrder)
        answer.insert("ORDER", orderJson("2001"));
    return answer;
}

// Dismisses every overlay on the key window, whatever its mode, then spins once so the removals
// take effect.
void clearToasts() {
    for (plat::ProgressOverlay* o : plat::ProgressOverlay::overlaysOn(plat::Application::keyWindow()))
        o->dismiss(false);
    testsupport::spin(0);
}

class HomePage : public ::testing::Test {
protected:
    void SetUp() override {
        // freshRun runs at both the start and the end of each test.
        frameprobes::freshRun();
        server.useAsApiBase();
        server.answerJson("home/index", homeJson());
        QXUser::sharedUser().uid = "1001";
        // Stored credentials make the first appearance try the silent re-login (unscripted here, so it
        // fails quietly) instead of presenting the login screen over the page.
        plat::UserDefaults::standard().setValue("username", QString("demo"));
        plat::UserDefaults::standard().setValue("userpwd", QString("cipher"));
    }
    void TearDown() override {
        frameprobes::freshRun();
        // Clears the system-version override that the row-height test sets.
        config::clearOverrides();
        server.clearScript();
    }

    // Shows the page as the first tab of a tab bar and waits for its first load.
    void open(bool waitForLoad = true) {
        // The home page sits in the first of three tabs. The two plain tabs give the tab switches
        // somewhere to go.
        home = new HomeViewController;
        tabs = new plat::TabBarController;
        tabs->setViewControllers({new plat::NavigationController(home),
                                  new plat::NavigationController(new plat::ViewController),
                                  new plat::NavigationController(new plat::ViewController)});
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        if (waitForLoad) {
            ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "home/index"));
            // The request alone is not enough; hMessage has a value only after the answer has been
            // read.
            ASSERT_TRUE(waitUntil([&] { return home->hMessage().has_value(); }));
        }
    }

    // dynamic_cast yields null while the row holds a cell of another class, which lets tests wait
    // for a given kind of row to appear.
    template <class Cell = plat::TableViewCell> Cell* row(int r) {
        return dynamic_cast<Cell*>(home->tbView()->cellForRowAtIndexPath(plat::IndexPath::forRow(r, 0)));
    }

    ScriptedServer server;
    HomeViewController* home = nullptr;
    plat::TabBarController* tabs = nullptr;
};

TEST_F(HomePage, RowHeightsFollowTheScreenAndSystem) {
    struct Case {
        const char* name;
        QSize screen;
        const char* system;
        qreal banner, ticker, order, tiles;
    };
    // A = H - 49 - 64; banner 0.375 W; ticker 0.09 A; the lower rows share what is left.
    const std::vector<Case> cases = {
        {"375x667", {375, 667}, "10.3.3", 140.625, 49.86, 181.7575, 181.7575},
        {"414x736", {414, 736}, "10.3.3", 155.25, 56.07, 205.84, 205.84},
        {"320x568 new system", {320, 568}, "9.0", 120, 40.95, 147.025, 147.025},
        {"320x480 system 7", {320, 480}, "7.1", 106, 33.03, 106.985, 121.985},
    };
    // For 375x667: A = 667 - 113 = 554, the ticker is 0.09 × 554 = 49.86, the banner is 0.375 ×
    // 375 = 140.625, and the remaining 363.515 splits into two rows of 181.7575. The 320x480 case
    // on system 7.1 does not follow this: its banner is 106 and its lower rows are 106.985 and
    // 121.985.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen size is global, hence the reset to 375x667 after the loop.
        plat::Application::setScreenSize(c.screen);
        config::setOverride("device/system_version", c.system);
        HomeViewController page;
        EXPECT_NEAR(page.getViewHeightByIndex(0), c.banner, 1e-6);
        EXPECT_NEAR(page.getViewHeightByIndex(1), c.ticker, 1e-6);
        EXPECT_NEAR(page.getViewHeightByIndex(2), c.order, 1e-6);
        EXPECT_NEAR(page.getViewHeightByIndex(3), c.tiles, 1e-6);
        // The page has four rows on every screen in the table, and the table argument may be null.
        EXPECT_EQ(page.numberOfRowsInSection(nullptr, 0), 4);
    }
    plat::Application::setScreenSize({375, 667});
}

TEST_F(HomePage, CountdownShowsDaysHoursMinutesAndSeconds) {
    const QDateTime now = QDateTime::fromString("2026-12-13 10:00:00", kTimeFormat);
    QDateTime clock = now;
    // The lambda captures clock by reference, so assigning to clock later moves the test's time
    // forward.
    QXHelper::setClockForTesting([&clock] { return clock; });
    struct Case {
        const char* name;
        qint64 secondsLeft;
        bool dayShown, hourShown;
        QString day, hour, minute, second;
    };
    // Day and hour boxes appear from 86400 s and 3600 s up and are zero-padded to two digits.
    // Minutes and seconds are not padded, as "1" shows. 90061 s splits as 86400 + 3600 + 60 + 1.
    const std::vector<Case> cases = {
        {"1d 1h 1m 1s", 90061, true, true, "01", "01", "01", "01"},
        {"exactly a day", 86400, true, true, "01", "00", "00", "00"},
        {"1h 1m 1s", 3661, false, true, {}, "01", "01", "01"},
        {"59m 59s", 3599, false, false, {}, {}, "59", "59"},
        {"1m 1s", 61, false, false, {}, {}, "1", "1"},
        {"run out", -500, false, false, {}, {}, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrabAtOnceCell cell;
        Order order;
        order.idStr = "2001";
        order.validityPeriod = "48";
        // The order is created at now + secondsLeft - 48 h, so created + 48 h - now is exactly
        // secondsLeft. A negative secondsLeft puts the deadline in the past.
        order.createTime = now.addSecs(c.secondsLeft - 48 * 3600).toString(kTimeFormat);
        cell.setOrder(order);
        EXPECT_EQ(!cell.dayButton()->isHidden(), c.dayShown);
        EXPECT_EQ(!cell.hourButton()->isHidden(), c.hourShown);
        // Hidden boxes collapse to width 0. Shown ones are 22 wide, with a 12-wide label beside
        // them.
        EXPECT_EQ(cell.dayBtnWidthConstraint(), c.dayShown ? 22 : 0);
        EXPECT_EQ(cell.dayLblWidthConstraint(), c.dayShown ? 12 : 0);
        EXPECT_EQ(cell.hourWidthConstraint(), c.hourShown ? 22 : 0);
        EXPECT_EQ(cell.hourLableWidthConstraint(), c.hourShown ? 12 : 0);
        if (c.dayShown) {
            EXPECT_EQ(cell.dayButton()->title(), c.day);
        }
        if (c.hourShown) {
            EXPECT_EQ(cell.hourButton()->title(), c.hour);
        }
        EXPECT_EQ(cell.minButton()->title(), c.minute);
        EXPECT_EQ(cell.secondButton()->title(), c.second);
        // The timer runs even for an order that has run out.
        EXPECT_TRUE(cell.isCounting());
    }

    // A validity period no order has never turns the boxes negative.
    for (const char* hours : {"1e300", "9223372036854775807", "inf", "nan"}) {
        SCOPED_TRACE(hours);
        GrabAtOnceCell cell;
        Order order;
        order.idStr = "2001";
        // Each text is stored as the validity period as it stands: hours far too large for the
        // time arithmetic, or not finite.
        order.validityPeriod = hours;
        order.createTime = now.toString(kTimeFormat);
        cell.setOrder(order);
        for (plat::Button* box : {cell.dayButton(), cell.hourButton(), cell.minButton(), cell.secondButton()})
            EXPECT_FALSE(box->title().contains(u'-')) << box->title().toStdString();
    }

    // The countdown reads the clock once a second; the timer dies with its cell.
    QPointer<GrabAtOnceCell> cell = new GrabAtOnceCell;
    Order order;
    order.idStr = "2001";
    // One hour from now, so the hour box starts at "01". One second later the clock leaves 59 min
    // 59 s.
    order.validityPeriod = "1";
    order.createTime = now.toString(kTimeFormat);
    cell->setOrder(order);
    EXPECT_EQ(cell->hourButton()->title(), "01");
    clock = now.addSecs(1);
    EXPECT_TRUE(waitUntil([&] { return cell->secondButton()->title() == "59"; }, 2500));
    EXPECT_EQ(cell->minButton()->title(), "59");
    // The spin outlasts one tick of the one-second timer after the cell is gone.
    delete cell;
    testsupport::spin(1100);
    QXHelper::setClockForTesting({});
}

TEST_F(HomePage, LoadFillsTilesTickerBannerAndTheOfferedOrder) {
    open();
    const auto request = server.lastRequest("home/index");
    EXPECT_EQ(request.queryValue("workerId"), "1001");
    // Tile 0 shows ORDER_CNT, and tile 2 shows WAGES_SUM followed by "元".
    EXPECT_EQ(home->homeItems().at(0).title, "12");
    // Double precision all the way: a single-precision read would show 131072.02.
    EXPECT_EQ(home->homeItems().at(2).title, "131072.01元");
    // The load also writes the sum into the shared user.
    EXPECT_EQ(QXUser::sharedUser().WAGES_SUM, "131072.01");
    ASSERT_TRUE(waitUntil([&] { return row<GrabAtOnceCell>(2) != nullptr; }));

    // Row 1 holds the ticker with the three notices, and it shows the first title.
    auto* ticker = row<MessageCell>(1);
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(ticker->messages().size(), 3);
    EXPECT_EQ(ticker->label1()->text(), "公告1");
    EXPECT_TRUE(ticker->isTicking());

    QWidget* bannerCell = row(0);
    ASSERT_NE(bannerCell, nullptr);
    auto* carousel =
        static_cast<QXBannarsView*>(plat::viewWithTag(bannerCell, HomeViewController::kCarouselTag));
    // Both views live in the banner cell under fixed tags. With banners present, the carousel
    // shows and the still picture is hidden.
    auto* still = plat::viewWithTag(bannerCell, HomeViewController::kBannerImageTag);
    EXPECT_TRUE(carousel->isVisible());
    EXPECT_FALSE(still->isVisible());
    EXPECT_EQ(carousel->bannerList().size(), 2);

    auto* offered = row<GrabAtOnceCell>(2);
    EXPECT_EQ(offered->titleLabel()->text(), "1.8米双人床");
    EXPECT_EQ(offered->priceLabel()->text(), "131072.01元");
    EXPECT_EQ(offered->addressLabel()->text(), "目的地:玄武区");
    EXPECT_TRUE(offered->isCounting());

    auto* tiles = row<HomeCell>(3);
    ASSERT_NE(tiles, nullptr);
    // Four tiles.
    ASSERT_EQ(tiles->datas().size(), 4);
    auto* tile = dynamic_cast<HomeIconCCell*>(
        tiles->collectionView()->cellForItemAtIndexPath(plat::IndexPath::forItem(0, 0)));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->titleLabel()->text(), "12");
    EXPECT_EQ(tile->detailLabel()->text(), "可接单");
}

TEST_F(HomePage, NoOrderNoBannersAndAFailedLoad) {
    server.answerJson("home/index", homeJson(false, false));
    open();
    // With no ORDER, the third row uses the "nodatacell" cell.
    ASSERT_TRUE(waitUntil([&] { return row(2) && row(2)->reuseIdentifier() == "nodatacell"; }));
    EXPECT_EQ(row(2)->findChild<QLabel*>("noOrderLabel")->text(), "暂无订单，刷新试下~");
    // Without banners, the still picture shows instead of the carousel.
    EXPECT_TRUE(plat::viewWithTag(row(0), HomeViewController::kBannerImageTag)->isVisible());
    EXPECT_FALSE(plat::viewWithTag(row(0), HomeViewController::kCarouselTag)->isVisible());

    // An order without "ID" counts as no order.
    QJsonObject idless = homeJson();
    // This ORDER carries a title but no ID.
    idless.insert("ORDER", QJsonObject{{"TITLE", "x"}});
    server.answerJson("home/index", idless);
    home->requestData();
    ASSERT_TRUE(server.waitForRequests(2, testsupport::machineTime(5000), "home/index"));
    // The wait is for the parsed message to hold an order, so the row check below follows this
    // second load.
    ASSERT_TRUE(waitUntil([&] { return home->hMessage() && home->hMessage()->order; }));
    // One spin lets the table reload its rows.
    testsupport::spin(0);
    EXPECT_EQ(row(2)->reuseIdentifier(), "nodatacell");
    auto* ticker = row<MessageCell>(1);
    ASSERT_TRUE(waitUntil([&] { return ticker->isTicking(); }));

    // A 500 status with a plain-text body.
    server.answer("home/index", ScriptedAnswer::text("oops", "text/plain", 500));
    home->requestData();
    // A failed load clears the parsed message.
    ASSERT_TRUE(waitUntil([&] { return !home->hMessage().has_value(); }));
    EXPECT_EQ(home->homeItems().at(0).title, QString());
    // The tiles fall back to an empty count and 0.00元.
    EXPECT_EQ(home->homeItems().at(2).title, "0.00元");
    EXPECT_EQ(row(2)->reuseIdentifier(), "nodatacell");
    EXPECT_TRUE(plat::viewWithTag(row(0), HomeViewController::kBannerImageTag)->isVisible());
    // The ticker stops and keeps its last title; a tap on it opens nothing.
    ticker = row<MessageCell>(1);
    EXPECT_FALSE(ticker->isTicking());
    EXPECT_TRUE(ticker->messages().isEmpty());
    EXPECT_EQ(ticker->label1()->text(), "公告1");
    EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("加载失败，请下拉刷新重试"); }))
        << "a failed load says so";
}

TEST_F(HomePage, GrabOutcomesBecomeToastsAndReloadThePage) {
    open();
    ASSERT_TRUE(waitUntil([&] { return row<GrabAtOnceCell>(2) != nullptr; }));
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        QString toast; // empty: none
    };
    // Builds a well-formed answer with code 0 and the given RESULT.
    auto result = [](int r) { return ScriptedAnswer::json({{"code", 0}, {"RESULT", r}}); };
    const QString kUnknown = QStringLiteral("抢单结果未知，订单可能已抢到，请到“我的”待提货订单中查看");
    // Results 0 to 7 have their own toasts, and 8 and 9 show none. A missing RESULT, or one that
    // is a list, an object or a text without digits, shows kUnknown. An empty body, a nonzero
    // code, status 500 or a dropped connection shows "抢单失败".
    const std::vector<Case> cases = {
        {"0 success", result(0), "抢单成功"},
        {"1 failed", result(1), "抢单失败"},
        {"2 taken", result(2), "订单已被抢"},
        {"3 not verified", result(3), "个人信息认证还未通过不能进行抢单"},
        {"4 expired", result(4), "订单已失效"},
        {"5 account closed", result(5), "师傅账号已关闭不能进行订单操作"},
        {"6 skill mismatch", result(6), "师傅技能和订单类型不匹配"},
        {"7 default team", result(7), "默认团队不能抢单"},
        // A readable outcome outside the known ones shows nothing.
        {"8", result(8), ""},
        {"9", result(9), ""},
        // Outcomes the client cannot read: the grab may have gone through, and the worker is told where to
        // look.
        {"no RESULT", ScriptedAnswer::json({{"code", 0}}), kUnknown},
        {"RESULT a list", ScriptedAnswer::json({{"code", 0}, {"RESULT", QJsonArray{0}}}), kUnknown},
        {"RESULT an object", ScriptedAnswer::json({{"code", 0}, {"RESULT", QJsonObject{{"value", 0}}}}),
         kUnknown},
        {"RESULT a text without digits", ScriptedAnswer::json({{"code", 0}, {"RESULT", "ok"}}), kUnknown},
        {"empty answer", ScriptedAnswer::text("", "application/json"), "抢单失败"},
        {"envelope error", ScriptedAnswer::json({{"code", 1}, {"RESULT", 0}}), "抢单失败"},
        {"status 500", ScriptedAnswer::text("{}", "application/json", 500), "抢单失败"},
        {"connection dropped", ScriptedAnswer::dropped(), "抢单失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Old toasts are cleared so that a case cannot pass on the previous case's toast.
        clearToasts();
        server.answer("center/grabOrder", c.answer);
        // Requests are cleared so that each case's counts start at zero.
        server.clearRequests();
        auto* cell = row<GrabAtOnceCell>(2);
        ASSERT_NE(cell, nullptr);
        frameprobes::tap(cell->grabButton());
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/grabOrder"));
        const auto grab = server.lastRequest("center/grabOrder");
        EXPECT_EQ(grab.queryValue("orderId"), "2001");
        EXPECT_EQ(grab.queryValue("workerId"), "1001");
        // The grab sends state 0.
        EXPECT_EQ(grab.queryValue("state"), "0");
        // Every outcome loads the page again.
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "home/index"));
        // The short spin gives any second grab request time to show up before the count below.
        testsupport::spin(50);
        EXPECT_EQ(server.requests("center/grabOrder").size(), 1)
            << "one grab per tap, whatever the network does";
        if (c.toast.isEmpty()) {
            // When no toast is expected, none of the grab's texts may be showing.
            for (const QString& text :
                 {QString("抢单成功"), QString("抢单失败"), QString("订单已被抢"), kUnknown})
                EXPECT_FALSE(frameprobes::toastShown(text));
        } else {
            EXPECT_TRUE(frameprobes::toastShown(c.toast));
        }
        // The next case waits for the reloaded page to offer the order again.
        ASSERT_TRUE(waitUntil([&] { return row<GrabAtOnceCell>(2) != nullptr; }));
    }
}

TEST_F(HomePage, PullWhileLoggedOutEndsAtOnceAndSendsNothing) {
    // With the uid empty, the page is opened without waiting, because no load will come.
    QXUser::sharedUser().uid.clear();
    open(false);
    testsupport::spin(100);
    // Requests sent while opening are dropped, so only the pull's requests are counted.
    server.clearRequests();
    home->tbView()->beginRefreshing();
    ASSERT_TRUE(home->tbView()->isRefreshing());
    EXPECT_TRUE(testsupport::holdsAtOnce([&] { return !home->tbView()->isRefreshing(); }))
        << "the pull ends with the turn that handles it, not after a wait";
    testsupport::spin(100);
    // Nothing is sent and nothing is parsed.
    EXPECT_EQ(server.requests("home/index").size(), 0);
    EXPECT_FALSE(home->hMessage().has_value());

    // Logged in, a pull loads and ends when the answer is in.
    QXUser::sharedUser().uid = "1001";
    home->tbView()->beginRefreshing();
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "home/index"));
    EXPECT_TRUE(waitUntil([&] { return !home->tbView()->isRefreshing() && home->hMessage(); }));
}

TEST_F(HomePage, TilesSelectTabsAndTheRestStayInert) {
    open();
    // Tile 0 selects tab 1 and tile 2 selects tab 2. The test returns to tab 0 after each.
    home->homeIconAction(0);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    tabs->setSelectedIndex(0);
    home->homeIconAction(2);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    tabs->setSelectedIndex(0);
    // Indexes 4 and -1 select no tab and push no screen.
    for (int inert : {4, -1}) {
        SCOPED_TRACE(inert);
        home->homeIconAction(inert);
        EXPECT_EQ(tabs->selectedIndex(), 0);
        EXPECT_EQ(home->navigationController()->viewControllers().size(), 1);
    }
    // "邀请好友" lays the share panel over the window and stays on this screen.
    home->homeIconAction(1);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(home->navigationController()->viewControllers().size(), 1);
    auto* panel = plat::Application::keyWindow()->findChild<QXShareView*>();
    ASSERT_NE(panel, nullptr);
    // Dismisses the panel before the next tile is tried.
    panel->iHiddenShareView();
    // The help tile opens "帮助" on this tab, without the tab bar.
    home->homeIconAction(3);
    auto* help = qobject_cast<HomeLessionViewController*>(home->navigationController()->topViewController());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->hidesBottomBarWhenPushed());
    // Each pushed screen is popped without animation, so the next check starts from the page
    // alone.
    home->navigationController()->popViewController(false);
    // The news button opens the notice list, without the tab bar.
    home->newsTapAction();
    ASSERT_EQ(home->navigationController()->viewControllers().size(), 2);
    auto* notices = qobject_cast<NoticeViewController*>(home->navigationController()->topViewController());
    ASSERT_NE(notices, nullptr);
    EXPECT_TRUE(notices->hidesBottomBarWhenPushed());
    home->navigationController()->popViewController(false);
    // The scan button opens the scan screen, without the tab bar.
    plat::setFrameSourceFactory(
        [](QObject* parent) { return new plat::ImageFrameSource({}, 0, true, parent); });
    home->scanTapAction();
    auto* scan = qobject_cast<zpScanQCodeViewController*>(home->navigationController()->topViewController());
    ASSERT_NE(scan, nullptr);
    EXPECT_TRUE(scan->hidesBottomBarWhenPushed());
    plat::setFrameSourceFactory({});
    home->navigationController()->popViewController(false);
    // The spare place entry opens the nested picker at the provinces, without the tab bar.
    home->selectCityAction();
    auto* places =
        qobject_cast<SelectPlacesViewController*>(home->navigationController()->topViewController());
    ASSERT_NE(places, nullptr);
    // The picker starts at type 0 and in nested mode.
    EXPECT_EQ(places->sType(), 0u);
    EXPECT_TRUE(places->isNest());
    EXPECT_TRUE(places->hidesBottomBarWhenPushed());
}

TEST_F(HomePage, FirstAppearanceDecidesTheLoginOnce) {
    struct Case {
        const char* name;
        QString user, pwd;
        bool presentsLogin;
    };
    // A stored name and password lead to a silent re-login request to "login/index". No
    // credentials, or an empty password, present the login screen.
    const std::vector<Case> cases = {
        {"both stored", "demo", "cipher", false},
        {"no credentials", {}, {}, true},
        {"empty password", "demo", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from freshRun and opens a new page, so each one gets its own first
        // appearance.
        frameprobes::freshRun();
        server.clearRequests();
        // A null field leaves its key unwritten.
        if (!c.user.isNull())
            plat::UserDefaults::standard().setValue("username", c.user);
        if (!c.pwd.isNull())
            plat::UserDefaults::standard().setValue("userpwd", c.pwd);
        open(false);
        testsupport::spin(100);
        // The flag reads true after the first appearance in every case.
        EXPECT_TRUE(home->firstLanuch());
        const bool presented =
            frameprobes::presentedRoot<UserLoginViewController>(tabs->presentedViewController());
        EXPECT_EQ(presented, c.presentsLogin);
        if (!c.presentsLogin) {
            EXPECT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/index"));
        }
        if (presented) {
            // After the login screen is dismissed, switching away and back gives the page a second
            // appearance.
            tabs->dismissViewController(false);
            testsupport::spin(50);
            // Appearing again loads, and never asks for a login again.
            tabs->setSelectedIndex(1);
            tabs->setSelectedIndex(0);
            testsupport::spin(50);
            EXPECT_EQ(tabs->presentedViewController(), nullptr);
        }
    }
}

// A drag that starts on the carousel but runs mostly downward still reaches the table as a pull.
TEST_F(HomePage, AVerticalDragStartedOnTheBannerPullsThePage) {
    open();
    plat::TableView* table = home->tbView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table->window()));
    testsupport::spin(300); // the pictures' answers (refused here) have come in
    auto* carousel = static_cast<QXBannarsView*>(plat::viewWithTag(row(0), HomeViewController::kCarouselTag));
    // The carousel's centre in table coordinates, where the drag starts.
    const QPoint middle = carousel->mapTo(table, carousel->rect().center());
    server.clearRequests();

    // A 250-pixel drag down with 6 pixels sideways, in 9 steps.
    widgetstest::windowDrag(table, middle, middle + QPoint(6, 250), 9);
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "home/index"))
        << "the page reloads";
    // The refresh then ends and the table settles back at the top.
    EXPECT_TRUE(waitUntil([&] { return !table->isRefreshing() && table->contentOffset().y() == 0; },
                          testsupport::machineTime(5000)));
}

} // namespace

namespace {

// Uses the same HomePage fixture, this time with a mostly sideways drag.
TEST_F(HomePage, ASidewaysDragOnTheBannerShowsTheNextBanner) {
    open();
    plat::TableView* table = home->tbView();
    auto* carousel = static_cast<QXBannarsView*>(plat::viewWithTag(row(0), HomeViewController::kCarouselTag));
    ASSERT_NE(carousel, nullptr);
    ASSERT_GE(carousel->bannerList().size(), 2);
    AutoSlideScrollView* slide = carousel->mySlideView();
    // The carousel's own timed slide is stopped for good: only the drag can move it on.
    ASSERT_TRUE(slide->animationTimer());
    slide->animationTimer()->invalidate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table->window()));
    testsupport::spin(300);
    plat::ScrollView* pager = slide->scrollView();
    ASSERT_TRUE(waitUntil([&] { return pager->contentOffset().x() == pager->width(); },
                          testsupport::machineTime(1000)))
        << "the pager rests on its middle slot";
    const int before = slide->currentPageIndex();
    const QPoint middle = carousel->mapTo(table, carousel->rect().center());
    // A 250-pixel drag to the left with 4 pixels of vertical drift.
    widgetstest::windowDrag(table, middle, middle - QPoint(250, 4), 9);
    // The next index wraps around: with two banners, index 1 is followed by 0.
    const int next = (before + 1) % int(carousel->bannerList().size());
    EXPECT_TRUE(waitUntil([&] { return slide->currentPageIndex() == next; }, testsupport::machineTime(1500)));
    // The page dots follow the slide.
    EXPECT_EQ(carousel->pageControl()->currentPage(), slide->currentPageIndex());
}

} // namespace
