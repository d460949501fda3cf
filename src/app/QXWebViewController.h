// Tessaly worker client — the in-app browser: loads one address; closes by pop or dismiss.
#pragma once

#include <QList>
#include <QPointer>

#include "platform/ui/ProgressOverlay.h"
#include <QString>

#include "core/util/Toast.h"
#include "platform/ui/ViewController.h"
#include "platform/widgets/WebView.h"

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

    void webViewDidStartLoad();
    void webViewDidFinishLoad();
    void webViewDidFailLoad();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void configView();
    void loadWebView();

private:
    void dismissOwnOverlays();
    QString webUrl_;
    QPointer<plat::WebView> webView_;
    QList<HUDShowing> huds_; // the overlay showings this browser put up
    bool closed_ = false;
};
