// Tessaly tests — the web view's loads that the page starts itself (a link, a form, a script) and loads
// given up by stop(): each ends once, within the time limit, and a stopped one reports nothing.
#include "platform/widgets/WebView.h"
#include "support/ScriptedServer.h"
#include "support/WebPages.h"
#include "support/Wait.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using testsupport::ScriptedAnswer;
using testsupport::html;
using testsupport::leavesBy;
using testsupport::stalledPage;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

constexpr int kLimitMs = 1500;

struct Spies {
    explicit Spies(plat::WebView* web)
        : started(web, &plat::WebView::didStartLoad), finished(web, &plat::WebView::didFinishLoad),
          failed(web, &plat::WebView::didFailLoad) {}
    QSignalSpy started, finished, failed;
};

TEST(WebViewNavigation, ANavigationThePageStartsItselfEndsOnceWithinTheLimit) {
    ScriptedServer server;
    server.answer("stalled", stalledPage());
    plat::WebView web;
    web.resize(375, 500);
    web.show();
    for (const char* way : {"link", "form", "script"}) {
        SCOPED_TRACE(way);
        const QString route = QString("start-%1").arg(way);
        server.answer(route, html(leavesBy(way, server.baseUrl() + "stalled", 1000)));
        Spies spies(&web);
        // The first page may take long on a loaded machine (the web engine starts with it); the short
        // limit is for the navigation the page starts itself.
        web.setLoadTimeout(testsupport::machineTime(15000));
        web.load(QUrl(server.baseUrl() + route));
        ASSERT_TRUE(waitUntil([&] { return spies.finished.count() == 1; }, testsupport::machineTime(15000)))
            << "the first page loads";
        web.setLoadTimeout(kLimitMs);
        ASSERT_TRUE(waitUntil([&] { return spies.started.count() == 2; }, testsupport::machineTime(5000)))
            << "the page goes on";
        EXPECT_TRUE(web.isLoading());
        ASSERT_TRUE(
            waitUntil([&] { return spies.failed.count() > 0; }, kLimitMs + testsupport::machineTime(5000)))
            << "the page's own navigation has the limit too";
        EXPECT_FALSE(web.isLoading());
        testsupport::spin(1000);
        EXPECT_EQ(spies.failed.count(), 1);
        EXPECT_EQ(spies.finished.count(), 1);
        EXPECT_EQ(spies.started.count(), 2);
    }
}

TEST(WebViewNavigation, AStoppedLoadReportsNothingAndTheNextLoadReportsItsOwnEnd) {
    ScriptedServer server;
    server.answer("stalled", stalledPage());
    server.answer("page", html("<p>关于</p>"));
    plat::WebView web;
    web.resize(375, 500);
    web.show();
    // The web engine starts with the first page, which may take long on a loaded machine; the short
    // limit is for the loads below, each counted from its own start.
    {
        Spies warm(&web);
        web.setLoadTimeout(testsupport::machineTime(15000));
        web.load(QUrl(server.baseUrl() + "page"));
        ASSERT_TRUE(waitUntil([&] { return warm.finished.count() == 1; }, testsupport::machineTime(15000)))
            << "the first page loads";
    }
    struct Case {
        const char* name;
        int pauseBeforeNextMs; // between the stop and the next load
    };
    for (const Case& c : {Case{"next load at once", 0}, Case{"next load later", 500}}) {
        SCOPED_TRACE(c.name);
        Spies spies(&web);
        web.setLoadTimeout(kLimitMs);
        web.load(QUrl(server.baseUrl() + "stalled"));
        ASSERT_TRUE(waitUntil([&] { return spies.started.count() == 1; }, testsupport::machineTime(5000)));
        web.stop();
        EXPECT_FALSE(web.isLoading());
        testsupport::spin(c.pauseBeforeNextMs);
        // The next page may take long on a loaded machine: the short limit was the stopped load's.
        web.setLoadTimeout(testsupport::machineTime(15000));
        web.load(QUrl(server.baseUrl() + "page"));
        ASSERT_TRUE(waitUntil([&] { return spies.finished.count() + spies.failed.count() > 0; },
                              testsupport::machineTime(10000)));
        // Past the limit of the stopped load: nothing of it comes late.
        testsupport::spin(kLimitMs + 500);
        EXPECT_EQ(spies.failed.count(), 0);
        EXPECT_EQ(spies.finished.count(), 1);
        EXPECT_FALSE(web.isLoading());
    }
}

} // namespace
