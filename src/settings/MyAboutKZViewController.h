// Tessaly worker client — the about page: the server's "common/getAbout" web page under the service's
// name.
#pragma once

#include "app/SuperViewController.h"

#include <QPointer>

#include "platform/widgets/WebView.h"

class WebPageWatch;

class MyAboutKZViewController : public SuperViewController {
    Q_OBJECT
public:
    static constexpr int kLoadingViewTag = -100;

    explicit MyAboutKZViewController(QObject* parent = nullptr);

    plat::WebView* webView() const { return webView_; }
    // The dimmed overlay with its spinner over the page while it loads (one at most).
    void showLoadingView();
    void hiddenLoadingView();
    // The page's address: the app API base joined with "common/getAbout", unsigned.
    static QUrl aboutUrl();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // Out of sight the page's load is stopped (and its overlay goes); back in sight it loads again.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    QPointer<plat::WebView> webView_;
    QPointer<WebPageWatch> watch_;
};
