// Tessaly worker client — the in-app browser.
#include "app/QXWebViewController.h"

#include <QLoggingCategory>
#include <QUrl>

#include "app/WebPageWatch.h"
#include "core/net/NetHelper.h"
#include "core/util/Toast.h"
#include "core/util/ViewCategories.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/widgets/WebView.h"

Q_LOGGING_CATEGORY(lcBrowser, "tessaly.app.browser")

QXWebViewController::QXWebViewController(QObject* parent) : plat::ViewController(parent) {}

QXWebViewController::~QXWebViewController() {
    // A page still loading leaves no overlay behind.
    dismissOwnOverlays();
}

void QXWebViewController::viewDidLoad() {
    configView();
    loadWebView();
}

void QXWebViewController::configView() {
    webView_ = new plat::WebView(view());
    webView_->setObjectName("webView");
    webView_->setGeometry(view()->rect());
    // A page ends within the time a JSON request is given: a stalled page fails like a broken one.
    webView_->setLoadTimeout(NetHelper::requestTimeoutMs());
    webView_->show();
    watch_ = new WebPageWatch(this, webView_,
                              {[this] { webViewDidStartLoad(); }, [this] { webViewDidFinishLoad(); },
                               [this] { webViewDidFailLoad(); }});

    plat::NavigationController* nav = navigationController();
    if (nav && nav->viewControllers().size() == 1) {
        plat::BarButtonItem* close =
            BarButtonItemCategory::barButtonItemWithIcon("close", [this] { backAction(); });
        // The browser's way back, also while its page loads.
        close->customView()->setProperty(plat::ProgressOverlay::kWayBackProperty, true);
        navigationItem()->setRightBarButtonItem(close);
    } else {
        navigationItem()->setLeftBarButtonItem(
            BarButtonItemCategory::barButtonItemWithIcon("ret", [this] { backAction(); }));
    }
}

void QXWebViewController::viewDidLayoutSubviews() {
    if (webView_)
        webView_->setGeometry(view()->rect());
}

void QXWebViewController::loadWebView() {
    if (webUrl_.isEmpty())
        return;
    webView_->load(QUrl(webUrl_));
}

void QXWebViewController::viewWillAppear(bool animated) {
    plat::ViewController::viewWillAppear(animated);
    if (watch_)
        watch_->screenWillAppear();
}

void QXWebViewController::viewWillDisappear(bool animated) {
    if (watch_)
        watch_->screenWillDisappear();
    plat::ViewController::viewWillDisappear(animated);
}

void QXWebViewController::webViewDidStartLoad() {
    if (closed_)
        return;
    // A load of this screen, whenever it starts (the page's own navigations too): the overlay lets the
    // browser's way back through, and closing the browser abandons the load.
    plat::ViewController::LoadScope load(this);
    huds_ << showHUD(QStringLiteral("加载中..."));
}

void QXWebViewController::webViewDidFinishLoad() {
    if (closed_)
        return;
    dismissOwnOverlays();
}

void QXWebViewController::webViewDidFailLoad() {
    if (closed_)
        return;
    dismissOwnOverlays();
    showToast(QStringLiteral("加载失败"));
}

void QXWebViewController::dismissOwnOverlays() {
    for (const HUDShowing& hud : std::as_const(huds_))
        hiddenHUD(hud);
    huds_.clear();
}

void QXWebViewController::backAction(QObject*) {
    if (closed_)
        return;
    // Closing ends a load in progress; its overlay goes and its failure shows no toast.
    closed_ = true;
    if (watch_)
        watch_->close();
    dismissOwnOverlays();
    plat::NavigationController* nav = navigationController();
    if (!nav || nav->viewControllers().size() == 1)
        dismissViewController(true);
    else
        nav->popViewController(true);
}
