// Tessaly tests — the service skill and area step: its three uses, the skill choice, the area picked
// level by level through the place picker, the special provinces, and failed saves.
#include "account/RegisterProbes.h"
#include "account/UserRealName1ViewController.h"
#include "account/UserRegister4ViewController.h"
#include "account/UserRegisterServiceAreaTableViewCell.h"
#include "account/UserRegisterServiceNameTableViewCell.h"
#include "app/SelectPlacesViewController.h"
#include "core/model/QXUser.h"
#include "core/net/ThreeDES.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"

namespace {

// The real-name verification is presented somewhere over the window's screens.
bool realNameShown() {
    // True once a UserRealName1ViewController is presented anywhere above the key window's
    // screens.
    return frameprobes::presentedOverKeyWindow<UserRealName1ViewController>();
}

using namespace registerprobes;
using testsupport::waitUntil;

// Fixture that presents a navigation over a separate window root and counts "kNotifyCityDidChange"
// notifications while the skill and area step is used.
class SkillAreaTest : public ScreenTest {
protected:
    // The tests that loop call TearDown and then SetUp for each case, so every case gets a new
    // host, a new navigation and a zeroed city-change count.
    void SetUp() override {
        ScreenTest::SetUp();
        // The steps live in a navigation presented over the window's root, as the login's does.
        host = new Root;
        plat::Application::keyWindow()->setRootViewController(host);
        root = new Root;
        nav = new plat::NavigationController(root);
        host->presentViewController(nav, false);
        // Spinning once lets the presentation of the navigation complete before a test pushes onto
        // it.
        testsupport::spin(0);
        cityChanges = 0;
        // The block only counts notifications; each case compares this count with the number of
        // city changes the save should announce.
        plat::NotificationCenter::defaultCenter().addObserver(
            &observer, "kNotifyCityDidChange", [this](const plat::Notification&) { ++cityChanges; });
    }
    // The observer is removed before the base teardown, pairing each SetUp registration with one
    // removal across the looping cases.
    void TearDown() override {
        plat::NotificationCenter::defaultCenter().removeObserver(&observer);
        ScreenTest::TearDown();
    }

    // The use is set before the push so the screen's titles and save path follow it from its first
    // display.
    UserRegister4ViewController* open(qint64 use) {
        auto* step = new UserRegister4ViewController;
        step->setSkillUsed(use);
        return push(step);
    }
    // Skill rows are in section 0; the result is null if the row's cell is not a service-name
    // cell.
    UserRegisterServiceNameTableViewCell* skillCell(UserRegister4ViewController* step, int row) {
        return dynamic_cast<UserRegisterServiceNameTableViewCell*>(
            step->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath::forRow(row, 0)));
    }
    // The area row is scrolled into view first so that a cell is there to read; a missing cell
    // yields "<no cell>" and fails the comparison instead of dereferencing null.
    QString areaText(UserRegister4ViewController* step, int row) {
        step->layoutTableView()->scrollToRowAtIndexPath(plat::IndexPath::forRow(row, 1),
                                                        plat::TableView::ScrollPosition::Bottom);
        auto* cell = dynamic_cast<UserRegisterServiceAreaTableViewCell*>(
            step->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath::forRow(row, 1)));
        return cell ? cell->serviceArea()->text() : QString("<no cell>");
    }
    void pickArea(UserRegister4ViewController* step, int row, int pick) {
        pickPlace(step, step->layoutTableView(), 1, row, pick);
    }
    // It takes the first item at each level; the save tests expect these to send provinceId 32,
    // cityId 3201 and countyId 320102.
    void pickFullArea(UserRegister4ViewController* step) {
        pickArea(step, 0, 0); // 江苏省
        pickArea(step, 1, 0); // 南京市
        pickArea(step, 2, 0); // 玄武区
    }

    Root* host = nullptr;
    QObject observer;
    int cityChanges = 0;
};

// Uses 0, 1 and 2 are expected to show titles "注册", "服务类型", "服务类型" and save buttons "注册", "保存",
// "保存".
TEST_F(SkillAreaTest, EachUseHasItsTitlesAndNothingIsPreselected) {
    struct Case {
        qint64 use;
        QString title, save;
    };
    for (const Case& c : QList<Case>{{0, "注册", "注册"}, {1, "服务类型", "保存"}, {2, "服务类型", "保存"}}) {
        SCOPED_TRACE(c.use);
        // A stored skill of "2" is set so that the unselected buttons below show the step ignores
        // the user's current skill.
        QXUser::sharedUser().uSkill = "2";
        nav->setNavigationBarHidden(true);
        UserRegister4ViewController* step = open(c.use);
        EXPECT_EQ(step->title(), c.title);
        EXPECT_EQ(step->saveBtn()->title(), c.save);
        EXPECT_FALSE(nav->isNavigationBarHidden()) << "shown again over the \"我的\" tab's hidden bar";
        plat::TableView* table = step->layoutTableView();
        EXPECT_EQ(table->numberOfSections(), 2);
        EXPECT_EQ(table->numberOfRowsInSection(0), 5);
        EXPECT_EQ(table->numberOfRowsInSection(1), 3);
        const QStringList skills = {"配送", "安装", "一体", "保养", "维修"};
        for (int r = 0; r < 5; ++r) {
            auto* cell = skillCell(step, r);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->serviceName()->text(), skills[r]);
            EXPECT_FALSE(cell->selectBtn()->isSelected());
        }
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(areaText(step, r), "请选择");
        // Popping back to the root leaves an empty stack for the next use.
        nav->popToRootViewController(false);
    }
}

TEST_F(SkillAreaTest, OneSkillAtMostByRowOrByItsButton) {
    UserRegister4ViewController* step = open(0);
    tapRow(step->layoutTableView(), 1); // 安装
    tapRow(step->layoutTableView(), 4); // 维修
    // Tapping row 1 and then row 4 leaves only 4, so a second pick replaces the first instead of
    // adding to it.
    EXPECT_EQ(step->serviceArray(), QList<int>({4}));
    EXPECT_FALSE(skillCell(step, 1)->selectBtn()->isSelected());
    EXPECT_TRUE(skillCell(step, 4)->selectBtn()->isSelected());
    // Tapping the selected row again clears the choice completely.
    tapRow(step->layoutTableView(), 4);
    EXPECT_TRUE(step->serviceArray().isEmpty());
    EXPECT_FALSE(skillCell(step, 4)->selectBtn()->isSelected());
    // The row's own select button chooses the skill just as tapping the row does.
    frameprobes::tap(skillCell(step, 2)->selectBtn());
    EXPECT_EQ(step->serviceArray(), QList<int>({2}));
    EXPECT_TRUE(skillCell(step, 2)->selectBtn()->isSelected());
}

TEST_F(SkillAreaTest, AProvincePickResetsCityAndCounty) {
    UserRegister4ViewController* step = open(0);
    pickFullArea(step);
    EXPECT_EQ(areaText(step, 0), "江苏省");
    EXPECT_EQ(areaText(step, 1), "南京市");
    EXPECT_EQ(areaText(step, 2), "玄武区");
    // The cities are loaded for the picked province's id and the counties for the picked city's
    // id.
    EXPECT_EQ(server.lastRequest("common/getCities").queryValue("provinceId"), "32");
    EXPECT_EQ(server.lastRequest("common/getCounties").queryValue("cityId"), "3201");
    // Picking a city again, even the same one, resets the county to "请选择".
    pickArea(step, 1, 0);
    EXPECT_EQ(areaText(step, 2), "请选择") << "a city pick resets the county";
    pickArea(step, 2, 1);
    // A province pick after a county pick resets both the city and the county.
    pickArea(step, 0, 0);
    EXPECT_EQ(areaText(step, 0), "江苏省");
    EXPECT_EQ(areaText(step, 1), "请选择");
    EXPECT_EQ(areaText(step, 2), "请选择");
}

TEST_F(SkillAreaTest, ThreeUsesSaveChangeAndGoWhereTheyShould) {
    struct Case {
        const char* name;
        qint64 use;
        QString oldCity;
        QString path;
        int cityChanges;
    };
    const QList<Case> cases = {
        {"registration", 0, "", "login/registerWorker", 0},
        {"completion after login", 1, "", "login/completeWorker", 1},
        {"change from the tab", 2, "3205", "login/completeWorker", 1},
        {"change within the same city", 2, "3201", "login/completeWorker", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        TearDown();
        SetUp();
        // WORKER_ID 2001 is the value the registration case later expects as the user's uid.
        server.answerJson("login/registerWorker", {{"code", 0}, {"RESULT", 0}, {"WORKER_ID", 2001}});
        QXUser& user = QXUser::sharedUser();
        user.phone = "13912345678";
        user.uName = "wang_01";
        user.uNickName = "王师傅";
        user.uPwd = ThreeDES::encrypt3DES("abc123");
        // A null skill for registration lets the test check afterwards that the registration left
        // it untouched; the other uses start from "-1".
        user.uSkill = c.use == 0 ? QString() : QString("-1");
        user.CITY_ID = c.oldCity;
        if (c.use != 0)
            user.uid = "1005";
        UserRegister4ViewController* step = open(c.use);
        // Row 3 is expected to be sent as skill "3"; the skill value equals the row index.
        tapRow(step->layoutTableView(), 3); // 保养
        pickFullArea(step);
        tapNamed(step, "saveBtn");
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), c.path));
        const RecordedRequest r = server.lastRequest(c.path);
        EXPECT_EQ(r.queryValue("skill"), "3");
        EXPECT_EQ(r.queryValue("provinceId"), "32");
        EXPECT_EQ(r.queryValue("cityId"), "3201");
        EXPECT_EQ(r.queryValue("countyId"), "320102");
        if (c.use == 0) {
            EXPECT_EQ(r.queryValue("phone"), "13912345678");
            EXPECT_EQ(r.queryValue("nickname"), "王师傅");
            EXPECT_EQ(r.queryValue("name"), "wang_01");
            EXPECT_EQ(r.queryValue("passwd"), ThreeDES::encrypt3DES("abc123"));
            EXPECT_TRUE(waitMessage("注册成功。"));
            EXPECT_TRUE(
                waitUntil([&] { return nav->viewControllers().size() == 1; }, testsupport::machineTime(5000)))
                << "back to login";
            EXPECT_EQ(user.uid, "2001");
            // A successful registration stores the phone and the encrypted password as the saved
            // login.
            EXPECT_EQ(plat::UserDefaults::standard().stringValue("username"), "13912345678");
            EXPECT_EQ(plat::UserDefaults::standard().stringValue("userpwd"), ThreeDES::encrypt3DES("abc123"));
            EXPECT_TRUE(user.uSkill.isNull()) << "nothing else of the worker changes";
            EXPECT_TRUE(server.requests("login/completeWorker").isEmpty());
        } else {
            EXPECT_EQ(r.queryValue("workerId"), "1005");
            // The completion and change paths identify the worker by workerId and send no
            // password.
            EXPECT_FALSE(r.hasQuery("passwd"));
            // The user fields are updated only after the answer arrives, so the test waits on
            // uSkill before reading the rest.
            ASSERT_TRUE(waitUntil([&] { return user.uSkill == "3"; }, testsupport::machineTime(5000)));
            EXPECT_EQ(user.CITY_ID, "3201");
            EXPECT_EQ(user.uProvince, "江苏省");
            EXPECT_EQ(user.uCity, "南京市");
            EXPECT_EQ(user.uCounty, "玄武区");
            if (c.use == 1) {
                EXPECT_TRUE(waitUntil([&] { return realNameShown(); }, testsupport::machineTime(5000)))
                    << "the real-name verification opens over the completed step";
            } else {
                EXPECT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 1; },
                                      testsupport::machineTime(5000)))
                    << "the change closes";
            }
            EXPECT_TRUE(server.requests("login/registerWorker").isEmpty());
        }
        EXPECT_EQ(cityChanges, c.cityChanges);
    }
}

// Province item 1 (香港, id 81) is accepted with no city or county pick, and the save sends empty
// city and county ids and clears CITY_ID.
TEST_F(SkillAreaTest, SpecialProvinceSavesWithoutCityAndCounty) {
    QXUser::sharedUser().uid = "1005";
    UserRegister4ViewController* step = open(2);
    tapRow(step->layoutTableView(), 0);
    pickArea(step, 0, 1); // 香港
    tapNamed(step, "saveBtn");
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/completeWorker"));
    const RecordedRequest r = server.lastRequest("login/completeWorker");
    EXPECT_EQ(r.queryValue("provinceId"), "81");
    EXPECT_EQ(r.queryValue("cityId"), "");
    EXPECT_EQ(r.queryValue("countyId"), "");
    EXPECT_TRUE(
        waitUntil([&] { return QXUser::sharedUser().uSkill == "0"; }, testsupport::machineTime(5000)));
    EXPECT_EQ(QXUser::sharedUser().CITY_ID, "");
}

// Refusals, dropped connections and registrations without a usable WORKER_ID must all show the
// failure text and leave the screen, the picks, the user and the stored login as they were.
TEST_F(SkillAreaTest, FailedSavesSaySoAndKeepThePicks) {
    struct Case {
        const char* name;
        qint64 use;
        QString path;
        ScriptedAnswer answer;
        QString message;
    };
    const QList<Case> cases = {
        {"registration refused", 0, "login/registerWorker", result(1), "注册失败，请重试。"},
        {"registration unanswered", 0, "login/registerWorker", ScriptedAnswer::dropped(),
         "注册失败，请重试。"},
        // A success that does not bring the new worker's id is no registration.
        {"registered without WORKER_ID", 0, "login/registerWorker", result(0), "注册失败，请重试。"},
        {"registered with an empty WORKER_ID", 0, "login/registerWorker",
         ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}, {"WORKER_ID", ""}}), "注册失败，请重试。"},
        {"registered with WORKER_ID null", 0, "login/registerWorker",
         ScriptedAnswer::json({{"code", 0}, {"RESULT", 0}, {"WORKER_ID", QJsonValue::Null}}),
         "注册失败，请重试。"},
        {"completion refused", 1, "login/completeWorker", result(1), "用户信息保存失败，请重试。"},
        {"change unanswered", 2, "login/completeWorker", ScriptedAnswer::dropped(),
         "用户信息保存失败，请重试。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        TearDown();
        SetUp();
        server.answer(c.path, c.answer);
        // A registration starts with no uid, so a nonempty uid afterwards would mean a failed
        // registration logged someone in.
        QXUser::sharedUser().uid = c.use ? "1005" : "";
        QXUser::sharedUser().uSkill = "-1";
        UserRegister4ViewController* step = open(c.use);
        tapRow(step->layoutTableView(), 0);
        pickFullArea(step);
        step->registerAction();
        step->registerAction(); // not taken twice while the save runs
        EXPECT_TRUE(waitMessage(c.message));
        // Also when the connection closes unanswered: never sent again by itself.
        EXPECT_EQ(server.requests(c.path).size(), 1);
        EXPECT_EQ(top<UserRegister4ViewController>(), step);
        // Skill row 0 and the full area are still chosen after the failure, so the worker can
        // retry without picking again.
        EXPECT_EQ(step->serviceArray(), QList<int>({0}));
        EXPECT_EQ(areaText(step, 2), "玄武区");
        EXPECT_EQ(QXUser::sharedUser().uSkill, "-1");
        EXPECT_EQ(QXUser::sharedUser().uid, c.use ? "1005" : "")
            << "nobody logged in by a failed registration";
        EXPECT_TRUE(plat::UserDefaults::standard().stringValue("userpwd").isEmpty());
        EXPECT_TRUE(plat::UserDefaults::standard().stringValue("username").isEmpty());
        EXPECT_EQ(cityChanges, 0);
    }
}

} // namespace

namespace {

using namespace registerprobes;

// Uses the base navigation directly as the window's root, unlike SkillAreaTest, which presents its
// navigation over a separate host.
class SkillAreaInTabTest : public ScreenTest {};

// Skill row 1 and county item 1 are expected to give uSkill "1" and the county "秦淮区".
TEST_F(SkillAreaInTabTest, ACompletionOpenedOutsideTheLoginOpensTheRealNameVerificationOverItself) {
    QXUser::sharedUser().uid = "1005";
    auto* step = new UserRegister4ViewController;
    step->setSkillUsed(UserRegister4ViewController::kCompletion);
    push(step);
    tapRow(step->layoutTableView(), 1);
    pickPlace(step, step->layoutTableView(), 1, 0, 0);
    pickPlace(step, step->layoutTableView(), 1, 1, 0);
    pickPlace(step, step->layoutTableView(), 1, 2, 1);
    tapNamed(step, "saveBtn");
    ASSERT_TRUE(testsupport::waitUntil([&] { return realNameShown(); }, testsupport::machineTime(5000)));
    // The real-name screen is presented over the step; the window's root is not replaced and stays
    // the navigation.
    EXPECT_EQ(plat::Application::keyWindow()->rootViewController(), nav);
    EXPECT_EQ(QXUser::sharedUser().uSkill, "1");
    EXPECT_EQ(QXUser::sharedUser().uCounty, "秦淮区");
}

} // namespace
