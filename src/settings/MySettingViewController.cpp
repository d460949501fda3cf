// Tessaly worker client — "设置".
#include "settings/MySettingViewController.h"

#include "account/MyAccountChangePasswordViewController.h"
#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/net/QXDevice.h"
#include "core/util/Toast.h"
#include "messages/PushManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkManager.h"
#include "platform/sdk/PushSdk.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarController.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/RemoteImageCache.h"
#include "platform/widgets/WebView.h"
#include "settings/MyAboutKZViewController.h"
#include "settings/MyTaskSettingTableViewCell.h"
#include "settings/QXShareView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcSettings, "tessaly.settings")

namespace {
const QString kCellIdentifier = QStringLiteral("MyTaskSettingTableViewCell");
const char* const kPushModeFailed = "消息设置失败，请稍后重试";
constexpr int kStoreTimeoutMs = 15000;

enum Row { ShareRow, MessageRow, PasswordRow, SwitchAccountRow, AboutRow, LogOutRow };

// Maps section and row onto Row as section*2+row, after clamping section to 0..2 and row to 0..1.
// Section 1, row 1 gives 3, SwitchAccountRow; section 5, row 3 clamps to 2 and 1, giving 5,
// LogOutRow.
Row rowAt(const plat::IndexPath& indexPath) {
    return Row(qBound(0, indexPath.section, 2) * 2 + qBound(0, indexPath.row, 1));
}

// The store's lookup address: the setting, else "store/lookup" under the API base address.
QUrl storeLookupUrl() {
    // A non-empty "upgrade/store_lookup_url" setting wins over the derived address.
    const QString setting = config::value("upgrade/store_lookup_url");
    if (!setting.isEmpty())
        return QUrl(setting);
    // QUrl::resolved follows relative-reference rules: a base path ending in "/api/" gives
    // "/api/store/lookup", while a base path "/api" without the slash gives "/store/lookup".
    return QUrl(config::value("api/base_url")).resolved(QUrl(QStringLiteral("store/lookup")));
}

// A version text read as a number, as the store comparison does ("1.2.3" reads as 1.2).
double versionNumber(const QString& text) {
    const QString t = text.trimmed();
    qsizetype end = 0;
    bool dot = false;
    while (end < t.size() && (t.at(end).isDigit() || (t.at(end) == '.' && !dot))) {
        dot = dot || t.at(end) == '.';
        ++end;
    }
    return t.left(end).toDouble();
}
} // namespace

MySettingViewController::MySettingViewController(QObject* parent) : SuperViewController(parent) {}

MySettingViewController::~MySettingViewController() {
    delete layoutTableView_.data();
}

void MySettingViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("设置"));
    // The three tables are indexed [section][row] in the same layout as Row. detailArray holds
    // empty texts, so no row shows a detail value.
    serviceNameArray = {{"分享给好友", "消息设置"}, {"修改密码", "更换帐号"}, {"关于", "退出"}};
    serviceImgArray = {{"share.png", "news.png"}, {"pass.png", "number.png"}, {"about.png", "out.png"}};
    detailArray = {{"", ""}, {"", ""}, {"", ""}};
    // The switch starts from the push SDK's current mode.
    messageOn_ = !plat::PushSdk::isPushModeOff();
    layoutTableView();
}

void MySettingViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    if (plat::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

void MySettingViewController::viewDidLayoutSubviews() {
    SuperViewController::viewDidLayoutSubviews();
    // Applied only once the view has a real height, so a layout pass at zero height does not
    // collapse the table.
    if (layoutTableView_ && view()->height() > 0)
        layoutTableView_->setGeometry(view()->rect());
}

// Built lazily and only once; later calls return the same table. The screen-sized first frame
// holds until viewDidLayoutSubviews sets the table to the view's rect.
plat::TableView* MySettingViewController::layoutTableView() {
    if (layoutTableView_)
        return layoutTableView_;
    const QSize screen = plat::Application::screenSize();
    auto* table = new plat::TableView(view());
    table->setObjectName(QStringLiteral("layoutTableView"));
    table->setGeometry(0, 0, screen.width(), heightBelowNavigationBar());
    table->registerClass<MyTaskSettingTableViewCell>(kCellIdentifier);
    table->setDataSource(this);
    table->setDelegate(this);
    table->setShowsVerticalScrollIndicator(false);
    table->setTableFooterView(new QWidget);
    table->show();
    table->reloadData();
    layoutTableView_ = table;
    return table;
}

int MySettingViewController::numberOfSectionsInTableView(plat::TableView*) {
    return 3;
}

int MySettingViewController::numberOfRowsInSection(plat::TableView*, int) {
    return 2;
}

qreal MySettingViewController::heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) {
    // The row height scales with screen width from 44 points at 320 wide: at 375 wide it is
    // 375/320*44 = 51.5625.
    return plat::Application::screenSize().width() / 320.0 * 44;
}

qreal MySettingViewController::heightForHeaderInSection(plat::TableView*, int section) {
    return section == 0 ? 2 : 10;
}

qreal MySettingViewController::heightForFooterInSection(plat::TableView*, int) {
    return 0;
}

plat::TableViewCell* MySettingViewController::cellForRowAtIndexPath(plat::TableView* tableView,
                                                                    const plat::IndexPath& indexPath) {
    auto* cell = tableView->dequeueReusableCell<MyTaskSettingTableViewCell>(kCellIdentifier);
    // A reused cell would otherwise collect a second connection and run switchAction twice per
    // click, so the "wired" property marks cells already connected.
    if (!cell->property("wired").toBool()) {
        cell->setSelectionStyle(plat::TableViewCell::SelectionStyle::None);
        plat::Switch* sw = cell->messageSwitch();
        connect(sw, &plat::Switch::clicked, this, [this, sw] { switchAction(sw); });
        cell->setProperty("wired", true);
    }
    // Only the message row shows the switch in place of the detail text, and that switch stays
    // disabled while a push-mode change is waiting for its answer.
    const bool messageRow = rowAt(indexPath) == MessageRow;
    cell->detailValue()->setVisible(!messageRow);
    cell->messageSwitch()->setVisible(messageRow);
    if (messageRow) {
        cell->messageSwitch()->setOn(messageOn_);
        cell->messageSwitch()->setEnabled(!changingPushMode_);
    }
    // Same clamping as rowAt, and value() gives an empty text for a missing index instead of
    // failing.
    const int s = qBound(0, indexPath.section, 2);
    const int r = qBound(0, indexPath.row, 1);
    cell->setImage()->setImage(plat::imageNamed(serviceImgArray.value(s).value(r)));
    cell->setName()->setText(serviceNameArray.value(s).value(r));
    cell->detailValue()->setText(detailArray.value(s).value(r));
    return cell;
}

void MySettingViewController::didSelectRowAtIndexPath(plat::TableView* tableView,
                                                      const plat::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath);
    plat::NavigationController* nav = navigationController();
    switch (rowAt(indexPath)) {
    case ShareRow:
        (new QXShareView)->showInWindow();
        return;
    // Selecting the message row does nothing; only its switch changes the setting.
    case MessageRow:
        return;
    case PasswordRow:
        if (nav)
            nav->pushViewController(new MyAccountChangePasswordViewController, true);
        return;
    case SwitchAccountRow:
        // Switching account uses the same path as logging out, which ends at the login screen.
        return logOut();
    case AboutRow:
        if (nav)
            nav->pushViewController(new MyAboutKZViewController, true);
        return;
    case LogOutRow: {
        // Logging out first asks for confirmation; the box reports the pressed button through
        // QXMessageButtonClick.
        auto* box = new QXMessageBoxView;
        const QSize screen = plat::Application::screenSize();
        box->view()->resize(screen.width(), heightBelowNavigationBar());
        box->setDelegate(this);
        box->show(this);
        return;
    }
    }
}

void MySettingViewController::QXMessageButtonClick(int tag) {
    // Only the OK button logs out; any other tag just closes the box.
    if (tag == QXMessageBoxView::kOkTag)
        logOut();
}

void MySettingViewController::userLoginComplete(bool, const QString&) {}

void MySettingViewController::loginLog() {
    // Called at the start of logOut, while the worker's data is still in place.
    UserLoginViewController::reportLoginState(0);
}

namespace {
// The addresses of the pictures of the current worker's own records: avatar, identity card, driving
// licence and vehicles.
QList<QUrl> ownPictures(const QXUser& user) {
    // Blank and whitespace-only addresses are skipped, and the rest are trimmed before becoming
    // URLs, so empty fields never reach the cache.
    QStringList addresses{user.uHeadImage, user.CRAD_ID_URL};
    if (user.uWorker)
        addresses << user.uWorker->uHeadImage << user.uWorker->udrivingLicenceUrl
                  << user.uWorker->CRAD_ID_URL;
    for (const CarMessage& car : user.uCar_List)
        addresses << car.carLicenceUrl << car.carImgUrl;
    QList<QUrl> urls;
    for (const QString& address : addresses)
        if (!address.trimmed().isEmpty())
            urls << QUrl(address.trimmed());
    return urls;
}
} // namespace

void MySettingViewController::logOut() {
    loginLog();
    // The next start must not log this worker in again, and nothing of theirs may stay on screen or in
    // the picture cache.
    plat::RemoteImageCache& pictures = plat::RemoteImageCache::instance();
    // Those the worker's screens cached, in this run or an earlier one, and those the record names that
    // were cached as anyone's.
    pictures.removeWorkerPictures();
    // These addresses come from the shared user, so they must be collected before resetSharedUser
    // below clears it.
    for (const QUrl& url : ownPictures(QXUser::sharedUser()))
        pictures.remove(url);
    plat::clearWebSession();
    QXUser::resetSharedUser();
    plat::UserDefaults& defaults = plat::UserDefaults::standard();
    // Removing the stored password and synchronizing at once keeps the next start from logging in
    // automatically.
    defaults.remove(kUserPwdDefaultsKey);
    defaults.synchronize();
    // Lets screens that show worker data refresh from the now-empty user.
    plat::NotificationCenter::defaultCenter().post(account::kUserInformationUpdate);

    // The login opens over the whole tab bar, which goes back to the home page beneath it: the "我的"
    // tab needs a worker, so closing the login without one leaves the home page showing.
    plat::TabBarController* tabs = tabBarController();
    plat::NavigationController* nav = navigationController();
    // With a tab bar the login covers all tabs; without one it opens over this screen.
    UserLoginViewController::showLoginView(tabs ? static_cast<plat::ViewController*>(tabs) : this);
    if (tabs) {
        // Every tab back at its first screen: no order detail or list of this worker stays reachable.
        for (plat::ViewController* tab : tabs->viewControllers())
            if (auto* tabNav = qobject_cast<plat::NavigationController*>(tab))
                tabNav->popToRootViewController(false);
        // The home tab is selected beneath the login.
        tabs->setSelectedIndex(0);
    } else if (nav) {
        nav->popToRootViewController(false);
    }
}

void MySettingViewController::switchAction(plat::Switch* sender) {
    if (!sender)
        return;
    // While an earlier change is waiting for its answer, a click is undone by putting the switch
    // back to the shown state.
    if (changingPushMode_) {
        sender->setOn(messageOn_);
        return;
    }
    const bool wantOn = sender->isOn();
    // If the push SDK is not started, the click is undone and the failure toast is shown.
    if (!plat::PushSdk::isStarted()) {
        sender->setOn(messageOn_);
        showToast(QString::fromUtf8(kPushModeFailed));
        return;
    }
    changingPushMode_ = true;
    sender->setEnabled(false);
    QPointer<MySettingViewController> self(this);
    // The callback is installed before the SDK call, so an answer delivered during that call still
    // reaches takePushMode. It also holds a guarded pointer, so it does nothing once the screen is
    // gone.
    PushManager::shareInstance().setPushModeBlok = [self](bool isModeOff, const QString& error) {
        if (self)
            self->takePushMode(isModeOff, error);
    };
    // A switch turned on means push mode off is false.
    plat::PushSdk::setPushModeForOff(!wantOn);
}

void MySettingViewController::takePushMode(bool isModeOff, const QString& error) {
    // An answer that arrives when no change is pending is ignored.
    if (!changingPushMode_)
        return;
    changingPushMode_ = false;
    PushManager::shareInstance().setPushModeBlok = nullptr;
    // On success the answer's own mode is taken; on error the mode is read back from the SDK, so
    // the switch shows what actually holds.
    if (error.isEmpty()) {
        messageOn_ = !isModeOff;
    } else {
        messageOn_ = !plat::PushSdk::isPushModeOff();
        showToast(QString::fromUtf8(kPushModeFailed));
    }
    // The reload redraws the switch with messageOn_ and enables it again, since changingPushMode_
    // is now false.
    refreshSwitchRow();
}

void MySettingViewController::refreshSwitchRow() {
    if (layoutTableView_)
        layoutTableView_->reloadData();
}

void MySettingViewController::checkAppUpgrade() {
    // Created once and owned by this controller, so later checks reuse it.
    if (!storeLookup_)
        storeLookup_ = new plat::NetworkManager(this);
    QUrl url = storeLookupUrl();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), config::value("upgrade/store_id"));
    url.setQuery(query);
    QNetworkRequest request(url);
    // Aborts a transfer that stays idle for 15 seconds; the reply then finishes with an error,
    // which is only logged.
    request.setTransferTimeout(kStoreTimeoutMs);
    QNetworkReply* reply = storeLookup_->get(request);
    QPointer<MySettingViewController> self(this);
    connect(reply, &QNetworkReply::finished, this, [self, reply] {
        // The reply is released on every path, including when the controller is already gone.
        reply->deleteLater();
        if (!self)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            qCInfo(lcSettings) << "error:" << reply->errorString();
            return;
        }
        self->takeStoreAnswer(reply->readAll());
    });
}

void MySettingViewController::takeStoreAnswer(const QByteArray& body) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCInfo(lcSettings) << "error:" << parseError.errorString();
        return;
    }
    // Expects an object whose "results" array starts with an object holding "version",
    // "trackViewUrl" and "trackName"; any other shape is logged and dropped.
    const QJsonArray results = doc.object().value(QStringLiteral("results")).toArray();
    if (results.isEmpty() || !results.first().isObject()) {
        qCInfo(lcSettings) << "error: resultsArray==nil";
        return;
    }
    const QJsonObject first = results.first().toObject();
    // Going through QVariant accepts a version sent as a number as well as a string: the number
    // 2.1 becomes "2.1".
    const QString version = first.value(QStringLiteral("version")).toVariant().toString();
    trackViewUrl = first.value(QStringLiteral("trackViewUrl")).toString();
    const QString title =
        QStringLiteral("检查更新: %1").arg(first.value(QStringLiteral("trackName")).toString());
    // Both versions go through versionNumber, so "1.2.3" against "1.3" compares 1.2 with 1.3.
    if (versionNumber(QXDevice::shareDevice().appVersion()) < versionNumber(version)) {
        auto* alert = new plat::AlertView(title, QStringLiteral("发现新版本 ( %1 ),是否升级?").arg(version),
                                          QStringLiteral("取消"), {QStringLiteral("升级")});
        alert->setUserData(kUpgradeAlertTag);
        // The delegate keeps its own copy of the address, so a later check that changes
        // trackViewUrl does not change where this alert leads.
        const QString address = trackViewUrl;
        alert->setDelegate([address](plat::AlertView* view, int index) {
            // The store page opens only for button index 1 of an alert carrying the upgrade tag.
            if (view->userData().toInt() == kUpgradeAlertTag && index == 1)
                plat::UrlOpener::openUrl(QUrl(address));
        });
        alert->show();
    } else {
        auto* alert = new plat::AlertView(title, QStringLiteral("暂无新版本"), QStringLiteral("好的"));
        alert->show();
    }
}
