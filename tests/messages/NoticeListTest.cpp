// Tessaly tests — the notice list: the banner row, paging with a failed page and a stale answer, and the
// notice web page's signed address.
#include "messages/NoticeViewController.h"

#include "app/FrameProbes.h"
#include "app/QXBannarsView.h"
#include "messages/NoticeCell.h"
#include "messages/NoticeDetailViewController.h"
#include "messages/NoticeWebDetailViewController.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Label.h"
#include "platform/widgets/TableView.h"
#include "support/ScriptedServer.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

// Builds one notice with a numbered title and a fixed time. The CAROUSEL key is added only when an
// image string is passed, so notice(id) has no picture key at all, while notice(id, "") carries an
// empty one.
QJsonObject notice(int id, const QString& image = QString()) {
    QJsonObject n{{"ID", id}, {"TITLE", QString("公告%1").arg(id)}, {"CREATE_TIME", "2026-12-01 08:00:00"}};
    if (!image.isNull())
        n.insert("CAROUSEL", image);
    return n;
}

// Builds a list answer holding `count` notices numbered from `first`, so page(100, 7) gives IDs
// 100 to 106. It puts `carousel` under CAROUSEL_LIST, which is an empty array unless one is given.
QJsonObject page(int first, int count, const QJsonArray& carousel = {}) {
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(notice(first + i));
    return {{"code", 0}, {"RESULT", 0}, {"NOTIC_LIST", list}, {"CAROUSEL_LIST", carousel}};
}

class NoticeList : public ::testing::Test {
protected:
    // Each test starts from frameprobes::freshRun, and TearDown calls it again so nothing carries
    // into the next test. Every request the controller makes goes to the scripted server.
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
    }
    void TearDown() override { frameprobes::freshRun(); }

    // The tests script their answers before calling open and only then wait on the list. A new
    // controller and navigation controller are built on each call, so the loop in the failed-load
    // test gets a fresh list every round.
    void open() {
        list = new NoticeViewController;
        nav = new plat::NavigationController(list);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    // Returns the cell at row r of section 0, or null while that row is not there yet. That is why
    // the tests wait on row(0) != nullptr before touching a cell.
    plat::TableViewCell* row(int r) {
        return list->tbView()->cellForRowAtIndexPath(plat::IndexPath::forRow(r, 0));
    }

    testsupport::ScriptedServer server;
    NoticeViewController* list = nullptr;
    plat::NavigationController* nav = nullptr;
};

TEST_F(NoticeList, FiveNoticesWithoutBannersShowTheFixedPicture) {
    server.answerJson("platform/getNoticeList", page(1, 5));
    open();
    ASSERT_TRUE(waitUntil([&] { return list->messageList().size() == 5; }));
    EXPECT_EQ(list->title(), "公告");
    EXPECT_EQ(server.lastRequest("platform/getNoticeList").queryValue("pageSize"), "20");
    // Five notices plus the head row at index 0 make 6 rows. The notices sit in rows 1 to 5.
    EXPECT_EQ(list->tbView()->numberOfRowsInSection(0), 6);
    ASSERT_NE(row(0), nullptr);
    EXPECT_TRUE(plat::viewWithTag(row(0), NoticeViewController::kBannerImageTag)->isVisibleTo(row(0)));
    EXPECT_FALSE(plat::viewWithTag(row(0), NoticeViewController::kCarouselTag)->isVisibleTo(row(0)));
    auto* cell = dynamic_cast<NoticeCell*>(row(1));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), "公告1");
    EXPECT_EQ(cell->timeLabel()->text(), "2026-12-01 08:00:00");
    // Five notices are fewer than the requested page size of 20, so paging is closed after the
    // first page.
    EXPECT_TRUE(list->tbView()->hasNoMoreData());
}

TEST_F(NoticeList, AFailedFirstLoadKeepsTheHeadRowWithTheFixedPicture) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
    };
    for (const Case& c : {Case{"refused answer", ScriptedAnswer::json({{"code", 500}})},
                          Case{"no answer", ScriptedAnswer::dropped()}}) {
        SCOPED_TRACE(c.name);
        // Clearing the requests makes waitForRequests(1, ...) count only this case's request.
        server.clearRequests();
        server.answer("platform/getNoticeList", c.answer);
        open();
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "platform/getNoticeList"));
        ASSERT_TRUE(waitUntil([&] { return !list->tbView()->isRefreshing() && row(0) != nullptr; }))
            << "the list shows its head row";
        // With no notices the head row is the only row. It still shows the fixed picture and not
        // the carousel.
        EXPECT_EQ(list->tbView()->numberOfRowsInSection(0), 1);
        EXPECT_TRUE(plat::viewWithTag(row(0), NoticeViewController::kBannerImageTag)->isVisibleTo(row(0)));
        EXPECT_FALSE(plat::viewWithTag(row(0), NoticeViewController::kCarouselTag)->isVisibleTo(row(0)));
    }
}

TEST_F(NoticeList, PagingBannersFromPageOneAndAFailedPage) {
    // Counts page-2 requests so only the first one gets code 500. The retry is answered normally.
    std::atomic<int> page2Calls{0};
    server.handle("platform/getNoticeList", [&](const RecordedRequest& r) {
        const int p = r.queryValue("currPage").toInt();
        if (p == 2 && page2Calls++ == 0)
            return ScriptedAnswer::json({{"code", 500}});
        // Every page names banners; one of page 1's has no picture.
        const QJsonArray banners{notice(100 * p + 1, "http://127.0.0.1:1/a.jpg"), notice(100 * p + 2, ""),
                                 notice(100 * p + 3, "http://127.0.0.1:1/c.jpg")};
        // Page p numbers its notices from 100*p. Page 1 is a full 20, so more may follow; page 2
        // holds 7, which ends paging. Page 1's banners are IDs 101, 102 and 103.
        return ScriptedAnswer::json(page(100 * p, p == 1 ? 20 : 7, banners));
    });
    open();
    ASSERT_TRUE(waitUntil([&] { return list->messageList().size() == 20; }));
    // Banner 102 has an empty picture, so 101 and 103 remain, and index 1 is 103.
    ASSERT_EQ(list->carouselList().size(), 2) << "a banner item without a picture is left out";
    EXPECT_EQ(list->carouselList().at(1).idStr, "103") << "titles and taps stay with their pictures";
    ASSERT_NE(row(0), nullptr);
    auto* carousel =
        static_cast<QXBannarsView*>(plat::viewWithTag(row(0), NoticeViewController::kCarouselTag));
    EXPECT_TRUE(carousel->isVisibleTo(row(0)));
    EXPECT_EQ(carousel->bannerList().size(), 2);
    plat::TableView* table = list->tbView();
    EXPECT_FALSE(table->hasNoMoreData());

    // The first page-2 request is refused. curPage stays 1 and the 20 notices stay.
    table->beginLoadingMore();
    ASSERT_TRUE(waitUntil([&] { return page2Calls == 1 && !table->isLoadingMore(); }));
    EXPECT_EQ(list->curPage(), 1) << "a failed page does not count";
    EXPECT_EQ(list->messageList().size(), 20);
    // The retry asks for page 2 again. It adds 7 notices, making 27, and 7 < 20 ends paging.
    table->beginLoadingMore();
    ASSERT_TRUE(waitUntil([&] { return list->messageList().size() == 27; }));
    EXPECT_EQ(server.lastRequest("platform/getNoticeList").queryValue("currPage"), "2");
    EXPECT_EQ(list->carouselList().size(), 2) << "later pages' banners are not added";
    EXPECT_TRUE(table->hasNoMoreData());

    // A slow pull overtaken by a second one: the list changes once, with the newest answer.
    std::atomic<int> pulls{0};
    // The first pull gets page(500, 20) after 600 ms, and every later pull gets page(600, 20) at
    // once. requestData(1) overtakes the slow one. spin(900) outlasts the 600 ms delay, so the
    // late answer has arrived before the check at 149.
    server.handle("platform/getNoticeList", [&](const RecordedRequest&) {
        ScriptedAnswer a = ScriptedAnswer::json(page(pulls == 0 ? 500 : 600, 20));
        a.delayMs = pulls++ == 0 ? 600 : 0;
        return a;
    });
    table->beginRefreshing();
    ASSERT_TRUE(waitUntil([&] { return pulls == 1; }));
    EXPECT_EQ(list->messageList().size(), 27) << "the list is emptied only when page 1 arrives";
    list->requestData(1);
    ASSERT_TRUE(waitUntil([&] { return list->messageList().size() == 20; }));
    EXPECT_EQ(list->messageList().first().idStr, "600");
    testsupport::spin(900);
    EXPECT_EQ(list->messageList().first().idStr, "600") << "the overtaken answer was dropped";
    // A full page of 20 reopens paging. page() was called without banners, so the carousel list is
    // empty.
    EXPECT_FALSE(table->hasNoMoreData());
    EXPECT_TRUE(list->carouselList().isEmpty());
}

// Row 1 holds the first notice, ID 15. Tapping it pushes the web detail page onto the navigation
// stack. The test checks that the signing parameters are present, not their values.
TEST_F(NoticeList, ANoticeOpensItsSignedPage) {
    server.answerJson("platform/getNoticeList", page(15, 3));
    open();
    ASSERT_TRUE(waitUntil([&] { return row(1) != nullptr; }));
    frameprobes::tap(row(1));
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
    auto* page = qobject_cast<NoticeWebDetailViewController*>(nav->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->nId(), "15");
    EXPECT_EQ(page->title(), "公告");
    const QUrl url(page->webUrl());
    // The address is toPlatform on the API base once its query is removed.
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), server.baseUrl() + "platform/toPlatform");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("id"), "15");
    EXPECT_FALSE(query.queryItemValue("reqEncStr").isEmpty());
    EXPECT_FALSE(query.queryItemValue("reqTime").isEmpty());
}

// The native page sends its ID and fills both labels from NOTIC_DETAIL.
TEST_F(NoticeList, TheNativeNoticePageShowsTheNoticeOrSaysItFailed) {
    server.answerJson("platform/getNoticeDetail",
                      {{"code", 0},
                       {"NOTIC_DETAIL", QJsonObject{{"TITLE", "新版上线"}, {"CONTENT", "正文"}, {"CREATE_TIME", "2026-12-01"}}}});
    auto* page = new NoticeDetailViewController;
    page->setNId("15");
    plat::Application::keyWindow()->setRootViewController(new plat::NavigationController(page));
    plat::Application::keyWindow()->makeKeyAndVisible();
    ASSERT_TRUE(waitUntil([&] { return page->mDetail().has_value(); }));
    EXPECT_EQ(server.lastRequest("platform/getNoticeDetail").queryValue("id"), "15");
    EXPECT_EQ(page->titleLabel()->text(), "新版上线");
    EXPECT_EQ(page->contentLabel()->text(), "正文");
    EXPECT_EQ(page->title(), "公告");

    // This answer replaces the first one for the endpoint, so the second page gets RESULT 1 with
    // no NOTIC_DETAIL. It must show the failure toast and keep mDetail empty.
    server.answerJson("platform/getNoticeDetail", {{"code", 0}, {"RESULT", 1}});
    auto* missing = new NoticeDetailViewController;
    missing->setNId("99");
    plat::Application::keyWindow()->setRootViewController(new plat::NavigationController(missing));
    EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("获取失败"); }));
    EXPECT_FALSE(missing->mDetail().has_value());
}

} // namespace
