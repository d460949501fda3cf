// Tessaly worker client — the registration agreement, as the server's web page.
#pragma once

#include "app/SuperViewController.h"
#include "platform/widgets/WebView.h"

#include <QPointer>
#include <QUrl>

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

private:
    QPointer<plat::WebView> webView_;
};
