// Tessaly worker client — "设置": sharing, the message switch, the password change, switching account,
// about, and logging out.
#pragma once

#include "account/UserLoginViewController.h"
#include "app/QXMessageBoxView.h"
#include "app/SuperViewController.h"
#include "platform/widgets/TableView.h"

#include <QPointer>
#include <QStringList>

namespace plat {
class NetworkManager;
class Switch;
}

class MySettingViewController : public SuperViewController,
                                public plat::TableViewDataSource,
                                public plat::TableViewDelegate,
                                public QXMessageDelegate,
                                public UserLoginDelegate {
    Q_OBJECT
public:
    // The store entry the version check looks up.
    static constexpr const char* kStoreAppId = "5208316947";
    static constexpr int kUpgradeAlertTag = -100;

    explicit MySettingViewController(QObject* parent = nullptr);
    ~MySettingViewController() override;

    QList<QStringList> serviceNameArray;
    QList<QStringList> serviceImgArray;
    QList<QStringList> detailArray;
    QString trackViewUrl;

    plat::TableView* layoutTableView();
    // Whether the message switch shows pushes on (as the push service last reported).
    bool messageOn() const { return messageOn_; }
    bool isChangingPushMode() const { return changingPushMode_; }

    // The message switch's action: asks the push service to turn pushes off or on; the switch shows the
    // state the service answers with.
    void switchAction(plat::Switch* sender);
    // "login/logState" with "state" 0 for the current worker.
    void loginLog();
    // "更换帐号", and "退出" once confirmed: reports the logout, forgets the worker and the stored password
    // (the user name stays for the login form), and presents the login screen.
    void logOut();
    // Looks the client up in the store and offers the upgrade when the store has a newer version.
    void checkAppUpgrade();

    void QXMessageButtonClick(int tag) override;
    void userLoginComplete(bool success, const QString& errorMsg) override;

    int numberOfSectionsInTableView(plat::TableView* tableView) override;
    int numberOfRowsInSection(plat::TableView* tableView, int section) override;
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;
    qreal heightForHeaderInSection(plat::TableView* tableView, int section) override;
    qreal heightForFooterInSection(plat::TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void takePushMode(bool isModeOff, const QString& error);
    void takeStoreAnswer(const QByteArray& body);
    void refreshSwitchRow();

    QPointer<plat::TableView> layoutTableView_;
    plat::NetworkManager* storeLookup_ = nullptr;
    bool messageOn_ = true;
    bool changingPushMode_ = false;
};
