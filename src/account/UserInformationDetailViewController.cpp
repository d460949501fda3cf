// Tessaly worker client — the worker's personal information: avatar, nickname and service area, and the
// ways to the real-name verification, the deposit, the driving licence and the vehicles.
#include "account/UserInformationDetailViewController.h"

#include "account/AccountForms.h"
#include "account/AccountPhotoPicker.h"
#include "account/DepositExplainViewController.h"
#include "account/MyCarListViewController.h"
#include "account/MyTruckImageViewController.h"
#include "account/UserDetailHeadTableViewCell.h"
#include "account/UserDetailInformationTableViewCell.h"
#include "account/UserRealName1ViewController.h"
#include "account/UserRegister4ViewController.h"
#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIClient.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/Money.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/ImageView.h"

namespace {

const char* const kTitle = "我的";
const char* const kLoadFailed = "获取用户详细信息失败，请重试。";
const char* const kUploadFailed = "上传失败";
const char* const kUpdating = "正在更新...";
const char* const kUpdated = "更新成功";
const char* const kDefaultTeamNoProfile = "默认团队不能修改个人信息";
const char* const kUpdateFailed = "更新失败";
const char* const kNicknamePlaceholder = "请输入用户昵称";

// Three requests: the profile load, the approval state, and kModifyPath, which serves both the
// avatar upload and the save.
const QString kUserInfoPath = QStringLiteral("center/userInfo");
const QString kApprovePath = QStringLiteral("login/getWorkerAppove");
const QString kModifyPath = QStringLiteral("login/modifyWorker");

// Row titles.
const QString kAvatarRow = QStringLiteral("个人头像");
const QString kAccountRow = QStringLiteral("登录帐号");
const QString kNameRow = QStringLiteral("用户名");
const QString kNicknameRow = QStringLiteral("昵称");
const QString kIdentityRow = QStringLiteral("身份证信息");
const QString kMarginRow = QStringLiteral("保证金");
const QString kPhoneRow = QStringLiteral("手机号码");
const QString kAreaRow = QStringLiteral("服务区域");
const QString kLicenceRow = QStringLiteral("驾驶证信息");
const QString kCarsRow = QStringLiteral("车辆信息");

// Height of the save bar placed below the table; the table gets the space under the navigation bar
// minus this.
constexpr int kBarHeight = 55;
// Row heights are scaled by screen width divided by this; on a 375-wide screen the scale is
// 1.171875, so the avatar row is 70.3 and other rows 51.6.
constexpr double kDesignWidth = 320;
// A uSkill equal to this sends a failed or unverified worker to the skill step in approvalRouting.
const char* const kNoSkill = "-1";

// The worker record's atype takes precedence whenever a worker record exists; the user's own atype
// is used only when it doesn't.
quint64 shownApproval() {
    const QXUser& user = QXUser::sharedUser();
    return user.uWorker ? user.uWorker->atype : user.atype;
}

// The margin row appears only when a worker record exists and its MARGIN reads as an amount above
// zero.
bool hasMargin(const QXUser& user) {
    return user.uWorker && money::readAmount(user.uWorker->MARGIN) > 0;
}

} // namespace

UserInformationDetailViewController::UserInformationDetailViewController(QObject* parent)
    : SuperViewController(parent) {}

UserInformationDetailViewController::~UserInformationDetailViewController() = default;

// The margin decision here uses the cached user only; calling layoutTableView creates the table
// and the save bar the first time.
void UserInformationDetailViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QString::fromUtf8(kTitle));
    showMargin_ = hasMargin(QXUser::sharedUser());
    rebuildTitles();
    layoutTableView()->reloadData();
}

// Every appearance reloads the profile; a successful load then chains into the approval request.
void UserInformationDetailViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    if (plat::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
    getUserMoreInformation();
}

// Rows are built in this order. With a margin there are 10 rows and the margin is row 5; without
// it there are 9 and the phone moves up to row 5. Every handler looks rows up by title, not index,
// so this shift can't misroute a tap.
void UserInformationDetailViewController::rebuildTitles() {
    userNameArray_ = {kAvatarRow, kAccountRow, kNameRow, kNicknameRow, kIdentityRow};
    if (showMargin_)
        userNameArray_ << kMarginRow;
    userNameArray_ << kPhoneRow << kAreaRow << kLicenceRow << kCarsRow;
}

// Rebuilding the titles before the reload keeps the row count in step with the table.
void UserInformationDetailViewController::setShowMargin(bool show) {
    showMargin_ = show;
    rebuildTitles();
    if (layoutTableView_)
        layoutTableView_->reloadData();
}

// Built once and then returned from the member; the save bar is created at the same time, directly
// under the table at y = height.
plat::TableView* UserInformationDetailViewController::layoutTableView() {
    if (layoutTableView_)
        return layoutTableView_;
    const QSize screen = plat::Application::screenSize();
    auto* table = new plat::TableView(view());
    table->setObjectName(QStringLiteral("layoutTableView"));
    const int height = heightBelowNavigationBar() - kBarHeight;
    table->setGeometry(0, 0, screen.width(), height);
    table->setSeparatorStyle(plat::TableView::SeparatorStyle::SingleLine);
    table->setSeparatorColor(QColor(0xdd, 0xdd, 0xdd));
    table->setShowsVerticalScrollIndicator(false);
    table->setTableFooterView(new QWidget);
    table->setDataSource(this);
    table->setDelegate(this);
    layoutTableView_ = table;

    plat::Button* save = account::addSaveBar(view(), height, kBarHeight, 5);
    connect(save, &plat::Button::clicked, this, &UserInformationDetailViewController::saveAction);
    return table;
}

qreal UserInformationDetailViewController::heightForRowAtIndexPath(plat::TableView*,
                                                                   const plat::IndexPath& indexPath) {
    // A design width of 320 gives a scale of 1 on a 320-wide screen, so rows are exactly 60 and 44
    // there.
    const double scale = plat::Application::screenSize().width() / kDesignWidth;
    return (indexPath.row == 0 ? 60 : 44) * scale;
}

UserDetailInformationTableViewCell* UserInformationDetailViewController::rowCell(int row) {
    // A fixed list: each title keeps its own cell, so a typed nickname is never handed to another row.
    const QString title = userNameArray_.value(row);
    for (UserDetailInformationTableViewCell* cell : rowCells_)
        if (cell->objectName() == title)
            return cell;
    // Cells are made on demand, one per title, and kept in rowCells_ for the controller's
    // lifetime; row 0 never gets here because it uses headCell_.
    auto* cell = new UserDetailInformationTableViewCell;
    cell->setObjectName(title);
    cell->userName()->setText(title);
    if (title == kNicknameRow) {
        // What the worker types stays until it is saved: reloads (a load after a picked area or a new
        // avatar) show it instead of the stored nickname.
        plat::TextField* field = cell->userValue();
        // textEdited fires only for the worker's own typing, not for setText, so a reload filling
        // the field doesn't count as typed.
        connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { typedNickname_ = text; });
        // The cell upper-cases the nickname when its editing ends (its own handler runs first, being
        // connected first); what the field then shows is what is kept, and what "保存" sends.
        const auto keepShown = [this, field] {
            const std::optional<WORKER>& worker = QXUser::sharedUser().uWorker;
            // Text counts as typed once something was typed or when it differs from the stored
            // nickname. For example, with a stored "ABC", typing "abc" sets "abc", the cell then
            // upper-cases it, and this handler keeps "ABC".
            if (typedNickname_ || field->text() != (worker ? worker->uNickName : QString()))
                typedNickname_ = field->text();
        };
        connect(field, &plat::TextField::editingDidEnd, this, keepShown);
        connect(field, &QLineEdit::returnPressed, this, keepShown);
    }
    rowCells_ << cell;
    return cell;
}

// States 0 to 3 have fixed texts, with state 0 depending on needDeposit; any higher state shows
// getIdentifyString's text for it, a space and the user's name.
QString UserInformationDetailViewController::approvalText() {
    const QXUser& user = QXUser::sharedUser();
    switch (shownApproval()) {
    case 0:
        return user.needDeposit ? QStringLiteral("您尚未缴纳保证金") : QStringLiteral("审核中");
    case 1:
        return QStringLiteral("已认证");
    case 2:
        return QStringLiteral("认证失败");
    case 3:
        return QStringLiteral("未认证");
    default:
        return QXHelper::getIdentifyString(shownApproval()) + QStringLiteral(" ") + user.uName;
    }
}

// The arrow appears in exactly the states where approvalRouting opens a page: 0 with a deposit
// needed, 2 and 3.
bool UserInformationDetailViewController::approvalArrowShown() {
    const quint64 atype = shownApproval();
    return (atype == 0 && QXUser::sharedUser().needDeposit) || atype == 2 || atype == 3;
}

plat::TableViewCell*
UserInformationDetailViewController::cellForRowAtIndexPath(plat::TableView*,
                                                           const plat::IndexPath& indexPath) {
    const QXUser& user = QXUser::sharedUser();
    const std::optional<WORKER>& worker = user.uWorker;
    if (indexPath.row == 0) {
        // A single head cell is made once and reused; its image is requested again from uHeadImage
        // on every reload, with head.png as the placeholder.
        if (!headCell_) {
            headCell_ = new UserDetailHeadTableViewCell;
            headCell_->userName()->setText(kAvatarRow);
        }
        headCell_->headImage()->setImageWithURL(QUrl(getNotNullString(user.uHeadImage)),
                                                QStringLiteral("head.png"),
                                                plat::RemoteImageCache::Scope::Worker);
        return headCell_;
    }
    UserDetailInformationTableViewCell* cell = rowCell(indexPath.row);
    cell->setIndexPath(indexPath);
    const QString title = userNameArray_.value(indexPath.row);
    plat::TextField* field = cell->userValue();
    // Per the cell's contract, setInputValid(false) makes a row read-only and shows its arrow, so
    // only the nickname row is editable; rows that need no arrow hide it afterwards.
    field->setPlaceholderText(QString());
    cell->setInputValid(title == kNicknameRow);
    if (title == kAccountRow) {
        // The account row shows the "username" value stored in the user defaults, not a field of
        // the cached user.
        field->setText(plat::UserDefaults::standard().stringValue("username"));
        cell->setArrowHidden(true);
    } else if (title == kNameRow) {
        field->setText(worker ? worker->uName : QString());
        cell->setArrowHidden(true);
    } else if (title == kNicknameRow) {
        field->setPlaceholderText(QString::fromUtf8(kNicknamePlaceholder));
        // A typed, unsaved nickname wins over the stored one, so reloads don't wipe what the
        // worker entered.
        field->setText(typedNickname_ ? *typedNickname_ : worker ? worker->uNickName : QString());
    } else if (title == kIdentityRow) {
        field->setText(approvalText());
        cell->setArrowHidden(!approvalArrowShown());
    } else if (title == kMarginRow) {
        field->setText(money::yuanText(money::readAmount(worker ? worker->MARGIN : QString())));
    } else if (title == kPhoneRow) {
        field->setText(user.phone);
        cell->setArrowHidden(true);
    } else if (title == kAreaRow) {
        // A picked area is shown in place of the stored one from the moment it is picked; the
        // stored one is province, city and county joined by commas.
        field->setText(!selectPlaces_.isEmpty()
                           ? selectPlaces_
                           : QStringLiteral("%1,%2,%3").arg(user.uProvince, user.uCity, user.uCounty));
    } else if (title == kLicenceRow) {
        field->setText(worker && !worker->udrivingLicenceUrl.isEmpty() ? QStringLiteral("已上传")
                                                                       : QStringLiteral("点击上传"));
    } else if (title == kCarsRow) {
        field->setText(!user.uCar_List.isEmpty() ? QStringLiteral("已添加") : QStringLiteral("点击添加"));
    }
    return cell;
}

// The avatar, identity and area rows go to handlers that check navigation themselves; the other
// rows need a navigation controller. The account, name, nickname and phone rows do nothing on a
// tap.
void UserInformationDetailViewController::didSelectRowAtIndexPath(plat::TableView*,
                                                                  const plat::IndexPath& indexPath) {
    const QString title = userNameArray_.value(indexPath.row);
    plat::NavigationController* nav = navigationController();
    if (title == kAvatarRow)
        return showAvatarSheet();
    if (title == kIdentityRow)
        return approvalRouting();
    if (title == kAreaRow)
        return openPlacePicker();
    if (!nav)
        return;
    if (title == kMarginRow) {
        nav->pushViewController(new DepositExplainViewController, true);
    } else if (title == kLicenceRow) {
        auto* photos = new MyTruckImageViewController;
        photos->setVcType(MyTruckImageViewController::DrivingLicence);
        nav->pushViewController(photos, true);
    } else if (title == kCarsRow) {
        nav->pushViewController(new MyCarListViewController, true);
    }
}

void UserInformationDetailViewController::approvalRouting() {
    const QXUser& user = QXUser::sharedUser();
    const quint64 atype = shownApproval();
    bool realName = false;
    bool skillStep = false;
    // The default-team skill is checked first, so that team always goes to real-name verification
    // even with no area. Another worker with kNoSkill or no area goes to the skill step, and
    // everyone else to real-name verification. Example: atype 3 with kNoSkill goes to the skill
    // step.
    if (atype == 2 || atype == 3) {
        // No area means there is no worker record, or all three of its area fields are empty.
        const bool noArea =
            !user.uWorker || (user.uWorker->uProvince.isEmpty() && user.uWorker->uCity.isEmpty() &&
                              user.uWorker->uCounty.isEmpty());
        if (user.uSkill == account::kDefaultTeamSkill)
            realName = true;
        else if (user.uSkill == kNoSkill || noArea)
            skillStep = true;
        else
            realName = true;
    } else if (atype == 0 && user.needDeposit) {
        realName = true;
    }
    if (realName) {
        UserRealName1ViewController::showLoginView(this);
    } else if (skillStep) {
        // The skill step opens in completion mode with the bottom bar hidden; without a navigation
        // controller nothing opens.
        if (plat::NavigationController* nav = navigationController()) {
            auto* step = new UserRegister4ViewController;
            step->setSkillUsed(UserRegister4ViewController::kCompletion);
            step->setHidesBottomBarWhenPushed(true);
            nav->pushViewController(step, true);
        }
    }
}

void UserInformationDetailViewController::openPlacePicker() {
    plat::NavigationController* nav = navigationController();
    if (!nav)
        return;
    // The picker reports back through selectPlacesDidFinish, because this controller is set as its
    // delegate.
    auto* picker = new SelectPlacesViewController;
    picker->setSType(0);
    picker->setAppointPopVc(this);
    picker->setDelegate(this);
    picker->setIsNest(true);
    nav->pushViewController(picker, true);
}

void UserInformationDetailViewController::selectPlacesDidFinish(PlaceData& data) {
    QStringList ids;
    // Ids are taken in order up to the first empty one. A pick with only a province and a city
    // gives two ids, and saveAction then sends no area, because it needs exactly three.
    for (const QString& id : {data.provinceId, data.cityId, data.countryId}) {
        if (id.isEmpty())
            break;
        ids << id;
    }
    selectIds_ = ids;
    // The names are joined as they are, so a shorter pick still shows three comma-separated slots.
    selectPlaces_ = QStringLiteral("%1,%2,%3").arg(data.provinceName, data.cityName, data.countryName);
    if (layoutTableView_)
        layoutTableView_->reloadData();
}

void UserInformationDetailViewController::getUserMoreInformation() {
    plat::ViewController::LoadScope load(this); // a load: the screen can be left meanwhile
    QPointer<UserInformationDetailViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        kUserInfoPath, {{"workerId", QXUser::sharedUser().uid}},
        [self](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (self)
                self->handleUserInfo(account::answerObject(answer));
        },
        true);
}

void UserInformationDetailViewController::handleUserInfo(const std::optional<QJsonObject>& answer) {
    // A non-zero code shows the error and leaves the cached user unchanged; the approval request
    // then does not run.
    if (QXHelper::validCode(answer) != 0) {
        QXHelper::showMessage(QString::fromUtf8(kLoadFailed));
        return;
    }
    const QXUserCar info = QXUserCar::fromJson(*answer);
    // A missing worker becomes a default WORKER, so the cached fields reset and uWorker is set
    // from then on, which makes shownApproval read the worker's atype.
    const WORKER worker = info.uWorker.value_or(WORKER{});
    QXUser& user = QXUser::sharedUser();
    user.atype = worker.atype;
    user.AUTONYM = worker.AUTONYM;
    user.CARD_ID = worker.CARD_ID;
    user.CRAD_ID_URL = worker.CRAD_ID_URL;
    user.uWorker = worker;
    user.uCar_List = info.CAR_LIST;
    user.uHeadImage = worker.uHeadImage;
    user.uSkill = worker.uSkill;
    setShowMargin(hasMargin(user));
    if (layoutTableView_)
        layoutTableView_->reloadData();
    // The approval request runs only after a successful profile load.
    getWorkerApporve();
}

void UserInformationDetailViewController::getWorkerApporve() {
    plat::ViewController::LoadScope load(this); // a load: the screen can be left meanwhile
    QPointer<UserInformationDetailViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        kApprovePath, {{"workerId", QXUser::sharedUser().uid}},
        [self](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (self)
                self->handleApproval(account::answerObject(answer));
        },
        false);
}

void UserInformationDetailViewController::handleApproval(const std::optional<QJsonObject>& answer) {
    if (QXHelper::validCode(answer) != 0)
        return;
    QXUser& user = QXUser::sharedUser();
    // The approval state is the leading integer that model::leadingInteger reads from
    // APPROVE_STATE, and a negative result becomes 0.
    user.atype = quint64(std::max<qint64>(
        0, model::leadingInteger(getNotNullString(answer->value("APPROVE_STATE").toVariant()))));
    // needDeposit is true only for the exact text "Y".
    user.needDeposit = getNotNullString(answer->value("NEED_DEPOSIT").toVariant()) == QStringLiteral("Y");
    if (layoutTableView_)
        layoutTableView_->reloadData();
}

void UserInformationDetailViewController::showAvatarSheet() {
    auto* sheet = new plat::ActionSheet(QString(), QStringLiteral("取消"), QString(),
                                        {QStringLiteral("拍照"), QStringLiteral("从相册选择")});
    sheet->setObjectName(QStringLiteral("avatarSheet"));
    QPointer<UserInformationDetailViewController> self(this);
    connect(sheet, &plat::ActionSheet::clicked, this, [self](int index) {
        if (self)
            self->avatarSheetClickedButtonAtIndex(index);
    });
    sheet->show();
}

void UserInformationDetailViewController::avatarSheetClickedButtonAtIndex(int index) {
    // Index 0 is the camera and 1 the photo library; any other index is ignored.
    if (index != 0 && index != 1)
        return;
    const auto source =
        index == 0 ? AccountPhotoPicker::Source::Camera : AccountPhotoPicker::Source::PhotoLibrary;
    QPointer<UserInformationDetailViewController> self(this);
    AccountPhotoPicker::pick(source, view()->window(), this, [self](const QImage& image) {
        if (self)
            self->uploadAvatar(image);
    });
}

void UserInformationDetailViewController::uploadAvatar(const QImage& image) {
    // A null image ends here without any upload.
    if (image.isNull())
        return;
    QPointer<UserInformationDetailViewController> self(this);
    QXNetAPIClient::sharedJsonClient().uploadImagesToPath(
        kModifyPath, {{"headImgUrl", image}}, {{"workerId", QXUser::sharedUser().uid}},
        [self](const QJsonValue& answer, const std::optional<NetError>& error) {
            if (self)
                self->handleAvatar(error ? std::nullopt : account::answerObject(answer));
        },
        true);
}

void UserInformationDetailViewController::handleAvatar(const std::optional<QJsonObject>& answer) {
    if (QXHelper::validCode(answer) != 0) {
        showToast(QString::fromUtf8(kUploadFailed));
        return;
    }
    // The reload fetches the new head image URL, and the notification tells other screens that the
    // profile changed.
    getUserMoreInformation();
    plat::NotificationCenter::defaultCenter().post(account::kUserInformationUpdate);
}

void UserInformationDetailViewController::saveAction() {
    if (saving_)
        return;
    // workerId is always sent; the area ids only when exactly three were picked, and the nickname
    // only when the field is not empty.
    QVariantMap params;
    const QStringList ids = selectIds_;
    if (ids.size() == 3) {
        params.insert("provinceId", ids[0]);
        params.insert("cityId", ids[1]);
        params.insert("countyId", ids[2]);
    }
    params.insert("workerId", QXUser::sharedUser().uid);
    // What the nickname field shows when "保存" is pressed, also while it is being edited.
    const int nicknameRow = rowOf(kNicknameRow);
    std::optional<QString> sentNickname;
    for (UserDetailInformationTableViewCell* cell : rowCells_) {
        if (cell->objectName() == kNicknameRow && nicknameRow >= 0) {
            const QString nickname = cell->userValue()->text();
            if (!nickname.isEmpty())
                params.insert("nickname", nickname);
            // Recorded even when empty, so handleSave can tell that an emptied nickname was never
            // sent.
            sentNickname = nickname;
        }
    }
    // Set before sending so repeated taps do nothing until handleSave clears it.
    saving_ = true;
    showHUD(QString::fromUtf8(kUpdating));
    QPointer<UserInformationDetailViewController> self(this);
    QXNetAPIClient::sharedJsonClient().uploadImagesToPath(
        kModifyPath, {}, params,
        [self, ids, sentNickname](const QJsonValue& answer, const std::optional<NetError>& error) {
            // Runs even if the controller is gone, so the HUD shown at the start is always
            // removed.
            hiddenHUD();
            if (self)
                self->handleSave(error ? std::nullopt : account::answerObject(answer), ids, sentNickname);
        },
        false);
}

void UserInformationDetailViewController::handleSave(const std::optional<QJsonObject>& answer,
                                                     const QStringList& savedIds,
                                                     const std::optional<QString>& sentNickname) {
    // Cleared before the result is checked, so any outcome lets the worker save again.
    saving_ = false;
    switch (QXHelper::validResult(answer)) {
    case 0: {
        // The service holds the typed nickname now (an emptied one was not sent, and stays as typed);
        // what was typed after the tap stays typed.
        if (typedNickname_ && sentNickname && *typedNickname_ == *sentNickname && !sentNickname->isEmpty())
            typedNickname_.reset();
        // The service city follows a picked area only once the server has taken it.
        if (savedIds.size() == 3) {
            // The middle id is the city, which becomes the service city once the server has
            // accepted the area.
            QXUser::sharedUser().CITY_ID = savedIds[1];
            plat::NotificationCenter::defaultCenter().post(kCityDidChange);
        }
        getUserMoreInformation();
        plat::NotificationCenter::defaultCenter().post(account::kUserInformationUpdate);
        showToast(QString::fromUtf8(kUpdated));
        break;
    }
    // Result 1 means the save was refused for the default team; every other non-zero result shows
    // the generic failure.
    case 1:
        showToast(QString::fromUtf8(kDefaultTeamNoProfile));
        break;
    default:
        showToast(QString::fromUtf8(kUpdateFailed));
        break;
    }
}
