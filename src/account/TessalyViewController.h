// Tessaly worker client — the registration agreement, as the server's web page.
#pragma once

#include "app/SuperViewController.h"
#include "platform/widgets/WebView.h"

#include <QPointer>
#include <QUrl>

class WebPageWatch;

// Loads the base address joined with "common/getRegisterProtocol" as a plain GET, without signing fields.
// While a load runs a grey loading view (tag kLoadingTag) covers the page.
class TessalyViewController : public SuperViewController {
    Q_OBJECT
public:
    static constexpr int kLoadingTag = -100;

    explicit TessalyViewController(QObject* parent = nullptr);

    // The agreement's address.
    static QUrl agreementUrl();
    plat::WebView* webView() const { return webView_; }
    bool isShowingLoading() const;

    void webViewDidStartLoad();
    void webViewDidFinishLoad();

protected:
    void viewDidLoad() override;
    // Out of sight the page's load is stopped (and its loading view goes); back in sight it loads again.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    QPointer<plat::WebView> webView_;
    QPointer<WebPageWatch> watch_;
};
