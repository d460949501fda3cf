// Tessaly worker client — the in-app browser: loads one address; closes by pop or dismiss.
#pragma once

#include <QList>
#include <QPointer>

#include "platform/ui/ProgressOverlay.h"
#include <QString>

#include "core/util/Toast.h"
#include "platform/ui/ViewController.h"
#include "platform/widgets/WebView.h"

class WebPageWatch;

namespace plat {
class ProgressOverlay;
class WebView;
} // namespace plat

class QXWebViewController : public plat::ViewController {
    Q_OBJECT
public:
    explicit QXWebViewController(QObject* parent = nullptr);
    ~QXWebViewController() override;

    QString webUrl() const { return webUrl_; }
    void setWebUrl(const QString& url) { webUrl_ = url; }
    plat::WebView* webView() const { return webView_; }

    // Closes the browser: dismissed when alone in its navigation controller, else popped. A load
    // still running is stopped and its overlay taken away.
    void backAction(QObject* sender = nullptr);

    // While the browser is on show: a load's start puts up "加载中..." (which lets the close and back
    // buttons through), its end takes it away, its failure says "加载失败". Out of sight a running load is
    // stopped; it runs again when the browser comes back.
    void webViewDidStartLoad();
    void webViewDidFinishLoad();
    void webViewDidFailLoad();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void configView();
    void loadWebView();

private:
    void dismissOwnOverlays();
    QString webUrl_;
    QPointer<plat::WebView> webView_;
    QPointer<WebPageWatch> watch_;
    QList<HUDShowing> huds_; // the overlay showings this browser put up
    bool closed_ = false;
};
