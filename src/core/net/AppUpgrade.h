// Tessaly worker client — the upgrade check run on every activation, and its "升级" alert.
#pragma once

#include <QPointer>
#include <QString>

namespace plat {
class AlertView;
}

class AppUpgrade {
public:
    // This build's version code, sent as "code" with the check.
    static constexpr int kVersionCode = 4;

    static AppUpgrade& shareInstance();

    // Asks "common/clientVersion" ("system" "1", "code" 4). When "FLAG" reads 0 (or is missing) it shows the
    // "升级" alert with "DESCRIPTION", replacing any upgrade alert still open: compulsory ("UPGRADE" 1)
    // with "更新" only, optional with "取消" and "更新". A failed check shows nothing, nor does an answer
    // whose "FLAG" or "UPGRADE" cannot be read or whose "DESCRIPTION" is no text. A key holding null
    // counts as absent.
    void checkUpgrade();

    // The alert's button handler: "更新" opens the store page, "取消" only closes the alert.
    void alertViewClickedButtonAtIndex(plat::AlertView* alert, int buttonIndex);

    // Opens the store page of the product ("upgrade/store_id" setting) through the open-URL service.
    void goToAppstore();
    static QString storeUrl();

    bool needUpgrade() const { return needUpgrade_; }
    void setNeedUpgrade(bool need) { needUpgrade_ = need; }
    plat::AlertView* alertView() const { return alertView_; }
    void setAlertView(plat::AlertView* alert) { alertView_ = alert; }

private:
    AppUpgrade() = default;
    bool needUpgrade_ = false;
    QPointer<plat::AlertView> alertView_; // the alert deletes itself when it closes
};
