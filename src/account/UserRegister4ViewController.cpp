// Tessaly worker client — the service skill and area.
#include "account/UserRegister4ViewController.h"

#include "account/UserRealName1ViewController.h"

#include "account/AccountForms.h"
#include "account/UserLoginViewController.h"
#include "account/UserRegisterServiceAreaTableViewCell.h"
#include "account/UserRegisterServiceNameTableViewCell.h"
#include "app/SelectPlacesViewController.h"
#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/QXHelper.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Tags.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <QLoggingCategory>
#include <QVBoxLayout>

// The logging category for the skill and area step's warnings and notes.
Q_LOGGING_CATEGORY(lcSkill, "tessaly.account.skill")

namespace {

const char* const kRegisterTitle = "注册";
const char* const kServiceTitle = "服务类型";
const char* const kRegisterButton = "注册";
const char* const kSaveButton = "保存";
const char* const kNotPicked = "请选择";
const char* const kProvinceFirst = "请先选择省份";
const char* const kCityFirst = "请先选择城市";
const char* const kNoSkill = "请选择服务技能";
const char* const kNoArea = "请选择服务区域%1";
const char* const kProvince = "省份";
const char* const kCity = "城市";
const char* const kCounty = "城区";
const char* const kRegistered = "注册成功。";
const char* const kRegisterFailed = "注册失败，请重试。";
const char* const kSaveFailed = "用户信息保存失败，请重试。";

const char* const kRegisterPath = "login/registerWorker";
const char* const kCompletePath = "login/completeWorker";
const char* const kNotifyCityDidChange = "kNotifyCityDidChange";

const char* const kNameCellId = "UserRegisterServiceNameTableViewCell";
const char* const kAreaCellId = "UserRegisterServiceAreaTableViewCell";

// Provinces without cities and counties in the service's tree: a missing city or county is no refusal.
bool isSpecialProvince(const QString& name) {
    // The match is exact: a province name with any other wording is not special and must have its
    // city and county picked.
    return name == QStringLiteral("台湾省") || name == QStringLiteral("香港") ||
           name == QStringLiteral("澳门");
}

bool picked(const std::optional<Places>& place) {
    // A place counts as picked only if it has a non-empty id. A place with a name but an empty id
    // is treated as not picked.
    return place && !place->idStr.isEmpty();
}

QString textOr(const QString& text) {
    // A null text becomes "", so the request carries an empty string instead of a null value. A
    // text that is empty but not null passes through unchanged.
    return text.isNull() ? QString("") : text;
}

constexpr int kHeaderHeight = 50;
// The save area's height is also taken off the table's height in layoutTableView.
constexpr int kSaveAreaHeight = 80;

} // namespace

UserRegister4ViewController::UserRegister4ViewController(QObject* parent) : SuperViewController(parent) {}

UserRegister4ViewController::~UserRegister4ViewController() = default;

UserRegister4ViewController* UserRegister4ViewController::showRegisterView(plat::ViewController* presenter) {
    // With no presenter nothing is created and null is returned.
    if (!presenter)
        return nullptr;
    auto* step = new UserRegister4ViewController;
    step->setSkillUsed(kRegistration);
    presenter->presentViewController(new plat::NavigationController(step), true);
    return step;
}

void UserRegister4ViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    // The order matters. A skill row's index is the skill value sent (0 to 4), and pickArea reads
    // area rows 0, 1 and 2 as province, city and county.
    dataArray_ = {{"配送", "安装", "一体", "保养", "维修"}, {"省", "市", "区县"}};
    headArray_ = {"服务技能", "服务区域"};
    // Every load starts with no skill chosen.
    serviceArray_.clear();
    // Completion and change share the "服务类型" title and the "保存" button; only registration shows
    // "注册".
    const bool registering = skillUsed_ == kRegistration;
    setTitle(registering ? kRegisterTitle : kServiceTitle);

    QWidget* root = view();
    root->setAutoFillBackground(true);
    QPalette pal = root->palette();
    pal.setColor(QPalette::Window, QColor(0xf2, 0xf2, 0xf2));
    root->setPalette(pal);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(layoutTableView());
    auto* saveArea = new QWidget(root);
    saveArea->setFixedHeight(kSaveAreaHeight);
    auto* saveLayout = new QVBoxLayout(saveArea);
    saveLayout->setContentsMargins(20, 18, 20, 18);
    saveBtn_ = account::addRedButton(saveLayout, "saveBtn", registering ? kRegisterButton : kSaveButton);
    connect(saveBtn_, &plat::Button::clicked, this, [this] { registerAction(); });
    layout->addWidget(saveArea);
    layout->addStretch(1);
    // The first reload builds the cells from the lists filled above.
    layoutTableView_->reloadData();
}

void UserRegister4ViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    // The navigation bar is made visible each time the screen appears, with the same animation
    // flag.
    if (plat::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

plat::TableView* UserRegister4ViewController::layoutTableView() {
    // The table is built once; later calls return the same one.
    if (layoutTableView_)
        return layoutTableView_;
    const QSize screen = plat::Application::screenSize();
    auto* table = new plat::TableView(view());
    table->setObjectName("layoutTableView");
    // The table fills the screen under the bars and above the save area. For example, a height of
    // 640 with a status bar of 20 and a bar height of 44 leaves 640 − 20 − 44 − 80 = 496.
    table->setFixedSize(screen.width(), screen.height() - plat::Application::statusBarHeight() -
                                            plat::NavigationBar::kBarHeight - kSaveAreaHeight);
    // This controller feeds the table its rows and receives its taps.
    table->setDataSource(this);
    table->setDelegate(this);
    table->setShowsVerticalScrollIndicator(false);
    table->setSeparatorStyle(plat::TableView::SeparatorStyle::SingleLine);
    // These reuse identifiers must match the ones used to dequeue in cellForRowAtIndexPath.
    table->registerClass<UserRegisterServiceNameTableViewCell>(kNameCellId);
    table->registerClass<UserRegisterServiceAreaTableViewCell>(kAreaCellId);
    table->setTableFooterView(new QWidget);
    layoutTableView_ = table;
    return table;
}

int UserRegister4ViewController::numberOfSectionsInTableView(plat::TableView*) {
    // The count is fixed at two, matching the two lists in dataArray_.
    return 2;
}

int UserRegister4ViewController::numberOfRowsInSection(plat::TableView*, int section) {
    // A section out of range, or any section before viewDidLoad fills dataArray_, has no rows.
    return section >= 0 && section < dataArray_.size() ? int(dataArray_.at(section).size()) : 0;
}

plat::TableViewCell* UserRegister4ViewController::cellForRowAtIndexPath(plat::TableView* tableView,
                                                                        const plat::IndexPath& indexPath) {
    // value() gives an empty title for an index out of range instead of failing.
    const QString title = dataArray_.value(indexPath.section).value(indexPath.row);
    if (indexPath.section == 0) {
        auto* cell =
            tableView->dequeueReusableCell<UserRegisterServiceNameTableViewCell>(kNameCellId, indexPath);
        cell->serviceName()->setText(title);
        plat::Button* button = cell->selectBtn();
        plat::setTag(button, indexPath.row);
        // A reused cell takes its state from serviceArray_, so it always shows the current choice
        // and never the state of the row it showed before.
        button->setSelected(serviceArray_.contains(indexPath.row));
        // A reused cell's button still holds its old connection. Without this disconnect, one tap
        // would call selectAction once for each row the cell has shown.
        button->disconnect(this);
        const int row = indexPath.row;
        connect(button, &plat::Button::clicked, this, [this, row] { selectAction(row); });
        return cell;
    }
    auto* cell = tableView->dequeueReusableCell<UserRegisterServiceAreaTableViewCell>(kAreaCellId, indexPath);
    cell->serviceName()->setText(title);
    // Row 0 shows the province, row 1 the city, and any other row the county.
    const std::optional<Places>& place =
        indexPath.row == 0 ? provincePlace_ : (indexPath.row == 1 ? cityPlace_ : districtPlace_);
    // Only a place that is absent shows "请选择". A place that is set but has an empty name shows
    // empty text.
    cell->serviceArea()->setText(place ? place->name : QString(kNotPicked));
    return cell;
}

qreal UserRegister4ViewController::heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) {
    // The row height grows with the screen width from 44 at 320. For example, a width of 375 gives
    // 375 / 320 × 44 = 51.5625.
    return plat::Application::screenSize().width() / 320.0 * 44.0;
}

qreal UserRegister4ViewController::heightForHeaderInSection(plat::TableView*, int) {
    return kHeaderHeight;
}

qreal UserRegister4ViewController::heightForFooterInSection(plat::TableView*, int) {
    return 0;
}

QWidget* UserRegister4ViewController::viewForHeaderInSection(plat::TableView*, int section) {
    auto* header = new QWidget;
    header->setObjectName(QString("sectionHeader%1").arg(section));
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    header->setPalette(pal);
    auto* label = new plat::Label(headArray_.value(section), header);
    label->setObjectName("headerLabel");
    // The x of 25 lines the header up with the cells' left margin of 25.
    label->setGeometry(25, 12, 100, 25);
    label->setFont(plat::systemFont(17));
    label->setTextColor(Qt::darkGray);
    return header;
}

void UserRegister4ViewController::didSelectRowAtIndexPath(plat::TableView* tableView,
                                                          const plat::IndexPath& indexPath) {
    // The row is deselected first, so it does not stay highlighted while the choice is handled.
    tableView->deselectRowAtIndexPath(indexPath);
    if (indexPath.section == 0)
        chooseSkill(indexPath.row);
    else
        pickArea(indexPath.row);
}

// The skill's button chooses like its row: a worker who taps the button expects the skill chosen.
void UserRegister4ViewController::selectAction(int row) {
    chooseSkill(row);
}

void UserRegister4ViewController::chooseSkill(int row) {
    // The choice is single and toggles. With {2}, tapping row 2 gives {} and tapping row 4 gives
    // {4}.
    if (serviceArray_.contains(row))
        serviceArray_.clear();
    else
        serviceArray_ = {row};
    if (!layoutTableView_)
        return;
    // The cells on screen are updated in place rather than reloaded. A row the table returns no
    // cell for is skipped, and it picks up the right state when cellForRowAtIndexPath builds it.
    for (int r = 0; r < numberOfRowsInSection(layoutTableView_, 0); ++r) {
        auto* cell = dynamic_cast<UserRegisterServiceNameTableViewCell*>(
            layoutTableView_->cellForRowAtIndexPath(plat::IndexPath::forRow(r, 0)));
        if (cell)
            cell->selectBtn()->setSelected(serviceArray_.contains(r));
    }
}

void UserRegister4ViewController::pickArea(int row) {
    plat::NavigationController* nav = navigationController();
    // Nothing happens without a navigation controller either.
    if (!nav || nav->topViewController() != this)
        return; // a picker is already on its way
    // The city needs a picked province and the county needs a picked city, so the optionals read
    // below are always set.
    if (row >= 1 && !picked(provincePlace_)) {
        QXHelper::showMessage(kProvinceFirst);
        return;
    }
    if (row == 2 && !picked(cityPlace_)) {
        QXHelper::showMessage(kCityFirst);
        return;
    }
    auto* picker = new SelectPlacesViewController;
    picker->setIsNest(false);
    // The picker gets the level as its type. Row 0 passes no id, row 1 passes the province's id
    // and row 2 passes the city's id.
    picker->setSType(uint(row));
    if (row == 1)
        picker->setIdStr(provincePlace_->idStr);
    else if (row == 2)
        picker->setIdStr(cityPlace_->idStr);
    QPointer<UserRegister4ViewController> self(this);
    // Picking a level clears the levels under it. A new province clears both city and county, so
    // they show "请选择" again after the reload.
    picker->setGetName([self, row](const Places& place) {
        if (!self)
            return;
        if (row == 0) {
            self->provincePlace_ = place;
            self->cityPlace_.reset();
            self->districtPlace_.reset();
        } else if (row == 1) {
            self->cityPlace_ = place;
            self->districtPlace_.reset();
        } else {
            self->districtPlace_ = place;
        }
        if (self->layoutTableView_)
            self->layoutTableView_->reloadData();
    });
    nav->pushViewController(picker, true);
}

QVariantMap UserRegister4ViewController::areaParams() const {
    // Each level that is absent is sent as "".
    return {{"provinceId", provincePlace_ ? textOr(provincePlace_->idStr) : QString("")},
            {"cityId", cityPlace_ ? textOr(cityPlace_->idStr) : QString("")},
            {"countyId", districtPlace_ ? textOr(districtPlace_->idStr) : QString("")}};
}

void UserRegister4ViewController::registerAction() {
    // While a save is out, further taps are dropped.
    if (saving_)
        return;
    if (serviceArray_.isEmpty()) {
        QXHelper::showMessage(kNoSkill);
        return;
    }
    // A special province skips the area check. For example, with "香港" and no city the save goes
    // on; with another province, a picked province and no city, the message names kCity.
    const bool areaComplete = picked(provincePlace_) && picked(cityPlace_) && picked(districtPlace_);
    // A special province has no city or county to pick: the save goes on with empty places there.
    const bool special = provincePlace_ && isSpecialProvince(provincePlace_->name);
    if (!areaComplete && !special) {
        const char* missing = !picked(provincePlace_) ? kProvince : (!picked(cityPlace_) ? kCity : kCounty);
        QXHelper::showMessage(QString(kNoArea).arg(missing));
        return;
    }
    // Completion and change both save through "login/completeWorker".
    if (skillUsed_ == kRegistration)
        userRegister();
    else
        userIdentify();
}

void UserRegister4ViewController::userRegister() {
    const QXUser& user = QXUser::sharedUser();
    QVariantMap params = areaParams();
    // These come from the worker as filled by the earlier steps; null values are sent as "".
    params.insert("phone", textOr(user.phone));
    params.insert("nickname", textOr(user.uNickName));
    params.insert("name", textOr(user.uName));
    params.insert("passwd", textOr(user.uPwd));
    // registerAction has made sure exactly one skill is chosen, and the row index is sent as the
    // skill.
    params.insert("skill", serviceArray_.first());
    saving_ = true;
    QPointer<UserRegister4ViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        kRegisterPath, params, [self](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (!self)
                return;
            // The flag is cleared before handling, so a failed save can be tried again; a
            // destroyed screen ignores the answer.
            self->saving_ = false;
            self->handleRegister(account::answerObject(answer));
        });
}

void UserRegister4ViewController::handleRegister(const std::optional<QJsonObject>& answer) {
    // Any result other than 0 counts as a failed registration.
    if (QXHelper::validResult(answer) != 0) {
        QXHelper::showMessage(kRegisterFailed);
        return;
    }
    // Registered means a worker id: a success without one stores nothing and stays.
    const QJsonValue workerId = answer->value("WORKER_ID");
    // The worker id is taken whether it comes as text or as a number: 1234 becomes "1234". Any
    // other type gives empty text and counts as a failure.
    const QString uid =
        workerId.isString() || workerId.isDouble() ? workerId.toVariant().toString() : QString();
    if (uid.trimmed().isEmpty()) {
        qCWarning(lcSkill) << "registration answered success without the worker id";
        QXHelper::showMessage(kRegisterFailed);
        return;
    }
    QXUser& user = QXUser::sharedUser();
    user.uid = uid;
    plat::UserDefaults& defaults = plat::UserDefaults::standard();
    // The phone is kept under the user name key and the password cipher under the password key.
    defaults.setValue(kUserNameDefaultsKey, user.phone);
    defaults.setValue(kUserPwdDefaultsKey, user.uPwd);
    defaults.synchronize();
    QXHelper::showMessage(kRegistered);
    // On success the screen returns to the root of its navigation stack.
    if (plat::NavigationController* nav = navigationController())
        nav->popToRootViewController(true);
}

void UserRegister4ViewController::userIdentify() {
    // The skill and places are copied when the request is sent, so a pick made while it runs does
    // not change what the worker takes afterwards. Absent places become empty Places.
    const int skill = serviceArray_.first();
    const Places province = provincePlace_.value_or(Places{});
    const Places city = cityPlace_.value_or(Places{});
    const Places county = districtPlace_.value_or(Places{});
    QVariantMap params = areaParams();
    // The current worker's id says whose account the server completes.
    params.insert("workerId", textOr(QXUser::sharedUser().uid));
    params.insert("skill", skill);
    saving_ = true;
    QPointer<UserRegister4ViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        kCompletePath, params,
        [self, skill, province, city, county](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (!self)
                return;
            self->saving_ = false;
            self->handleIdentify(account::answerObject(answer), skill, province, city, county);
        });
}

void UserRegister4ViewController::handleIdentify(const std::optional<QJsonObject>& answer, int skill,
                                                 const Places& province, const Places& city,
                                                 const Places& county) {
    if (QXHelper::validResult(answer) != 0) {
        QXHelper::showMessage(kSaveFailed);
        return;
    }
    // The current worker takes what the server now holds, so the home page and the hall work in the new
    // city and the login's routing does not send the worker here again.
    QXUser& user = QXUser::sharedUser();
    // The old city is kept so a move to another city can be detected below.
    const QString oldCity = user.CITY_ID;
    user.uSkill = QString::number(skill);
    // For a special province with no city, CITY_ID becomes "".
    user.CITY_ID = textOr(city.idStr);
    user.uProvince = textOr(province.name);
    user.uCity = textOr(city.name);
    user.uCounty = textOr(county.name);
    // The notification is posted only when the id really changes: going from "" to "" posts
    // nothing.
    if (user.CITY_ID != oldCity)
        plat::NotificationCenter::defaultCenter().post(kNotifyCityDidChange);

    plat::NavigationController* nav = navigationController();
    // A change only closes this screen; a completion goes on to the real-name verification.
    if (skillUsed_ == kChange) {
        if (nav)
            nav->popViewController(true);
        return;
    }
    // Completion: the real-name verification opens over this screen; closing it returns here.
    qCInfo(lcSkill) << "account completed; the real-name verification comes next";
    UserRealName1ViewController::showLoginView(this);
}
