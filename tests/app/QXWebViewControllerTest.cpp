// Tessaly tests — the in-app browser: how it closes, its load overlay and failure toast.
#include <QPointer>

#include "app/QXWebViewController.h"
#include "core/util/Toast.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/UiFixture.h"
#include "platform/widgets/WebView.h"

namespace {

// Collects the text a user would read on each overlay: details text for text-mode overlays, and
// the label for the others.
QStringList overlays() {
    QStringList out;
    for (auto* o : plat::ProgressOverlay::overlaysOn())
        out << (o->mode() == plat::ProgressOverlay::Text ? o->detailsText() : o->labelText());
    return out;
}

using QXWebViewControllerTest = UiTest;

TEST_F(QXWebViewControllerTest, PushedClosesByPopWithTheBackIcon) {
    auto* root = new plat::ViewController;
    auto* nav = new plat::NavigationController(root);
    window->setRootViewController(nav);
    auto* browser = new QXWebViewController;
    nav->pushViewController(browser);
    EXPECT_NE(browser->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_EQ(browser->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_FALSE(browser->webView()->hasEngine()) << "no address, nothing loaded";
    // A pushed browser closes by popping back to the controller below it.
    browser->backAction();
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(QXWebViewControllerTest, PresentedAloneClosesByDismissWithCloseOnTheRight) {
    auto* root = new plat::ViewController;
    window->setRootViewController(root);
    auto* browser = new QXWebViewController;
    // When presented as the root of its own navigation controller, the browser has a close item on
    // the right and no left items, and it closes by dismissing.
    root->presentViewController(new plat::NavigationController(browser), false);
    auto* close = browser->navigationItem()->rightBarButtonItem();
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(browser->navigationItem()->leftBarButtonItems().isEmpty());
    tapOn(close->customView());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(QXWebViewControllerTest, LoadOverlayAndFailureToast) {
    auto* root = new plat::ViewController;
    auto* nav = new plat::NavigationController(root);
    window->setRootViewController(nav);
    auto* browser = new QXWebViewController;
    nav->pushViewController(browser);
    plat::WebView* web = browser->webView();

    // A load start puts up the loading overlay, tagged kHUDTag; the load's end takes it away.
    Q_EMIT web->didStartLoad();
    EXPECT_EQ(overlays(), QStringList({"加载中..."}));
    EXPECT_EQ(plat::tag(plat::ProgressOverlay::overlaysOn().first()), kHUDTag);
    Q_EMIT web->didFinishLoad();
    EXPECT_TRUE(overlays().isEmpty());

    Q_EMIT web->didStartLoad();
    // A failure replaces the loading text with the failure text and does not simply remove the
    // overlay.
    Q_EMIT web->didFailLoad("refused");
    EXPECT_EQ(overlays(), QStringList({"加载失败"}));
}

TEST_F(QXWebViewControllerTest, ClosingWhileLoadingTakesItsOverlayAwayAndShowsNoFailure) {
    auto* root = new plat::ViewController;
    auto* nav = new plat::NavigationController(root);
    window->setRootViewController(nav);
    auto* browser = new QXWebViewController;
    nav->pushViewController(browser);
    // QPointer is used because the web view may be destroyed along with the browser; the late
    // failure is sent only if the view still exists.
    QPointer<plat::WebView> web = browser->webView();
    Q_EMIT web->didStartLoad();
    EXPECT_EQ(overlays().size(), 1);
    browser->backAction();
    EXPECT_TRUE(overlays().isEmpty());
    if (web)
        Q_EMIT web->didFailLoad("aborted");
    EXPECT_TRUE(overlays().isEmpty());
}

TEST_F(QXWebViewControllerTest, TakesAwayOnlyTheOverlayItsOwnLoadPutUp) {
    auto* root = new plat::ViewController;
    auto* nav = new plat::NavigationController(root);
    window->setRootViewController(nav);
    auto* browser = new QXWebViewController;
    nav->pushViewController(browser);
    QPointer<plat::WebView> web = browser->webView();

    // A request starts while the page loads: the page's end leaves the request's overlay up.
    Q_EMIT web->didStartLoad();
    // showHUD() and hiddenHUD() are used in pairs. The overlay raised by the request must survive
    // the page's finish and is lowered only by its own hiddenHUD().
    const HUDShowing request = showHUD();
    Q_EMIT web->didFinishLoad();
    EXPECT_EQ(overlays(), QStringList{"正在获取数据..."});
    hiddenHUD(request);

    // The page's overlay, hidden when it loaded, serves a later request: closing the page leaves it up,
    // and it still takes the taps.
    Q_EMIT web->didStartLoad();
    Q_EMIT web->didFinishLoad();
    // This request reuses the overlay the page hid earlier. The page's failure and the closing
    // that follow must leave it up and still taking taps until hiddenHUD(later).
    const HUDShowing later = showHUD();
    Q_EMIT web->didStartLoad();
    Q_EMIT web->didFailLoad("refused");
    browser->backAction();
    EXPECT_TRUE(overlays().contains("正在获取数据..."));
    EXPECT_TRUE(later.overlay->isUp());
    hiddenHUD(later);
    EXPECT_FALSE(overlays().contains("正在获取数据..."));
}

} // namespace
