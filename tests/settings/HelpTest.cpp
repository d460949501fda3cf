// Tessaly tests — "帮助": groups as closed sections opened by their headers, row heights, odd groups and a
// failed load that can be retried.
#include "settings/HelpCell.h"
#include "settings/HelpSectionView.h"
#include "settings/HomeLessionViewController.h"

#include "app/FrameProbes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

namespace {

// Builds one help group with `questions` entries, IDs 0 to n-1, whose question and answer texts
// carry `prefix` so rows from different groups can be told apart. An undefined name leaves
// TYPE_NAME out, which the odd-groups test uses to get the "其他" fallback; for example
// group(QJsonValue(), 1, "z") gives one question "z问题0" and no name.
QJsonObject group(const QJsonValue& name, int questions, const QString& prefix) {
    QJsonArray list;
    for (int i = 0; i < questions; ++i)
        list.append(QJsonObject{{"ID", i},
                                {"QUESTION", QString("%1问题%2").arg(prefix).arg(i)},
                                {"ANSWER", QString("%1答案%2").arg(prefix).arg(i)}});
    QJsonObject g{{"QUESTIONS", list}};
    if (!name.isUndefined())
        g.insert("TYPE_NAME", name);
    return g;
}

// Fixture for the help page. Each test scripts center/getHelp itself before calling open().
class HelpPage : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
    }
    void TearDown() override { frameprobes::freshRun(); }

    void open() {
        help = new HomeLessionViewController;
        auto* nav = new plat::NavigationController(new plat::ViewController);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        nav->pushViewController(help, false);
        // Waiting for the first getHelp request makes sure the page has asked before the test
        // reads its table.
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/getHelp"));
    }

    // The header of a section in view.
    HelpSectionView* header(int section) {
        HelpSectionView* found = nullptr;
        for (auto* h : help->helpTableView()->findChildren<HelpSectionView*>())
            if (h->isVisible() && h->property("section").toInt() == section)
                found = h;
        return found;
    }

    testsupport::ScriptedServer server;
    HomeLessionViewController* help = nullptr;
};

TEST_F(HelpPage, GroupsStartClosedAndOpenAndCloseOnAHeaderTap) {
    server.answerJson(
        "center/getHelp",
        {{"code", 0}, {"CODE", 0}, {"DATA", QJsonArray{group("接单", 3, "a"), group("结算", 5, "b")}}});
    open();
    EXPECT_EQ(help->navigationItem()->title(), "帮助");
    plat::TableView* table = help->helpTableView();
    // Both groups become sections, but with no rows, because every group starts closed.
    ASSERT_TRUE(waitUntil([&] { return table->numberOfSections() == 2; }));
    EXPECT_EQ(table->totalNumberOfRows(), 0);
    ASSERT_NE(header(1), nullptr);
    EXPECT_EQ(header(0)->label()->text(), "接单");
    EXPECT_EQ(header(1)->signImageName(), "binfo_bg_xia");

    frameprobes::tap(header(1));
    ASSERT_TRUE(waitUntil([&] { return table->numberOfRowsInSection(1) == 5; }));
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    // Opening reloads the section and may rebuild its header, so the header is looked up again
    // before its sign is read.
    ASSERT_TRUE(waitUntil([&] { return header(1) != nullptr; }));
    EXPECT_EQ(header(1)->signImageName(), "binfo_bg_shang");
    auto* cell = dynamic_cast<HelpCell*>(table->cellForRowAtIndexPath(plat::IndexPath::forRow(4, 1)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->label1()->text(), "b问题4");
    EXPECT_EQ(cell->label2()->text(), "b答案4");
    // A one-line answer gets the 51-point minimum row height.
    EXPECT_EQ(table->rectForRowAtIndexPath(plat::IndexPath::forRow(0, 1)).height(), 51) << "one short line";

    frameprobes::tap(header(0));
    ASSERT_TRUE(waitUntil([&] { return table->numberOfRowsInSection(0) == 3; }));
    // Opening group 0 leaves group 1 open; only a tap on group 1's own header closes it.
    EXPECT_EQ(table->numberOfRowsInSection(1), 5) << "several groups may be open at once";
    frameprobes::tap(header(1));
    ASSERT_TRUE(waitUntil([&] { return table->numberOfRowsInSection(1) == 0; }));
}

TEST_F(HelpPage, RowHeightsFollowTheAnswersWrappedHeight) {
    const double width = 375;
    // An empty answer and a one-character answer both get the 51-point minimum.
    EXPECT_EQ(HelpCell::heightForAnswer("", width), 51);
    EXPECT_EQ(HelpCell::heightForAnswer("好", width), 51);
    // 150 characters at a width of 375 wrap over several lines, so the height must grow past two
    // extra 15-point lines.
    const QString long4 = QString("很长的回答").repeated(30);
    const qreal h = HelpCell::heightForAnswer(long4, width);
    EXPECT_GT(h, 51 + 2 * 15) << "several lines at 15 points";
}

TEST_F(HelpPage, SameNamesKeepTheirOwnQuestionsAndOddGroupsDoNotBreakThePage) {
    QJsonObject notAList{{"TYPE_NAME", "坏组"}, {"QUESTIONS", "none"}};
    // Five entries produce four groups. The two "常见" groups stay separate. The nameless group
    // shows "其他". The group whose QUESTIONS is not a list keeps its name with no questions. The
    // bare string is dropped. There is no CODE key in this answer.
    server.answerJson("center/getHelp", {{"code", 0},
                                         {"DATA", QJsonArray{group("常见", 2, "x"), group("常见", 4, "y"),
                                                             group(QJsonValue(), 1, "z"), notAList,
                                                             QJsonValue("not a group")}}});
    open();
    ASSERT_TRUE(waitUntil([&] { return help->helpList().size() == 4; }));
    struct Case {
        int section;
        QString name;
        int questions;
        QString first;
    };
    for (const Case& c : {Case{0, "常见", 2, "x问题0"}, Case{1, "常见", 4, "y问题0"},
                          Case{2, "其他", 1, "z问题0"}, Case{3, "坏组", 0, ""}}) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(help->helpList().at(c.section).typeName, c.name);
        EXPECT_EQ(help->questions(c.section).size(), c.questions);
        // value(0) on an empty list gives a default question with an empty text, which matches the
        // "" case.
        EXPECT_EQ(help->questions(c.section).value(0).question, c.first);
    }
}

TEST_F(HelpPage, AFailedLoadSaysSoAndCanBeRetried) {
    // A code of 500 counts as a failed load.
    server.answerJson("center/getHelp", {{"code", 500}});
    open();
    EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("获取失败"); }));
    plat::Button* retry = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (retry = frameprobes::find<plat::Button>(help->view(), "noDataButton")); }));
    // The good answer is scripted before the retry tap so that the retried request receives it.
    server.answerJson("center/getHelp", {{"code", 0}, {"DATA", QJsonArray{group("接单", 3, "a")}}});
    frameprobes::tap(retry);
    ASSERT_TRUE(waitUntil([&] { return help->helpList().size() == 1; }));
    // Once the retry succeeds, the no-data view is removed, not just hidden.
    EXPECT_TRUE(waitUntil([&] { return frameprobes::find(help->view(), "noDataView") == nullptr; }));
}

} // namespace
