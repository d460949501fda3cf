// Tessaly tests — the place picker: the nested three levels, single-level picks, failed loads, double taps.
#include "app/FrameProbes.h"
#include "app/SelectPlacesViewController.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/ScriptedServer.h"

#include <QJsonArray>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

// Builds the ID/NAME objects the place routes return, in the given order.
QJsonArray places(const QList<QPair<QString, QString>>& rows) {
    QJsonArray out;
    for (const auto& [id, name] : rows)
        out.append(QJsonObject{{"ID", id}, {"NAME", name}});
    return out;
}

// The place tree the scripted server answers: two provinces, their cities, their counties.
ScriptedAnswer answerFor(const RecordedRequest& r) {
    if (r.route == "common/getProvinces")
        return ScriptedAnswer::json(
            {{"code", 0}, {"RESULT", 0}, {"PROVINCE_LIST", places({{"32", "江苏省"}, {"33", "浙江省"}})}});
    if (r.route == "common/getCities") {
        const QString p = r.queryValue("provinceId");
        return ScriptedAnswer::json(
            {{"code", 0},
             {"RESULT", 0},
             {"CITY_LIST",
              p == "32" ? places({{"3201", "南京市"}, {"3205", "苏州市"}}) : places({{"3301", "杭州市"}})}});
    }
    const QString c = r.queryValue("cityId");
    return ScriptedAnswer::json(
        {{"code", 0},
         {"RESULT", 0},
         {"COUNTY_LIST", c == "3201" ? places({{"320102", "玄武区"}, {"320104", "秦淮区"}})
                                     : places({{c + "01", "某区"}})}});
}

// Counts the finish calls and keeps the three names from the last one; the county name is read
// from countryName.
class Host : public plat::ViewController, public SelectPlacesDidFinishDelegate {
public:
    using plat::ViewController::ViewController;
    void selectPlacesDidFinish(PlaceData& data) override {
        ++finished;
        seen = {data.provinceName, data.cityName, data.countryName};
    }
    int finished = 0;
    QStringList seen;
};

// The row is scrolled to the top first, and the content offset is then subtracted so that the
// click lands in viewport coordinates. A row whose rect is centred at y 66 with an offset of 44 is
// clicked at y 22.
void tapRow(plat::TableView* table, int row) {
    ASSERT_NE(table, nullptr);
    const plat::IndexPath path = plat::IndexPath::forRow(row, 0);
    table->scrollToRowAtIndexPath(path, plat::TableView::ScrollPosition::Top);
    const QPoint at = table->rectForRowAtIndexPath(path).center() - table->contentOffset().toPoint();
    QTest::mouseClick(table, Qt::LeftButton, {}, at);
}

class SelectPlacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        // PlaceData is one shared instance for all tests, so it is cleared both before and after
        // each test.
        PlaceData::shareInstance().clearData();
        server.useAsApiBase();
        // The same answer function serves all three routes and tells them apart by route and
        // query.
        server.handle("common/getProvinces", answerFor);
        server.handle("common/getCities", answerFor);
        server.handle("common/getCounties", answerFor);
        host = new Host;
        nav = new plat::NavigationController(host);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        PlaceData::shareInstance().clearData();
        frameprobes::freshRun();
    }

    // Null when the top of the stack is not a picker, for example once the flow has popped back to
    // the host.
    SelectPlacesViewController* top() const {
        return qobject_cast<SelectPlacesViewController*>(nav->topViewController());
    }
    // The picker on top once its rows have loaded.
    SelectPlacesViewController* loadedTop(int rows) {
        // Polls until the picker on top shows exactly the given number of rows. If that never
        // happens, the EXPECT records a failure and the last picker seen is returned, which may be
        // null.
        SelectPlacesViewController* picker = nullptr;
        EXPECT_TRUE(waitUntil(
            [&] {
                picker = top();
                return picker && picker->tbView() && picker->tbView()->numberOfRowsInSection(0) == rows;
            },
            testsupport::machineTime(5000)));
        return picker;
    }
    // Starts at level 0, the provinces. With a delegate, the finish is reported to the host and
    // the flow pops back to it.
    SelectPlacesViewController* pushNested(bool withDelegate) {
        auto* picker = new SelectPlacesViewController;
        picker->setSType(0);
        picker->setIsNest(true);
        if (withDelegate) {
            picker->setDelegate(host);
            picker->setAppointPopVc(host);
        }
        nav->pushViewController(picker, true);
        return picker;
    }

    testsupport::ScriptedServer server;
    Host* host = nullptr;
    plat::NavigationController* nav = nullptr;
};

TEST_F(SelectPlacesTest, NestedFlowWalksThreeLevelsAndPopsBackOnce) {
    pushNested(true);
    SelectPlacesViewController* provinces = loadedTop(2);
    ASSERT_NE(provinces, nullptr);
    auto* label = frameprobes::find<QLabel>(provinces->tbView(), "placeLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "江苏省");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), plat::rgba(0.33, 0.33, 0.33));
    // The row height scales with the screen: 44 for each 480 of screen height, so a 960-high
    // screen gives 88.
    EXPECT_DOUBLE_EQ(provinces->heightForRowAtIndexPath(provinces->tbView(), {0, 0}),
                     plat::Application::screenSize().height() * 44.0 / 480.0);

    // A double tap on a province pushes one city list, not two.
    tapRow(provinces->tbView(), 0);
    // The second tap comes before the first push has finished; the stack must still be host,
    // provinces and cities, which makes 3.
    tapRow(provinces->tbView(), 0);
    SelectPlacesViewController* cities = loadedTop(2);
    ASSERT_NE(cities, nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 3);
    EXPECT_EQ(cities->sType(), 1u);
    EXPECT_EQ(cities->idStr(), "32");
    EXPECT_EQ(server.lastRequest("common/getCities").queryValue("provinceId"), "32");

    // Back from the city list, another province overwrites the first pick.
    cities->backAction();
    ASSERT_TRUE(waitUntil([&] { return top() == provinces; }, testsupport::machineTime(5000)));
    tapRow(provinces->tbView(), 1);
    cities = loadedTop(1);
    ASSERT_NE(cities, nullptr);
    EXPECT_EQ(PlaceData::shareInstance().provinceName, "浙江省");
    cities->backAction();
    ASSERT_TRUE(waitUntil([&] { return top() == provinces; }, testsupport::machineTime(5000)));
    tapRow(provinces->tbView(), 0);
    cities = loadedTop(2);
    ASSERT_NE(cities, nullptr);

    tapRow(cities->tbView(), 0);
    SelectPlacesViewController* counties = loadedTop(2);
    ASSERT_NE(counties, nullptr);
    EXPECT_EQ(counties->sType(), 2u);
    EXPECT_EQ(server.lastRequest("common/getCounties").queryValue("cityId"), "3201");
    // Picking a province and a city calls no delegate; only the county pick finishes the flow.
    EXPECT_EQ(host->finished, 0);

    tapRow(counties->tbView(), 1);
    EXPECT_EQ(host->finished, 1) << "told once, after the county";
    EXPECT_EQ(host->seen, QStringList({"江苏省", "南京市", "秦淮区"}));
    const PlaceData& data = PlaceData::shareInstance();
    EXPECT_EQ(data.provinceId, "32");
    EXPECT_EQ(data.cityId, "3201");
    EXPECT_EQ(data.countryId, "320104");
    // After the county pick, both the city and the county pickers are gone and only the host is
    // left.
    EXPECT_EQ(nav->viewControllers(), QList<plat::ViewController*>({host})) << "all levels go in one step";
}

TEST_F(SelectPlacesTest, NestedFlowWithoutDelegateStaysOnTheCountyList) {
    // The bar names the level being chosen.
    auto barTitle = [&] {
        auto* label = qobject_cast<plat::Label*>(nav->navigationBar()->titleWidget());
        return label ? label->text() : QString();
    };
    pushNested(false);
    EXPECT_TRUE(waitUntil([&] { return barTitle() == "选择省份"; })) << barTitle().toStdString();
    tapRow(loadedTop(2)->tbView(), 0);
    EXPECT_TRUE(waitUntil([&] { return barTitle() == "选择城市"; })) << barTitle().toStdString();
    tapRow(loadedTop(2)->tbView(), 0);
    SelectPlacesViewController* counties = loadedTop(2);
    ASSERT_NE(counties, nullptr);
    EXPECT_TRUE(waitUntil([&] { return barTitle() == "选择区县"; })) << barTitle().toStdString();
    tapRow(counties->tbView(), 0);
    testsupport::spin(50);
    // Without a delegate the county pick is still stored, but no screen is popped and nothing is
    // reported.
    EXPECT_EQ(top(), counties);
    EXPECT_EQ(PlaceData::shareInstance().countryName, "玄武区");
    EXPECT_EQ(host->finished, 0);
}

TEST_F(SelectPlacesTest, SingleLevelHandsThePickOverAndPopsItself) {
    struct Case {
        const char* name;
        uint level;
        QString parent;
        int rows;
        QString picked; // the name handed over for row 0
    };
    // Each level is given the parent id the previous level would have passed on, and row 0 is the
    // first name that answerFor returns for that parent.
    const QList<Case> cases = {
        {"provinces", 0, QString(), 2, "江苏省"},
        {"cities of a province", 1, "32", 2, "南京市"},
        {"counties of a city", 2, "3201", 2, "玄武区"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Places> picks;
        auto* picker = new SelectPlacesViewController;
        picker->setSType(c.level);
        picker->setIdStr(c.parent);
        picker->setIsNest(false);
        picker->setGetName([&picks](const Places& p) { picks.append(p); });
        nav->pushViewController(picker, true);
        SelectPlacesViewController* shown = loadedTop(c.rows);
        ASSERT_EQ(shown, picker);
        tapRow(picker->tbView(), 0);
        // This second tap happens before the picker has popped; picks must still hold exactly one
        // entry.
        tapRow(picker->tbView(), 1); // a second tap before the screen is gone does nothing
        ASSERT_EQ(picks.size(), 1);
        EXPECT_EQ(picks.first().name, c.picked);
        EXPECT_TRUE(
            waitUntil([&] { return nav->topViewController() == host; }, testsupport::machineTime(5000)));
        // A single-level pick goes only to the getName callback, so PlaceData's province id stays
        // null.
        EXPECT_TRUE(PlaceData::shareInstance().provinceId.isNull()) << "a single pick is not stored";
    }
}

TEST_F(SelectPlacesTest, LevelWithoutParentListsNothingAndSendsNothing) {
    // Levels 1 and 2 are pushed without a parent id: they show no rows and are not marked as
    // failed.
    for (uint level : {1u, 2u}) {
        SCOPED_TRACE(level);
        auto* picker = new SelectPlacesViewController;
        picker->setSType(level);
        picker->setGetName([](const Places&) {});
        nav->pushViewController(picker, true);
        testsupport::spin(200);
        EXPECT_EQ(picker->tbView()->numberOfRowsInSection(0), 0);
        EXPECT_FALSE(picker->loadFailed());
        nav->popViewController(false);
    }
    // Checked after both levels, so neither of them may have sent any request at all.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(SelectPlacesTest, FailedLoadSaysSoAndReloadsOnTap) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
    };
    // Three ways a load can fail: no answer, an error code in the JSON envelope, and an HTTP 500
    // with a text body. Each one must produce the same toast and the reload button.
    const QList<Case> cases = {
        {"no answer", ScriptedAnswer::dropped()},
        {"envelope error", ScriptedAnswer::json({{"code", 500}})},
        {"server error", ScriptedAnswer::text("oops", "text/plain", 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the province answer for this case only; the handle call further down puts
        // answerFor back before the reload.
        server.answer("common/getProvinces", c.answer);
        auto* picker = new SelectPlacesViewController;
        picker->setGetName([](const Places&) {});
        nav->pushViewController(picker, true);
        ASSERT_TRUE(waitUntil([&] { return picker->loadFailed(); }, testsupport::machineTime(8000)));
        EXPECT_TRUE(frameprobes::toastShown("加载失败，请重试"));
        auto* reload = frameprobes::find<plat::Button>(picker->view(), "noDataButton");
        ASSERT_NE(reload, nullptr);
        EXPECT_EQ(reload->title(), "没有数据，点击重新加载");

        server.handle("common/getProvinces", answerFor);
        frameprobes::tap(reload);
        ASSERT_TRUE(waitUntil([&] { return picker->tbView()->numberOfRowsInSection(0) == 2; },
                              testsupport::machineTime(5000)));
        EXPECT_FALSE(picker->loadFailed());
        testsupport::spin(50);
        // After a successful reload the reload button is removed from the view, not just hidden.
        EXPECT_EQ(frameprobes::find<plat::Button>(picker->view(), "noDataButton"), nullptr);
        nav->popViewController(false);
        testsupport::spin(0);
    }
}

} // namespace
