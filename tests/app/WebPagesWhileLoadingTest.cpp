// Tessaly tests — the web pages (the in-app browser, a notice's page, the finance page behind "提现", the
// about page and the registration agreement) while they load: a stalled page can be left through the window
// by its back button (or the browser's close), the tabs then answer, and nothing of the abandoned load comes
// later; a navigation the page starts itself (a link, a form, a script) ends within the page limit with one
// "加载失败"; a page that fails shows neither the web engine's page about it nor the server's, and says so.
#include "account/TessalyViewController.h"
#include "app/FrameProbes.h"
#include "app/QXWebViewController.h"
#include "core/model/QXUser.h"
#include "messages/NoticeWebDetailViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/UiFixture.h"
#include "platform/widgets/WebView.h"
#include "settings/MyAboutKZViewController.h"
#include "settings/MyMoneyRecordViewController.h"
#include "support/ScriptedServer.h"
#include "support/WebPages.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <optional>

using testsupport::ScriptedAnswer;
using testsupport::html;
using testsupport::leavesBy;
using testsupport::stalledPage;
using testsupport::spin;
using testsupport::waitUntil;

namespace {

// Long enough for a page that answers to load on a loaded machine under the sanitizers.
constexpr int kLimitMs = 5000;


// Counts the toasts put up on a window, by their text, however short-lived.
class ToastLog : public QObject {
public:
    explicit ToastLog(QWidget* window) { window->installEventFilter(this); }
    int count(const QString& text) const { return int(texts_.count(text)); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            // Its text is set right after it is made.
            QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
            QTimer::singleShot(0, this, [this, child] {
                auto* o = qobject_cast<plat::ProgressOverlay*>(child.data());
                if (o && o->mode() == plat::ProgressOverlay::Text)
                    texts_ << o->detailsText();
            });
        }
        return false;
    }

private:
    QStringList texts_;
};

class WebPages : public UiTest {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        UiTest::SetUp();
        plat::UrlOpener::resetForTests();
        server.useAsApiBase();
        config::setOverride("net/timeout_ms", QString::number(kLimitMs));
        config::setOverride("finance/base_url", server.baseUrl() + "finance/");
        server.answerJson("center/getMoneyRecords", {{"code", 0}, {"RECORD_LIST", QJsonArray{}}});
        QXUser::sharedUser().uid = "1001";
        server.answer("stalled", stalledPage());

        // Two tabs, as the frame has them: the pages open on the first.
        tabs = new plat::TabBarController;
        home = new plat::NavigationController(new plat::ViewController);
        other = new plat::NavigationController(new plat::ViewController);
        tabs->setViewControllers({home, other});
        window->setRootViewController(tabs);
        toasts = std::make_unique<ToastLog>(window);
    }
    void TearDown() override {
        toasts.reset();
        config::setOverride("net/timeout_ms", QString());
        config::setOverride("finance/base_url", QString());
        plat::UrlOpener::resetForTests();
        UiTest::TearDown();
        frameprobes::freshRun();
    }

    // Pushes `screen` on the first tab as its opener does (the tab bar hidden).
    template <class T> T* push(T* screen) {
        screen->setHidesBottomBarWhenPushed(true);
        home->pushViewController(screen, true);
        return screen;
    }

    // The way back of the top screen: its left bar button, else the bar's own back button.
    QWidget* backButton(plat::ViewController* screen) {
        for (plat::BarButtonItem* item : screen->navigationItem()->leftBarButtonItems())
            if (item->customView())
                return item->customView();
        return nullptr;
    }

    QWidget* tab(int index) { return window->findChild<QAbstractButton*>(QString("tab%1").arg(index)); }

    // Taps the back buttons up to the first tab's root, then the other tab, all through the window.
    void backToRootAndOtherTab() {
        for (int i = 0; i < 3 && home->viewControllers().size() > 1; ++i)
            tapOn(backButton(home->topViewController()));
        EXPECT_EQ(home->viewControllers().size(), 1);
        QWidget* otherTab = tab(1);
        ASSERT_NE(otherTab, nullptr);
        ASSERT_TRUE(otherTab->isVisible()) << "the tab bar is back";
        tapOn(otherTab);
        EXPECT_EQ(tabs->selectedIndex(), 1);
        tapOn(tab(0));
        EXPECT_EQ(tabs->selectedIndex(), 0);
    }

    // The web engine starts with the first page of a process, which may take long on a loaded machine:
    // one page loaded under a long limit first, so a limit under test counts from its own load's start.
    void startTheWebEngine() {
        config::setOverride("net/timeout_ms", QString::number(testsupport::machineTime(15000)));
        server.answer("first", html("<p>首页</p>"));
        auto* browser = new QXWebViewController;
        browser->setWebUrl(server.baseUrl() + "first");
        push(browser);
        ASSERT_NE(browser->webView(), nullptr);
        QSignalSpy loaded(browser->webView(), &plat::WebView::didFinishLoad);
        ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0; }, testsupport::machineTime(15000)));
        backToRootAndOtherTab();
        config::setOverride("net/timeout_ms", QString::number(kLimitMs));
    }

    // Where the pages are asked for: the scripted server, unless a test points them elsewhere.
    QString pageBase() const { return refusing.isEmpty() ? server.baseUrl() : refusing; }
    // Opens a screen whose page comes from the app API's base address.
    template <class T> T* pushFromApiBase(T* screen) {
        config::setOverride("api/base_url", pageBase());
        push(screen); // the page's address is made as the screen loads
        server.useAsApiBase();
        return screen;
    }

    testsupport::ScriptedServer server;
    QString refusing; // a base address that refuses connections, when the pages are to come from there
    plat::TabBarController* tabs = nullptr;
    plat::NavigationController* home = nullptr;
    plat::NavigationController* other = nullptr;
    std::unique_ptr<ToastLog> toasts;
};

bool hudShows(const QString& text) {
    for (plat::ProgressOverlay* o : plat::ProgressOverlay::overlaysOn())
        if (o->mode() == plat::ProgressOverlay::Indeterminate && o->labelText() == text)
            return true;
    return false;
}

bool anySpinnerUp() {
    for (plat::ProgressOverlay* o : plat::ProgressOverlay::overlaysOn())
        if (o->mode() == plat::ProgressOverlay::Indeterminate)
            return true;
    return false;
}

// One page of the table: how the app opens it, what it asks the server for, how it shows that it loads.
struct Page {
    const char* name;
    QString route;
    std::function<plat::ViewController*(WebPages&)> open;
    std::function<plat::WebView*(plat::ViewController*)> webView;
    bool windowOverlay; // "加载中..." on the window; else a loading view inside the screen
};

class WebPagesTable : public WebPages {
protected:
    QList<Page> pages() {
        auto browserWeb = [](plat::ViewController* s) {
            return qobject_cast<QXWebViewController*>(s)->webView();
        };
        return {
            {"browser", "browser",
             [this](WebPages&) {
                 auto* b = new QXWebViewController;
                 b->setWebUrl(pageBase() + "browser");
                 return push(b);
             },
             browserWeb, true},
            {"notice", "platform/toPlatform",
             [this](WebPages&) {
                 auto* n = new NoticeWebDetailViewController;
                 n->setNId("15");
                 return pushFromApiBase(n);
             },
             browserWeb, true},
            {"finance", "finance/",
             [this](WebPages&) -> plat::ViewController* {
                 auto* money = push(new MyMoneyRecordViewController);
                 EXPECT_TRUE(
                     server.waitForRequests(1, testsupport::machineTime(5000), "center/getMoneyRecords"));
                 EXPECT_TRUE(waitUntil([] { return !anySpinnerUp(); })) << "the list has its answer";
                 server.clearRequests();
                 config::setOverride("finance/base_url", pageBase() + "finance/");
                 tapOn(money->withdrawButton());
                 return home->topViewController();
             },
             browserWeb, true},
            {"about", "common/getAbout",
             [this](WebPages&) { return pushFromApiBase(new MyAboutKZViewController); },
             [](plat::ViewController* s) { return qobject_cast<MyAboutKZViewController*>(s)->webView(); },
             false},
            {"agreement", "common/getRegisterProtocol",
             [this](WebPages&) { return pushFromApiBase(new TessalyViewController); },
             [](plat::ViewController* s) { return qobject_cast<TessalyViewController*>(s)->webView(); },
             false},
        };
    }

    static bool loadingShown(const Page& page, plat::ViewController* screen) {
        if (page.windowOverlay)
            return hudShows("加载中...");
        QWidget* v = screen ? screen->viewIfLoaded() : nullptr;
        QWidget* loading = v ? v->findChild<QWidget*>("loadingView") : nullptr;
        return loading && loading->isVisible();
    }
};

TEST_F(WebPagesTable, AStalledPageIsLeftByItsBackButtonAndTheLoadIsAbandoned) {
    for (const Page& page : pages()) {
        SCOPED_TRACE(page.name);
        server.answer(page.route, stalledPage());
        server.clearRequests();
        QPointer<plat::ViewController> screen = page.open(*this);
        ASSERT_TRUE(screen);
        ASSERT_EQ(home->topViewController(), screen.data());
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), page.route));
        ASSERT_TRUE(waitUntil([&] { return loadingShown(page, screen); }, testsupport::machineTime(10000)));
        QPointer<plat::WebView> web = page.webView(screen);
        ASSERT_TRUE(web && web->isLoading());
        QSignalSpy failed(web.data(), &plat::WebView::didFailLoad);

        // The page still loads; its back button answers the tap.
        tapOn(backButton(screen));
        EXPECT_NE(home->topViewController(), screen.data());
        EXPECT_FALSE(anySpinnerUp());
        EXPECT_TRUE(!web || !web->isLoading()) << "the load was stopped";
        backToRootAndOtherTab();

        // Past the page's limit nothing of the abandoned load shows, on any screen.
        spin(kLimitMs + 1000);
        EXPECT_EQ(toasts->count("加载失败"), 0);
        EXPECT_EQ(failed.count(), 0);
        EXPECT_FALSE(anySpinnerUp());
        EXPECT_FALSE(screen) << "the page is gone";
    }
}

TEST_F(WebPagesTable, ANavigationThePageStartsItselfEndsWithinTheLimitWithOneFailure) {
    ASSERT_NO_FATAL_FAILURE(startTheWebEngine());
    const QStringList ways = {"link", "form", "script"};
    int row = 0;
    for (const Page& page : pages()) {
        // Every page with one of the ways, the browser with all of them.
        const QStringList tried = QString(page.name) == "browser" ? ways : QStringList{ways[row++ % 3]};
        for (const QString& way : tried) {
            SCOPED_TRACE(QString("%1 by %2").arg(page.name, way).toStdString());
            server.answer(page.route, html(leavesBy(way, server.baseUrl() + "stalled")));
            server.clearRequests();
            const int before = toasts->count("加载失败");
            // The page itself may take long on a loaded machine; the limit under test is its own
            // navigation's, which counts from that navigation's start.
            config::setOverride("net/timeout_ms", QString::number(testsupport::machineTime(15000)));
            QPointer<plat::ViewController> screen = page.open(*this);
            config::setOverride("net/timeout_ms", QString::number(kLimitMs));
            ASSERT_TRUE(screen);
            QPointer<plat::WebView> web = page.webView(screen);
            ASSERT_TRUE(web);
            QObject::connect(web.data(), &plat::WebView::didFinishLoad, web.data(),
                             [web] { web->setLoadTimeout(kLimitMs); });
            ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "stalled"))
                << "the page went on by itself";
            EXPECT_TRUE(waitUntil([&] { return loadingShown(page, screen); }, testsupport::machineTime(5000)))
                << "its own navigation shows that it loads";
            ASSERT_TRUE(waitUntil([&] { return toasts->count("加载失败") > before; },
                                  kLimitMs + testsupport::machineTime(5000)))
                << "and ends within the limit";
            EXPECT_FALSE(loadingShown(page, screen));
            spin(kLimitMs + 500);
            EXPECT_EQ(toasts->count("加载失败"), before + 1);
            EXPECT_EQ(home->topViewController(), screen.data()) << "the page stays open";
            backToRootAndOtherTab();
        }
    }
}

// A page that cannot be had (the service refuses the connection, or answers 500 with a page of its own
// or with none) shows nothing of the web engine's and nothing of the server's: the screen's web view stays
// blank, the loading indicator goes and "加载失败" says why.
TEST_F(WebPagesTable, AFailedPageShowsNoPageOfItsOwnAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(startTheWebEngine());
    struct Failure {
        const char* name;
        std::optional<ScriptedAnswer> answer; // none: the connection is refused
    };
    const QList<Failure> failures = {
        {"refused", std::nullopt},
        {"500 with a page", testsupport::serverErrorPage()},
        {"500 without a body", ScriptedAnswer::text("", "text/html", 500)},
    };
    for (const Failure& failure : failures) {
        for (const Page& page : pages()) {
            SCOPED_TRACE(QString("%1, %2").arg(page.name, failure.name).toStdString());
            refusing = failure.answer ? QString() : testsupport::refusingBaseUrl();
            if (failure.answer)
                server.answer(page.route, *failure.answer);
            const int before = toasts->count("加载失败");
            config::setOverride("net/timeout_ms", QString::number(testsupport::machineTime(15000)));
            QPointer<plat::ViewController> screen = page.open(*this);
            config::setOverride("net/timeout_ms", QString::number(kLimitMs));
            refusing.clear();
            ASSERT_TRUE(screen);
            QPointer<plat::WebView> web = page.webView(screen);
            ASSERT_TRUE(web);
            ASSERT_TRUE(waitUntil([&] { return toasts->count("加载失败") > before; },
                                  testsupport::machineTime(15000)))
                << "the failure is told";
            EXPECT_FALSE(web->isLoading());
            EXPECT_FALSE(loadingShown(page, screen));
            spin(300); // what the engine would paint for the failed page
            EXPECT_TRUE(testsupport::showsBlank(web)) << "nothing of the failed page shows";
            EXPECT_EQ(toasts->count("加载失败"), before + 1);
            EXPECT_EQ(home->topViewController(), screen.data()) << "the page stays open";
            backToRootAndOtherTab();
        }
    }
}

TEST_F(WebPages, APresentedBrowserClosesThroughTheWindowWhileItsPageStalls) {
    server.answer("browser", stalledPage());
    auto* browser = new QXWebViewController;
    browser->setWebUrl(server.baseUrl() + "browser");
    home->topViewController()->presentViewController(new plat::NavigationController(browser), false);
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "browser"));
    ASSERT_TRUE(waitUntil([] { return hudShows("加载中..."); }, testsupport::machineTime(10000)));
    plat::BarButtonItem* close = browser->navigationItem()->rightBarButtonItem();
    ASSERT_NE(close, nullptr);
    tapOn(close->customView());
    EXPECT_EQ(home->topViewController()->presentedViewController(), nullptr);
    EXPECT_FALSE(anySpinnerUp());
    tapOn(tab(1));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    spin(kLimitMs + 1000);
    EXPECT_EQ(toasts->count("加载失败"), 0);
}

// Another screen over a page that loads (a push routed to it) takes the page's overlay with the page's
// load; back on the page, it loads again.
TEST_F(WebPages, APageCoveredWhileItLoadsStopsAndLoadsAgainWhenShownAgain) {
    server.answer("browser", stalledPage());
    auto* browser = new QXWebViewController;
    browser->setWebUrl(server.baseUrl() + "browser");
    push(browser);
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "browser"));
    ASSERT_TRUE(waitUntil([] { return hudShows("加载中..."); }, testsupport::machineTime(10000)));
    auto* cover = new plat::ViewController;
    cover->setHidesBottomBarWhenPushed(true);
    home->pushViewController(cover, false);
    EXPECT_FALSE(anySpinnerUp()) << "nothing of the page stands over the screen on top";
    EXPECT_FALSE(browser->webView()->isLoading());
    spin(kLimitMs + 500);
    EXPECT_EQ(toasts->count("加载失败"), 0);

    server.answer("browser", html("<p>ok</p>"));
    QSignalSpy loaded(browser->webView(), &plat::WebView::didFinishLoad);
    home->popViewController(false);
    ASSERT_TRUE(server.waitForRequests(2, testsupport::machineTime(10000), "browser"));
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }, testsupport::machineTime(10000)));
    EXPECT_FALSE(anySpinnerUp());
    EXPECT_EQ(toasts->count("加载失败"), 0);
}

} // namespace
