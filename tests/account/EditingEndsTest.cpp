// Tessaly tests — the nickname of the personal information and the licence plate of the vehicle form are
// upper-cased however their editing ends (return, Tab, a tap elsewhere, the tap on "保存" itself, the screen
// covered, presented over, another tab chosen, the screen left), and "保存" sends what the field shows.
#include "account/AccountProbes.h"
#include "account/MyTruckViewController.h"
#include "account/UserDetailInformationTableViewCell.h"
#include "account/UserInformationDetailViewController.h"
#include "core/model/QXUser.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"

#include <QJsonArray>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

using accountprobes::answer;
using testsupport::machineTime;
using testsupport::waitUntil;

// A single vehicle record: the same JSON feeds the server's car list and QXUser's uCar_List, so
// the truck form at index 0 shows this car.
QJsonObject carJson() {
    return {{"ID", "301"},          {"LICENCE_PLATE", "苏A1"}, {"TYPE", 1},        {"LENGTH", "4.2"},
            {"WIDTH", "1.9"},       {"HEIGHT", "1.8"},         {"LOAD", "1.5"},    {"NSURANCE", 1},
            {"CAR_COMPARTMENT", 1}, {"CAR_LICENCE_URL", ""},   {"CAR_IMG_URL", ""}};
}

// The "center/userInfo" answer, carrying a worker whose nickname is "王师傅" and the one-car list;
// answer() adds "code" 0.
QJsonObject userInfo() {
    const QJsonObject worker{{"ID", "1001"},     {"NAME", "demo"},     {"NICKNAME", "王师傅"},
                             {"IS_APPROVE", 1},  {"SKILL", "2"},       {"PROVINCE", "江苏省"},
                             {"CITY", "南京市"}, {"COUNTY", "玄武区"}, {"MARGIN", "0.00"}};
    return answer({{"CODE", 0}, {"WORKER", worker}, {"CAR_LIST", QJsonArray{carJson()}}});
}

// A form with a field that upper-cases its text when its editing ends, and the save that sends it.
struct Form {
    // Named in the SCOPED_TRACE, so a failure tells which form it came from.
    const char* name;
    std::function<plat::ViewController*()> make;
    // Returns the row whose field is tested, or null while that row is not built yet, which keeps
    // the waitUntil polling.
    std::function<UserDetailInformationTableViewCell*(plat::ViewController*)> cell;
    // lastLoadRoute is the request awaited before the form counts as loaded; saveRoute and part
    // name the request "保存" sends and the field checked in it.
    QString lastLoadRoute, saveRoute, part;
    QJsonObject saveAnswer;
};

class EditingEnds : public ::testing::Test {
protected:
    // The test body calls this again for every case, after a restart, so each form-and-way pair
    // starts from a fresh window, server script and user.
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        server.clearRequests();
        server.answerJson("center/userInfo", userInfo());
        server.answerJson("login/getWorkerAppove", answer({{"CODE", 0}, {"APPROVE_STATE", 1}}));
        QXUser& user = QXUser::sharedUser();
        user.uid = "1001";
        user.uSkill = "2";
        user.uCar_List = {CarMessage::fromJson(carJson())};
        // The screens stand in the first of two tabs, as "我的" does.
        nav = new plat::NavigationController(new plat::ViewController);
        tabs = new plat::TabBarController;
        tabs->setViewControllers({nav, new plat::ViewController});
        window = plat::Application::keyWindow();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
    }
    // freshRun() again, so no screen or window outlives the test.
    void TearDown() override { frameprobes::freshRun(); }

    // A tap at the widget's centre, delivered through the window as a finger's would be.
    void tapOn(QWidget* w) {
        ASSERT_NE(w, nullptr);
        // The click goes through the window at the widget's centre, so hit testing and focus
        // change happen as they would for a real touch.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          w->mapTo(window, w->rect().center()));
        // spin(0) runs queued events, so focus changes and editing-end handlers finish before the
        // next step.
        testsupport::spin(0);
    }

    static QList<Form> forms() {
        return {
            {"nickname", [] { return new UserInformationDetailViewController; },
             [](plat::ViewController* s) {
                 auto* detail = static_cast<UserInformationDetailViewController*>(s);
                 // rowOf() returns a negative number when no row is titled "昵称", and that becomes
                 // a null cell.
                 const int row = detail->rowOf("昵称");
                 return row < 0 ? nullptr
                                : qobject_cast<UserDetailInformationTableViewCell*>(
                                      detail->layoutTableView()->cellForRowAtIndexPath({0, row}));
             },
             "login/getWorkerAppove", "login/modifyWorker", "nickname", answer({{"RESULT", 3}})},
            {"licence plate",
             [] {
                 auto* form = new MyTruckViewController;
                 // Editing the existing car at index 0 (carJson), not adding one, so "保存" goes to
                 // "center/carInfo".
                 form->setAdd(false);
                 form->setCarIndex(0);
                 return form;
             },
             [](plat::ViewController* s) {
                 return qobject_cast<UserDetailInformationTableViewCell*>(
                     static_cast<MyTruckViewController*>(s)->layoutTableView()->cellForRowAtIndexPath(
                         {0, MyTruckViewController::PlateRow}));
             },
             "center/userInfo", "center/carInfo", "licencePlate", answer({{"CODE", 1}})},
        };
    }

    testsupport::ScriptedServer server;
    plat::Window* window = nullptr;
    // QPointer turns null if a restart deletes the controllers, instead of leaving a dangling
    // pointer.
    QPointer<plat::TabBarController> tabs;
    QPointer<plat::NavigationController> nav;
};

TEST_F(EditingEnds, TheFieldIsUpperCasedAndSavedAsShownHoweverItsEditingEnds) {
    struct Way {
        const char* name;
        std::function<void(plat::ViewController*, UserDetailInformationTableViewCell*)> end;
        // False for a way that leaves the screen, since there is then no "保存" to tap.
        bool screenStays = true;
    };
    const QList<Way> ways = {
        {"return",
         [](plat::ViewController*, UserDetailInformationTableViewCell* c) {
             QTest::keyClick(c->userValue(), Qt::Key_Return);
         }},
        {"tab", [](plat::ViewController*,
                   UserDetailInformationTableViewCell* c) { QTest::keyClick(c->userValue(), Qt::Key_Tab); }},
        {"a tap on the row's title",
         [this](plat::ViewController*, UserDetailInformationTableViewCell* c) { tapOn(c->userName()); }},
        {"the tap on 保存 itself", [](plat::ViewController*, UserDetailInformationTableViewCell*) {}},
        {"covered by a pushed screen, then back",
         [this](plat::ViewController*, UserDetailInformationTableViewCell*) {
             // Pushed and popped without animation, so the field's screen is covered and shown
             // again at once.
             nav->pushViewController(new plat::ViewController, false);
             nav->popViewController(false);
         }},
        {"presented over, then dismissed",
         [](plat::ViewController* s, UserDetailInformationTableViewCell*) {
             auto* presented = new plat::ViewController;
             s->presentViewController(presented, false);
             presented->dismissViewController(false);
         }},
        {"another tab, then back",
         [this](plat::ViewController*, UserDetailInformationTableViewCell*) {
             tabs->setSelectedIndex(1);
             tabs->setSelectedIndex(0);
         }},
        {"the screen left",
         [this](plat::ViewController*, UserDetailInformationTableViewCell*) {
             nav->popViewController(false);
         },
         false},
    };
    // 2 forms × 8 ways gives 16 cases, each rebuilt from scratch.
    for (const Form& form : forms()) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(form.name) + ", " + way.name);
            frameprobes::restart();
            SetUp();
            plat::ViewController* screen = form.make();
            screen->setHidesBottomBarWhenPushed(true); // as "我的" pushes it
            nav->pushViewController(screen, false);
            // The form counts as loaded only after its load route is requested once.
            ASSERT_TRUE(server.waitForRequests(1, machineTime(5000), form.lastLoadRoute));
            // The load's overlay has gone.
            ASSERT_TRUE(waitUntil([&] { return plat::ProgressOverlay::overlaysOn(window).isEmpty(); },
                                  machineTime(5000)));
            UserDetailInformationTableViewCell* cell = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (cell = form.cell(screen)) && cell->isVisible(); },
                                  machineTime(5000)));
            testsupport::spin(50); // the load's reload has laid out the rows
            // Fetched again after the reload; the QPointer shows whether that widget survives what
            // follows.
            QPointer<plat::TextField> field = form.cell(screen)->userValue();
            cell = form.cell(screen);
            tapOn(field);
            ASSERT_TRUE(field->hasFocus());
            // selectAll() makes the typing replace the loaded value ("王师傅" or "苏A1") instead of
            // appending to it.
            field->selectAll();
            QTest::keyClicks(field, "abc");
            ASSERT_EQ(field->text(), "abc") << "typed as it is until its editing ends";

            way.end(screen, cell);
            // The way must not have destroyed the field while the screen stayed alive.
            ASSERT_TRUE(field);
            if (std::string(way.name) != "the tap on 保存 itself") {
                EXPECT_EQ(field->text(), "ABC");
            }
            if (!way.screenStays)
                continue;
            testsupport::spin(0);
            // After a return of the screen (a reload included) the field still shows it.
            ASSERT_TRUE(waitUntil([&] { return plat::ProgressOverlay::overlaysOn(window).isEmpty(); },
                                  machineTime(5000)));
            testsupport::spin(50);
            // Fetched again because a reload on the screen's return may rebuild the cells.
            field = form.cell(screen)->userValue();

            // Scripted before the tap, so the save is answered as soon as it is sent.
            server.answerJson(form.saveRoute, form.saveAnswer);
            tapOn(screen->view()->findChild<plat::Button*>("saveButton"));
            ASSERT_TRUE(server.waitForRequests(1, machineTime(5000), form.saveRoute));
            // The sent part must be upper-cased; for the "保存" way this shows that the save tap
            // ends the editing before the value is read.
            EXPECT_EQ(server.lastRequest(form.saveRoute).field(form.part), "ABC");
            EXPECT_EQ(field->text(), "ABC") << "sent as shown";
        }
    }
}

} // namespace
