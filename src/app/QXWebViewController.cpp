// Tessaly worker client — the in-app browser.
#include "app/QXWebViewController.h"

#include <QLoggingCategory>
#include <QUrl>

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
    connect(webView_, &plat::WebView::didStartLoad, this, &QXWebViewController::webViewDidStartLoad);
    connect(webView_, &plat::WebView::didFinishLoad, this, &QXWebViewController::webViewDidFinishLoad);
    connect(webView_, &plat::WebView::didFailLoad, this, [this](const QString&) { webViewDidFailLoad(); });

    plat::NavigationController* nav = navigationController();
    if (nav && nav->viewControllers().size() == 1) {
        navigationItem()->setRightBarButtonItem(
            BarButtonItemCategory::barButtonItemWithIcon("close", [this] { backAction(); }));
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

void QXWebViewController::webViewDidStartLoad() {
    if (closed_)
        return;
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
    if (webView_) {
        disconnect(webView_, nullptr, this, nullptr);
        if (webView_->isLoading())
            webView_->stop();
    }
    dismissOwnOverlays();
    plat::NavigationController* nav = navigationController();
    if (!nav || nav->viewControllers().size() == 1)
        dismissViewController(true);
    else
        nav->popViewController(true);
}
