// Tessaly worker client — the registration agreement, as the server's web page.
#include "account/TessalyViewController.h"

#include "app/WebPageWatch.h"
#include "core/net/NetHelper.h"
#include "core/util/Toast.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/WebView.h"

namespace {

const char* const kTitle = "用户注册协议";
const char* const kAgreementPath = "common/getRegisterProtocol";
constexpr int kIndicatorSize = 40;

} // namespace

TessalyViewController::TessalyViewController(QObject* parent) : SuperViewController(parent) {}

QUrl TessalyViewController::agreementUrl() {
    // The base address and the path are joined as plain strings, with no separator added between
    // them.
    return QUrl(config::value("api/base_url") + kAgreementPath);
}

void TessalyViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(kTitle);
    const QSize screen = plat::Application::screenSize();
    auto* web = new plat::WebView(view());
    web->setObjectName("webView");
    // The web view fills the screen below the status bar and the navigation bar.
    web->setGeometry(0, 0, screen.width(),
                     screen.height() - plat::Application::statusBarHeight() -
                         plat::NavigationBar::kBarHeight);
    // A page load gets the same timeout as a network request.
    web->setLoadTimeout(NetHelper::requestTimeoutMs());
    webView_ = web;
    // The watch calls back on start, finish and failure. A failure removes the loading view just
    // as a finish does, then shows a toast.
    watch_ = new WebPageWatch(this, web,
                              {[this] { webViewDidStartLoad(); }, [this] { webViewDidFinishLoad(); },
                               [this] {
                                   webViewDidFinishLoad();
                                   showToast(QStringLiteral("加载失败"));
                               }});
    web->load(agreementUrl());
}

void TessalyViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    if (watch_)
        watch_->screenWillAppear();
}

void TessalyViewController::viewWillDisappear(bool animated) {
    // The watch is told before the base class handles the disappearance.
    if (watch_)
        watch_->screenWillDisappear();
    SuperViewController::viewWillDisappear(animated);
}

bool TessalyViewController::isShowingLoading() const {
    QWidget* root = viewIfLoaded();
    // The loading view is found by its tag, so only a tagged child counts.
    return root && plat::viewWithTag(root, kLoadingTag) != nullptr;
}

void TessalyViewController::webViewDidStartLoad() {
    // Keeps to one loading view at a time and does nothing without a web view.
    if (!webView_ || isShowingLoading())
        return;
    auto* loading = new QWidget(view());
    loading->setObjectName("loadingView");
    plat::setTag(loading, kLoadingTag);
    loading->setGeometry(webView_->geometry());
    loading->setAutoFillBackground(true);
    QPalette pal = loading->palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.5f));
    loading->setPalette(pal);
    auto* indicator = new plat::ActivityIndicatorView(plat::ActivityIndicatorView::Style::White, loading);
    // The indicator is centred in the cover. Over a 320 × 480 web view it sits at (140, 220).
    indicator->setGeometry((loading->width() - kIndicatorSize) / 2, (loading->height() - kIndicatorSize) / 2,
                           kIndicatorSize, kIndicatorSize);
    indicator->startAnimating();
    loading->show();
    loading->raise();
}

void TessalyViewController::webViewDidFinishLoad() {
    QWidget* root = viewIfLoaded();
    if (!root)
        return;
    // The root view itself is never hidden or deleted, even if it carries the tag.
    if (QWidget* loading = plat::viewWithTag(root, kLoadingTag); loading && loading != root) {
        loading->hide();
        loading->deleteLater();
        // A load that starts again before the deletion puts up a view of its own.
        plat::setTag(loading, 0);
    }
}
