// Tessaly tests — a page that fails to load (the service refusing the connection, or answering with an
// error status) shows no page of the web engine's own and none of the server's: the view keeps what it
// showed, blank before its first page.
#include "platform/widgets/WebView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"
#include "support/WebPages.h"

#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

using testsupport::machineTime;
using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

const QColor kPageColour(0xc0, 0x20, 0x20);

struct Failure {
    const char* name;
    // The address that fails, given the scripted server.
    std::function<QString(ScriptedServer&)> address;
};

QList<Failure> failures() {
    return {
        {"connection refused", [](ScriptedServer&) { return testsupport::refusingBaseUrl() + "page"; }},
        {"500 with a page of its own",
         [](ScriptedServer& server) {
             server.answer("error-page", testsupport::serverErrorPage());
             return server.baseUrl() + "error-page";
         }},
        {"500 without a body",
         [](ScriptedServer& server) {
             server.answer("error-empty", ScriptedAnswer::text("", "text/html", 500));
             return server.baseUrl() + "error-empty";
         }},
    };
}

TEST(WebViewFailedLoad, AFailedLoadKeepsWhatTheViewShowed) {
    ScriptedServer server;
    server.answer("good", ScriptedAnswer::text("<html><body style='background:#c02020'><p>关于</p></body></html>",
                                               "text/html; charset=utf-8"));
    for (const Failure& failure : failures()) {
        SCOPED_TRACE(failure.name);
        const QString failing = failure.address(server);
        plat::WebView web;
        web.resize(375, 500);
        web.show();
        QSignalSpy finished(&web, &plat::WebView::didFinishLoad);
        QSignalSpy failed(&web, &plat::WebView::didFailLoad);

        // The first load fails: the view stays blank.
        web.setLoadTimeout(machineTime(15000));
        web.load(QUrl(failing));
        ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, machineTime(15000)));
        testsupport::spin(300); // what the engine would paint for it
        EXPECT_TRUE(testsupport::showsBlank(&web)) << "nothing of the failed page shows";

        // A page, then a load that fails: the page stays.
        web.load(QUrl(server.baseUrl() + "good"));
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, machineTime(15000)));
        ASSERT_TRUE(waitUntil([&] { return testsupport::shownColour(&web) == kPageColour; }, machineTime(5000)))
            << "the page paints";
        web.load(QUrl(failing));
        ASSERT_TRUE(waitUntil([&] { return failed.count() == 2; }, machineTime(15000)));
        testsupport::spin(300);
        EXPECT_EQ(testsupport::shownColour(&web), kPageColour) << "the page shown before stays";
        EXPECT_EQ(finished.count(), 1);

        // A page that loads after the failure shows.
        server.answer("next", ScriptedAnswer::text("<html><body style='background:#20c020'></body></html>",
                                                   "text/html"));
        web.load(QUrl(server.baseUrl() + "next"));
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }, machineTime(15000)));
        EXPECT_TRUE(waitUntil([&] { return testsupport::shownColour(&web) == QColor(0x20, 0xc0, 0x20); },
                              machineTime(5000)));
    }
}

} // namespace
