// Tessaly tests — personal information: rows from "center/userInfo" and "login/getWorkerAppove", the
// approval texts and routing, the avatar upload and the profile save.
#include "account/AccountProbes.h"
#include "account/UserDetailInformationTableViewCell.h"
#include "account/UserInformationDetailViewController.h"
#include "account/UserRealName1ViewController.h"
#include "account/UserRegister4ViewController.h"
#include "app/SelectPlacesViewController.h"
#include "core/model/PlaceData.h"
#include "core/model/QXUser.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/ImageView.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using accountprobes::answer;
using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

// Tests the personal information screen against a scripted server. The helper builds a
// center/userInfo answer from a default worker record with overrides and a car list. The fixture
// seeds the shared user and a navigation stack. open scripts both load endpoints before pushing
// the screen, since the approval query follows a successful record load. Rows are reached by title
// through rowOf and cellOf. The tests cover the rows, approval routing, a failed load, the save
// with its area and nickname rules, the avatar upload, and a typed nickname surviving reloads.
QJsonObject userInfo(const QJsonObject& workerFields = {}, int cars = 0) {
    QJsonObject worker{{"ID", "1001"},         {"NAME", "demo"},
                       {"NICKNAME", "王师傅"}, {"IS_APPROVE", 1},
                       {"SKILL", "2"},         {"PROVINCE", "江苏省"},
                       {"CITY", "南京市"},     {"COUNTY", "玄武区"},
                       {"MARGIN", "0.00"},     {"HEADIMGURL", "http://127.0.0.1:1/a.jpg"}};
    // Each override replaces or adds one key; for example, {MARGIN, 100} replaces the default 0.00
    // and makes the deposit row appear.
    for (auto it = workerFields.begin(); it != workerFields.end(); ++it)
        worker.insert(it.key(), it.value());
    QJsonArray list;
    // Car entries get IDs from 300 up and plates ending in their index, so cars=1 yields one entry
    // with ID 300.
    for (int i = 0; i < cars; ++i)
        list.append(
            QJsonObject{{"ID", QString::number(300 + i)}, {"LICENCE_PLATE", "苏A1234" + QString::number(i)}});
    // CODE 0 marks the load as successful; WORKER and CAR_LIST carry the record.
    return answer({{"CODE", 0}, {"WORKER", worker}, {"CAR_LIST", list}});
}

class PersonalInformation : public ::testing::Test {
protected:
    // The seeded user matches the default record's skill and area. CITY_ID 3201 is the value the
    // area tests expect to stay until a save succeeds. The stored username feeds the login account
    // row.
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        // Requests are cleared here so counts start at zero, including when a loop reruns SetUp.
        server.clearRequests();
        QXUser& user = QXUser::sharedUser();
        user.uid = "1001";
        user.phone = "13800000000";
        user.uSkill = "2";
        user.uProvince = "江苏省";
        user.uCity = "南京市";
        user.uCounty = "玄武区";
        user.CITY_ID = "3201";
        plat::UserDefaults::standard().setValue("username", "demo");
        nav = accountprobes::showStack();
    }
    void TearDown() override {
        accountprobes::resetPhotos();
        frameprobes::freshRun();
    }
    // Both answers must be scripted before the push, because pushing starts the load. Waiting for
    // the approval request means the record load already succeeded, and the short spin lets its
    // answer lay out the rows. Callers wrap this in ASSERT_NO_FATAL_FAILURE so a failed wait ends
    // the test.
    void open(const QJsonObject& info,
              const QJsonObject& approve = answer({{"CODE", 0}, {"APPROVE_STATE", 1}})) {
        server.answerJson("center/userInfo", info);
        server.answerJson("login/getWorkerAppove", approve);
        detail = new UserInformationDetailViewController;
        nav->pushViewController(detail, false);
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/getWorkerAppove"));
        testsupport::spin(50);
    }
    QString value(const QString& title) {
        auto* cell = cellOf(title);
        return cell ? cell->userValue()->text() : QString("<none>");
    }
    // rowOf gives -1 for a title with no row, which maps to nullptr; all rows live in section 0.
    UserDetailInformationTableViewCell* cellOf(const QString& title) {
        const int row = detail->rowOf(title);
        return row < 0 ? nullptr
                       : qobject_cast<UserDetailInformationTableViewCell*>(
                             detail->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath{0, row}));
    }
    // Finds the save button by its object name saveButton inside the screen's view.
    void tapSave() { frameprobes::tap(detail->view()->findChild<plat::Button*>("saveButton")); }

    testsupport::ScriptedServer server;
    plat::NavigationController* nav = nullptr;
    UserInformationDetailViewController* detail = nullptr;
};

// With MARGIN 0.00 there are 9 rows and no deposit row. With MARGIN 100 the deposit row is
// inserted at index 5, shown as 100.00元, and moves the phone row to 6. One car and no licence URL
// give the added and upload texts; the second record flips both.
TEST_F(PersonalInformation, RowsShowTheLoadedRecordAndTheDepositRowMovesTheRest) {
    ASSERT_NO_FATAL_FAILURE(open(userInfo({{"MARGIN", "0.00"}}, 1)));
    EXPECT_EQ(server.lastRequest("center/userInfo").queryValue("workerId"), "1001");
    EXPECT_EQ(detail->userNameArray().size(), 9);
    EXPECT_EQ(detail->rowOf("保证金"), -1);
    EXPECT_EQ(value("登录帐号"), "demo");
    EXPECT_EQ(value("用户名"), "demo");
    EXPECT_EQ(value("昵称"), "王师傅");
    EXPECT_EQ(value("身份证信息"), "已认证");
    EXPECT_EQ(value("手机号码"), "13800000000");
    EXPECT_EQ(value("服务区域"), "江苏省,南京市,玄武区");
    EXPECT_EQ(value("驾驶证信息"), "点击上传");
    EXPECT_EQ(value("车辆信息"), "已添加");
    EXPECT_EQ(QXUser::sharedUser().uHeadImage, "http://127.0.0.1:1/a.jpg");

    // restart plus SetUp gives the second record a new stack and a new screen within the same
    // test.
    frameprobes::restart();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(open(userInfo({{"MARGIN", 100}, {"DRIVING_LICENCE_URL", "http://h/l.jpg"}})));
    EXPECT_EQ(detail->userNameArray().size(), 10);
    EXPECT_EQ(detail->rowOf("保证金"), 5);
    EXPECT_EQ(detail->rowOf("手机号码"), 6);
    EXPECT_EQ(value("保证金"), "100.00元");
    EXPECT_EQ(value("驾驶证信息"), "已上传");
    EXPECT_EQ(value("车辆信息"), "点击添加");
}

// APPROVE_STATE and NEED_DEPOSIT pick the text; only an upper-case Y with state 0 asks for the
// deposit. A shown arrow marks a tappable row. Tapping either presents the real-name screen, or
// pushes the skill step in completion mode when the skill is -1 or the area is empty. A verified
// or in-review worker goes nowhere.
TEST_F(PersonalInformation, ApprovalTextsArrowsAndRouting) {
    struct Case {
        const char* name;
        int approve;
        QString needDeposit, skill;
        QString text;
        bool arrow, opensRealName;
        QJsonObject area;
    };
    const QJsonObject noArea{{"PROVINCE", ""}, {"CITY", ""}, {"COUNTY", ""}};
    const QList<Case> cases = {
        {"in review, deposit due", 0, "Y", "2", "您尚未缴纳保证金", true, true, {}},
        {"in review, lower-case y is no deposit", 0, "y", "2", "审核中", false, false, {}},
        {"verified", 1, "N", "2", "已认证", false, false, {}},
        {"failed, default team", 2, "N", "5", "认证失败", true, true, {}},
        {"failed, no skill goes to the skill step", 2, "N", "-1", "认证失败", true, false, {}},
        {"not verified, no area goes to the skill step", 3, "N", "1", "未认证", true, false, noArea},
        {"not verified with skill and area", 3, "N", "1", "未认证", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        // The area override seeds the fields, so only the no-area case blanks province, city and
        // county.
        QJsonObject fields = c.area;
        fields.insert("IS_APPROVE", c.approve);
        fields.insert("SKILL", c.skill);
        ASSERT_NO_FATAL_FAILURE(open(userInfo(fields), answer({{"CODE", 0},
                                                               {"APPROVE_STATE", QString::number(c.approve)},
                                                               {"NEED_DEPOSIT", c.needDeposit}})));
        EXPECT_EQ(value("身份证信息"), c.text);
        EXPECT_EQ(!cellOf("身份证信息")->arrowImgView()->isHidden(), c.arrow);
        // The shared user's atype takes the approval state as a number.
        EXPECT_EQ(QXUser::sharedUser().atype, quint64(c.approve));
        detail->didSelectRowAtIndexPath(detail->layoutTableView(),
                                        plat::IndexPath{0, detail->rowOf("身份证信息")});
        bool presented = false;
        for (plat::ViewController* p : frameprobes::presentedChain(nav))
            presented = presented || frameprobes::presentedRoot<UserRealName1ViewController>(p) != nullptr;
        EXPECT_EQ(presented, c.opensRealName);
        const bool skillStep =
            qobject_cast<UserRegister4ViewController*>(nav->topViewController()) != nullptr;
        // Whether the skill step is expected comes from the case name containing skill step, so
        // renaming a case changes what it checks.
        EXPECT_EQ(skillStep, QString(c.name).contains("skill step"));
        if (skillStep) {
            EXPECT_EQ(qobject_cast<UserRegister4ViewController*>(nav->topViewController())->skillUsed(),
                      UserRegister4ViewController::kCompletion);
        }
    }
}

// CODE 2 on the record load shows the failure message, and the approval query is never sent.
TEST_F(PersonalInformation, FailedLoadSaysSoAndSkipsTheApprovalQuery) {
    server.answerJson("center/userInfo", answer({{"CODE", 2}}));
    detail = new UserInformationDetailViewController;
    nav->pushViewController(detail, false);
    ASSERT_TRUE(waitUntil([] { return frameprobes::messageShown("获取用户详细信息失败，请重试。"); }));
    testsupport::spin(50);
    EXPECT_EQ(server.requests("login/getWorkerAppove").size(), 0);
}

// A picked area shows in its row at once. It changes CITY_ID and posts kNotifyCityDidChange only
// after a save answered RESULT 0; a reload before that, or a refused save, leaves both untouched.
TEST_F(PersonalInformation, SaveSendsTheNicknameAsTypedAndTheAreaAppliesOnlyAfterSuccess) {
    ASSERT_NO_FATAL_FAILURE(open(userInfo()));
    int cityPosts = 0;
    QObject observer;
    plat::NotificationCenter::defaultCenter().addObserver(&observer, "kNotifyCityDidChange",
                                                          [&](const plat::Notification&) { ++cityPosts; });
    PlaceData place;
    place.provinceId = "32";
    place.provinceName = "江苏省";
    place.cityId = "3205";
    place.cityName = "苏州市";
    place.countryId = "320505";
    place.countryName = "虎丘区";
    detail->selectPlacesDidFinish(place);
    EXPECT_EQ(value("服务区域"), "江苏省,苏州市,虎丘区");
    detail->getUserMoreInformation();
    // The reload's second approval request marks it done; the spin lets any late change to the
    // user land before the check.
    ASSERT_TRUE(server.waitForRequests(2, testsupport::machineTime(5000), "login/getWorkerAppove"));
    testsupport::spin(200);
    EXPECT_EQ(QXUser::sharedUser().CITY_ID, "3201") << "not before it is saved";
    EXPECT_EQ(cityPosts, 0);

    plat::TextField* nickname = cellOf("昵称")->userValue();
    nickname->setFocus();
    nickname->selectAll();
    QTest::keyClicks(nickname, "abc");
    ASSERT_EQ(nickname->text(), "abc");
    // A refused save changes nothing.
    server.answerJson("login/modifyWorker", answer({{"RESULT", 3}}));
    tapSave();
    ASSERT_TRUE(waitUntil([] { return frameprobes::toastShown("更新失败"); }));
    EXPECT_EQ(QXUser::sharedUser().CITY_ID, "3201");
    EXPECT_EQ(cityPosts, 0);

    server.answerJson("login/modifyWorker", answer({{"RESULT", 0}}));
    tapSave();
    ASSERT_TRUE(waitUntil([] { return frameprobes::toastShown("更新成功"); }));
    const testsupport::RecordedRequest r = server.lastRequest("login/modifyWorker");
    // Exactly these five parts are sent, with the area ids taken from the picked place, for
    // example cityId 3205 and countyId 320505.
    EXPECT_EQ(accountprobes::partNames(r),
              (QStringList{"cityId", "countyId", "nickname", "provinceId", "workerId"}));
    EXPECT_EQ(r.field("nickname"), "ABC") << "the tap on 保存 ends the editing: sent as the field shows it";
    EXPECT_EQ(r.field("cityId"), "3205");
    EXPECT_EQ(r.field("countyId"), "320505");
    EXPECT_EQ(QXUser::sharedUser().CITY_ID, "3205");
    // Exactly one city notification, from the successful save only.
    EXPECT_EQ(cityPosts, 1);
    // The screen reloads after the save; the area shows once the reload has laid out its rows.
    EXPECT_TRUE(waitUntil([&] { return value("服务区域") == "江苏省,苏州市,虎丘区"; },
                          testsupport::machineTime(5000)))
        << value("服务区域").toStdString();
}

// Each of three ways to end editing upper-cases the field. A refused save, a reload and a
// successful save then all keep and send that text.
TEST_F(PersonalInformation, ANicknameIsUpperCasedWhenItsEditingEndsAndSavedAsShown) {
    enum class End { Return, FocusElsewhere, FocusCleared };
    const QList<QPair<const char*, End>> ends = {{"return", End::Return},
                                                 {"focus on another field", End::FocusElsewhere},
                                                 {"focus cleared", End::FocusCleared}};
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        frameprobes::restart();
        SetUp();
        // Scripted before open so the first save in each case is refused.
        server.answerJson("login/modifyWorker", answer({{"RESULT", 3}}));
        ASSERT_NO_FATAL_FAILURE(open(userInfo()));
        plat::TextField* nickname = cellOf("昵称")->userValue();
        nickname->setFocus();
        nickname->selectAll();
        QTest::keyClicks(nickname, "abc");
        ASSERT_EQ(nickname->text(), "abc") << "typed as it is until its editing ends";
        switch (end) {
        case End::Return:
            QTest::keyClick(nickname, Qt::Key_Return);
            break;
        case End::FocusElsewhere: {
            // A temporary field inside the screen's view takes the focus; spin(0) handles the
            // focus change before that field goes out of scope at the end of the case.
            plat::TextField other(detail->view());
            other.show();
            other.setFocus();
            testsupport::spin(0);
            break;
        }
        case End::FocusCleared:
            nickname->clearFocus();
            break;
        }
        EXPECT_EQ(nickname->text(), "ABC");

        // A reload (here after a refused save) keeps what the field shows, and the save sends it.
        tapSave();
        ASSERT_TRUE(waitUntil([] { return frameprobes::toastShown("更新失败"); }));
        EXPECT_EQ(server.lastRequest("login/modifyWorker").field("nickname"), "ABC");
        // The count before the reload lets the wait detect the new load request, whatever earlier
        // loads there were.
        const int loads = int(server.requests("center/userInfo").size());
        detail->getUserMoreInformation();
        ASSERT_TRUE(waitUntil([&] { return server.requests("center/userInfo").size() > loads; }));
        testsupport::spin(100);
        // The reload keeps the field's ABC instead of the record's stored nickname.
        EXPECT_EQ(value("昵称"), "ABC");
        server.answerJson("login/modifyWorker", answer({{"RESULT", 0}}));
        tapSave();
        ASSERT_TRUE(waitUntil([] { return frameprobes::toastShown("更新成功"); }));
        EXPECT_EQ(server.lastRequest("login/modifyWorker").field("nickname"), "ABC");
    }
}

// Even an unedited stored nickname is upper-cased when its field loses focus; the reload and the
// save then keep the upper-cased text.
TEST_F(PersonalInformation, LeavingAStoredNicknameUpperCasesWhatIsShownAndSent) {
    ASSERT_NO_FATAL_FAILURE(open(userInfo({{"NICKNAME", "wang"}})));
    plat::TextField* nickname = cellOf("昵称")->userValue();
    ASSERT_EQ(nickname->text(), "wang");
    nickname->setFocus();
    nickname->clearFocus();
    EXPECT_EQ(nickname->text(), "WANG");
    // What the field shows is what a reload keeps and "保存" sends.
    detail->getUserMoreInformation();
    // Two loads: the open and this reload.
    ASSERT_TRUE(server.waitForRequests(2, testsupport::machineTime(5000), "center/userInfo"));
    testsupport::spin(100);
    EXPECT_EQ(value("昵称"), "WANG");
    server.answerJson("login/modifyWorker", answer({{"RESULT", 0}}));
    tapSave();
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/modifyWorker"));
    EXPECT_EQ(server.lastRequest("login/modifyWorker").field("nickname"), "WANG");
}

// With nothing changed the save sends only workerId, and RESULT 1 shows the default-team toast.
TEST_F(PersonalInformation, SaveWithoutChangesAndTheDefaultTeam) {
    ASSERT_NO_FATAL_FAILURE(open(userInfo({{"NICKNAME", ""}})));
    server.answerJson("login/modifyWorker", answer({{"RESULT", 1}}));
    tapSave();
    ASSERT_TRUE(waitUntil([] { return frameprobes::toastShown("默认团队不能修改个人信息"); }));
    EXPECT_EQ(accountprobes::partNames(server.lastRequest("login/modifyWorker")), QStringList{"workerId"});
}

// Row 0 opens a sheet. Pressing its first button takes the scripted photo and uploads it at once
// as the file part headImgUrl. CODE 0 reloads the record and posts KUSERINFORMATIONUPDATE; CODE 1
// shows the failure toast and posts nothing, so updates stays 1 across both passes.
TEST_F(PersonalInformation, AvatarIsUploadedAtOnce) {
    ASSERT_NO_FATAL_FAILURE(open(userInfo()));
    accountprobes::answerPhotos(accountprobes::photo());
    int updates = 0;
    QObject observer;
    plat::NotificationCenter::defaultCenter().addObserver(&observer, "KUSERINFORMATIONUPDATE",
                                                          [&](const plat::Notification&) { ++updates; });
    for (const auto& [answerObject, uploaded] :
         {std::pair{answer({{"CODE", 0}}), true}, std::pair{answer({{"CODE", 1}}), false}}) {
        server.answerJson("login/modifyWorker", answerObject);
        const int before = int(server.requests("center/userInfo").size());
        detail->didSelectRowAtIndexPath(detail->layoutTableView(), plat::IndexPath{0, 0});
        plat::ActionSheet* sheet = accountprobes::openSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->buttonTitle(0), "拍照");
        EXPECT_EQ(sheet->buttonTitle(1), "从相册选择");
        sheet->pressButton(0);
        // Requests accumulate across passes: the first pass expects 1 upload, the second 2.
        ASSERT_TRUE(
            waitUntil([&] { return server.requests("login/modifyWorker").size() == (uploaded ? 1 : 2); }));
        const testsupport::RecordedRequest r = server.lastRequest("login/modifyWorker");
        EXPECT_EQ(accountprobes::partNames(r), (QStringList{"file:headImgUrl", "workerId"}));
        if (uploaded) {
            ASSERT_TRUE(waitUntil([&] { return server.requests("center/userInfo").size() > before; }));
            EXPECT_EQ(updates, 1);
        } else {
            ASSERT_TRUE(waitUntil([] { return frameprobes::toastShown("上传失败"); }));
            EXPECT_EQ(updates, 1);
        }
    }
}

// Builds the ID and NAME rows that the province, city and county endpoints return.
QJsonArray placeRows(const QList<QPair<QString, QString>>& rows) {
    QJsonArray out;
    for (const auto& [id, name] : rows)
        out.append(QJsonObject{{"ID", id}, {"NAME", name}});
    return out;
}

// Scrolls the row to the top, then clicks its center, moved from content coordinates into the view
// by subtracting the content offset. The ASSERT returns only from this helper.
void tapTableRow(plat::TableView* table, int row) {
    ASSERT_NE(table, nullptr);
    const plat::IndexPath path{0, row};
    table->scrollToRowAtIndexPath(path, plat::TableView::ScrollPosition::Top);
    QTest::mouseClick(table, Qt::LeftButton, {},
                      table->rectForRowAtIndexPath(path).center() - table->contentOffset().toPoint());
}

// A nickname typed but not saved must survive the reload after either a picked area or a new
// avatar, and the next save must send it. Once a save succeeds, typedNickname is cleared and the
// row follows the server again.
TEST_F(PersonalInformation, ATypedNicknameOutlivesTheReloadsAndIsWhatTheSaveSends) {
    enum Trigger { PickedArea, NewAvatar };
    const QList<QPair<const char*, Trigger>> triggers = {{"a picked service area", PickedArea},
                                                         {"a new avatar", NewAvatar}};
    for (const auto& [name, trigger] : triggers) {
        SCOPED_TRACE(name);
        frameprobes::restart();
        SetUp();
        PlaceData::shareInstance().clearData();
        server.answerJson("common/getProvinces",
                          answer({{"RESULT", 0}, {"PROVINCE_LIST", placeRows({{"32", "江苏省"}})}}));
        server.answerJson("common/getCities",
                          answer({{"RESULT", 0}, {"CITY_LIST", placeRows({{"3205", "苏州市"}})}}));
        server.answerJson("common/getCounties",
                          answer({{"RESULT", 0}, {"COUNTY_LIST", placeRows({{"320505", "虎丘区"}})}}));
        // Both CODE and RESULT are 0 because, in the other tests, the avatar upload reads CODE and
        // the save reads RESULT.
        server.answerJson("login/modifyWorker", answer({{"CODE", 0}, {"RESULT", 0}}));
        accountprobes::answerPhotos(accountprobes::photo());
        ASSERT_NO_FATAL_FAILURE(open(userInfo()));
        ASSERT_EQ(value("昵称"), "王师傅");

        plat::TextField* nickname = cellOf("昵称")->userValue();
        nickname->setFocus();
        nickname->selectAll();
        QTest::keyClick(nickname, Qt::Key_Backspace);
        nickname->insert("李师傅"); // what the keyboard commits
        const int loads = int(server.requests("center/userInfo").size());

        if (trigger == PickedArea) {
            tapTableRow(detail->layoutTableView(), detail->rowOf("服务区域"));
            // The picker goes through three levels, sType 0 to 2. Each tap waits until that level
            // has loaded its single scripted row, so it never hits an empty table.
            for (int level = 0; level < 3; ++level) {
                SelectPlacesViewController* picker = nullptr;
                ASSERT_TRUE(waitUntil([&] {
                    picker = qobject_cast<SelectPlacesViewController*>(nav->topViewController());
                    return picker && picker->sType() == uint(level) && picker->tbView() &&
                           picker->tbView()->numberOfRowsInSection(0) == 1;
                }));
                tapTableRow(picker->tbView(), 0);
            }
            ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == detail; }));
        } else {
            tapTableRow(detail->layoutTableView(), 0);
            plat::ActionSheet* sheet = accountprobes::openSheet();
            ASSERT_NE(sheet, nullptr);
            sheet->pressButton(0);
            ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/modifyWorker"));
        }
        // The screen reloads the stored record (still the old nickname) and lays out its rows again.
        ASSERT_TRUE(waitUntil([&] { return server.requests("center/userInfo").size() > loads; }));
        // The second approval query shows that the reload reached its row layout.
        ASSERT_TRUE(waitUntil([&] { return server.requests("login/getWorkerAppove").size() >= 2; }));
        testsupport::spin(100);
        EXPECT_EQ(value("昵称"), "李师傅");
        EXPECT_EQ(cellOf("昵称")->userValue()->text(), "李师傅");

        // Cleared so the wait below counts only the save, not the avatar upload already recorded.
        server.clearRequests();
        tapSave();
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/modifyWorker"));
        EXPECT_EQ(server.lastRequest("login/modifyWorker").field("nickname"), "李师傅")
            << "what the worker sees";
        ASSERT_TRUE(waitUntil([] { return frameprobes::toastShown("更新成功"); }));
        // Saved: from now on the row shows what the server holds.
        server.answerJson("center/userInfo", userInfo({{"NICKNAME", "李师傅"}}));
        ASSERT_TRUE(waitUntil([&] { return !detail->typedNickname().has_value(); }));
        // Back to the root before the next case restarts.
        nav->popToRootViewController(false);
        testsupport::spin(10);
    }
}

} // namespace
