// Tessaly worker client — a notice's web page, from the signed address of "platform/toPlatform".
#pragma once

#include "app/QXWebViewController.h"

// The in-app browser on the notice's page, titled "公告". Without a notice id it loads nothing.
class NoticeWebDetailViewController : public QXWebViewController {
    Q_OBJECT
public:
    explicit NoticeWebDetailViewController(QObject* parent = nullptr);

    void setNId(const QString& nId) { nId_ = nId; }
    QString nId() const { return nId_; }

protected:
    void viewDidLoad() override;

private:
    QString nId_;
};
