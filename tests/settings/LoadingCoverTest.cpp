// Tessaly tests — the loading cover of the about page and of the registration agreement: grey at half
// strength and half opacity over the page, a white 40 x 40 activity indicator animating at its centre while
// the page loads, gone once it has loaded.
#include "account/TessalyViewController.h"
#include "app/FrameProbes.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/WebView.h"
#include "settings/MyAboutKZViewController.h"
#include "support/ScriptedServer.h"
#include "support/WebPages.h"

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testsupport::machineTime;
using testsupport::waitUntil;

// One page under test: a name for traces, the route its screen requests, a factory for the screen
// and an accessor that reaches its web view through the screen's own type.
struct Page {
    const char* name;
    QString route;
    std::function<plat::ViewController*()> make;
    std::function<plat::WebView*(plat::ViewController*)> webView;
};

// The about page and the registration agreement. Each accessor casts to its own screen type.
QList<Page> pages() {
    return {
        {"about", "common/getAbout", [] { return new MyAboutKZViewController; },
         [](plat::ViewController* s) { return qobject_cast<MyAboutKZViewController*>(s)->webView(); }},
        {"agreement", "common/getRegisterProtocol", [] { return new TessalyViewController; },
         [](plat::ViewController* s) { return qobject_cast<TessalyViewController*>(s)->webView(); }},
    };
}

// The widget's own drawing (its background and, with `children`, what lies on it), over nothing.
QImage drawingOf(QWidget* w, bool children) {
    // An ARGB image filled with transparency, so pixels the widget does not paint keep alpha 0 and
    // painted pixels keep their own alpha instead of being blended onto a backdrop.
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Its background as it fills it, once (the window background flag would paint it a second time).
    QWidget::RenderFlags flags;
    // Without children the indicator on the cover is left out, so the background samples show only
    // the cover.
    if (children)
        flags |= QWidget::DrawChildren;
    w->render(&image, QPoint(), QRegion(), flags);
    return image;
}

// The most opaque colour drawn.
QColor strongestInk(const QImage& image) {
    // Starts at alpha 0 so any painted pixel replaces it. The comparison is strict, so on equal
    // alpha the first pixel found stays.
    QColor strongest(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() > strongest.alpha())
                strongest = c;
    return strongest;
}

// The navigation stack is built once per test and shared by the loop over pages. It is held in a
// QPointer because a fresh run may delete it.
class LoadingCover : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        nav = new plat::NavigationController(new plat::ViewController);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void TearDown() override { frameprobes::freshRun(); }

    static QWidget* cover(plat::ViewController* screen) {
        // The cover carries tag -100.
        QWidget* c = plat::viewWithTag(screen->view(), -100);
        // The screen's own view is never counted as the cover, so nullptr means no cover is
        // present.
        return c && c != screen->view() ? c : nullptr;
    }

    testsupport::ScriptedServer server;
    QPointer<plat::NavigationController> nav;
};

TEST_F(LoadingCover, AWhiteIndicatorAnimatesAtTheCentreOfTheGreyCoverWhileThePageLoads) {
    for (const Page& page : pages()) {
        SCOPED_TRACE(page.name);
        // A stalled page keeps the load running, so the cover stays up for the whole check.
        server.answer(page.route, testsupport::stalledPage());
        plat::ViewController* screen = page.make();
        nav->pushViewController(screen, false);
        ASSERT_TRUE(server.waitForRequests(1, machineTime(20000), page.route));
        ASSERT_TRUE(
            waitUntil([&] { return cover(screen) && cover(screen)->isVisible(); }, machineTime(10000)));
        QWidget* c = cover(screen);
        plat::WebView* web = page.webView(screen);
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(c->geometry(), web->geometry()) << "it covers the page";

        // Grey 0.5 at alpha 0.5, everywhere the indicator is not.
        const QImage background = drawingOf(c, false);
        // Two corners and a point a quarter of the way across, all away from the centre where the
        // indicator sits.
        for (const QPoint& p : {QPoint(2, 2), QPoint(c->width() - 3, c->height() - 3),
                                QPoint(c->width() / 4, c->height() / 2)}) {
            const QColor px = background.pixelColor(p);
            SCOPED_TRACE(
                QString("at %1,%2: %3").arg(p.x()).arg(p.y()).arg(px.name(QColor::HexArgb)).toStdString());
            // Half strength is 0.5 × 255, about 128. The tolerance of 2 allows for rounding to
            // 8-bit channels.
            EXPECT_NEAR(px.alpha(), 128, 2);
            EXPECT_NEAR(px.red(), 128, 2);
            EXPECT_EQ(px.red(), px.green());
            EXPECT_EQ(px.green(), px.blue());
        }

        const QList<plat::ActivityIndicatorView*> indicators =
            c->findChildren<plat::ActivityIndicatorView*>();
        ASSERT_EQ(indicators.size(), 1);
        plat::ActivityIndicatorView* indicator = indicators.first();
        EXPECT_TRUE(indicator->isVisible());
        EXPECT_EQ(indicator->size(), QSize(40, 40));
        // A tolerance of 1 pixel on each axis allows for integer geometry when the cover's size is
        // odd.
        const QPointF offCentre = QRectF(indicator->geometry()).center() - QRectF(c->rect()).center();
        EXPECT_LE(qAbs(offCentre.x()), 1);
        EXPECT_LE(qAbs(offCentre.y()), 1) << "at the cover's centre";
        EXPECT_TRUE(indicator->isAnimating());
        const QImage first = drawingOf(indicator, false);
        // The most opaque pixel of the indicator's own drawing must be white.
        EXPECT_EQ(strongestInk(first), QColor(Qt::white)) << "white";
        // It turns by itself: another frame within a machine's time (a turn takes a second).
        EXPECT_TRUE(waitUntil([&] { return drawingOf(indicator, false) != first; }, machineTime(1000)));

        // Popping and spinning once leaves the bare root for the next page in the loop.
        nav->popViewController(false);
        testsupport::spin(0);
    }
}

TEST_F(LoadingCover, IsGoneOnceThePageHasLoaded) {
    for (const Page& page : pages()) {
        SCOPED_TRACE(page.name);
        // A short HTML page that finishes loading, unlike the stalled page above.
        server.answer(page.route, testsupport::html("<p>协议</p>"));
        plat::ViewController* screen = page.make();
        nav->pushViewController(screen, false);
        plat::WebView* web = page.webView(screen);
        ASSERT_NE(web, nullptr);
        // The spy is connected right after the push, before the event loop runs again, so a finish
        // delivered later is counted.
        QSignalSpy finished(web, &plat::WebView::didFinishLoad);
        ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }, machineTime(20000)));
        EXPECT_TRUE(waitUntil([&] { return !cover(screen); }));
        // Either no indicator is left in the view, or the first one found is hidden.
        EXPECT_TRUE(screen->view()->findChildren<plat::ActivityIndicatorView*>().isEmpty() ||
                    !screen->view()->findChild<plat::ActivityIndicatorView*>()->isVisible());
        nav->popViewController(false);
        testsupport::spin(0);
    }
}

} // namespace
