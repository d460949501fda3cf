// Tessaly worker client — the about page.
#include "settings/MyAboutKZViewController.h"

#include "app/WebPageWatch.h"
#include "core/net/NetHelper.h"
#include "core/util/Toast.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/widgets/WebView.h"

#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr int kSpinnerSide = 40;
} // namespace

MyAboutKZViewController::MyAboutKZViewController(QObject* parent) : SuperViewController(parent) {}

QUrl MyAboutKZViewController::aboutUrl() {
    // QUrl::resolved keeps the base path only up to its last '/'. Example: a base path /v1/ gives
    // /v1/common/getAbout, while /v1 gives /common/getAbout.
    return QUrl(config::value(QStringLiteral("api/base_url")))
        .resolved(QUrl(QStringLiteral("common/getAbout")));
}

void MyAboutKZViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("Tessaly"));
    webView_ = new plat::WebView(view());
    webView_->setObjectName(QStringLiteral("webView"));
    webView_->setGeometry(view()->rect());
    // The page gets the same time limit as the app's network requests, so a stalled page ends in
    // the failure callback.
    webView_->setLoadTimeout(NetHelper::requestTimeoutMs());
    // The three callbacks show the overlay, hide it, and hide it with a failure toast.
    watch_ = new WebPageWatch(this, webView_,
                              {[this] { showLoadingView(); }, [this] { hiddenLoadingView(); },
                               [this] {
                                   hiddenLoadingView();
                                   showToast(QStringLiteral("加载失败"));
                               }});
    webView_->show();
    webView_->load(aboutUrl());
}

void MyAboutKZViewController::viewDidLayoutSubviews() {
    if (webView_)
        webView_->setGeometry(view()->rect());
    // The view itself is excluded, so only a child overlay is resized to follow the page.
    if (QWidget* overlay = plat::viewWithTag(view(), kLoadingViewTag);
        overlay && overlay != view() && webView_)
        overlay->setGeometry(webView_->geometry());
}

void MyAboutKZViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    if (watch_)
        watch_->screenWillAppear();
}

void MyAboutKZViewController::viewWillDisappear(bool animated) {
    // The watch is told before the base class runs its own disappearance steps.
    if (watch_)
        watch_->screenWillDisappear();
    SuperViewController::viewWillDisappear(animated);
}

void MyAboutKZViewController::showLoadingView() {
    // No page means nothing to cover; if a child already carries the tag, no second overlay is
    // made.
    if (!webView_ ||
        (plat::viewWithTag(view(), kLoadingViewTag) && plat::viewWithTag(view(), kLoadingViewTag) != view()))
        return;
    auto* overlay = new QWidget(view());
    overlay->setObjectName(QStringLiteral("loadingView"));
    plat::setTag(overlay, kLoadingViewTag);
    overlay->setGeometry(webView_->geometry());
    overlay->setStyleSheet(QStringLiteral("background: rgba(128, 128, 128, 128);"));
    // Without this attribute a plain QWidget does not paint its style-sheet background.
    overlay->setAttribute(Qt::WA_StyledBackground);
    // The layout keeps the indicator at the centre when the overlay follows the page's frame.
    auto* layout = new QVBoxLayout(overlay);
    auto* spinner = new plat::ActivityIndicatorView(plat::ActivityIndicatorView::Style::White, overlay);
    spinner->setFixedSize(kSpinnerSide, kSpinnerSide);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    spinner->startAnimating();
    overlay->show();
    overlay->raise();
}

void MyAboutKZViewController::hiddenLoadingView() {
    QWidget* overlay = plat::viewWithTag(view(), kLoadingViewTag);
    if (overlay && overlay != view()) {
        overlay->hide();
        // deleteLater keeps the widget alive until the event loop runs.
        overlay->deleteLater();
        // A later show may come before the deletion: the tag goes at once.
        plat::setTag(overlay, 0);
    }
}
