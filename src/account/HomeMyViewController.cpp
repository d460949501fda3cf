// Tessaly worker client — the "我的" tab: header, order shortcuts, money summary and rows.
#include "account/HomeMyViewController.h"

#include "account/HomeMyCells.h"
#include "account/UserInformationDetailViewController.h"
#include "account/UserRegister4ViewController.h"
#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "messages/MyMessageAndRemindViewController.h"
#include "orders/MyTaskContainerViewController.h"
#include "orders/MyTaskFilterViewController.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Tags.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"
#include "settings/MyFeedBackViewController.h"
#include "settings/MyMoneyRecordViewController.h"
#include "settings/MySettingViewController.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QMouseEvent>

Q_LOGGING_CATEGORY(lcMy, "tessaly.account.my")

namespace {

// Shown whenever the answer's validCode is not 0, whether or not the previous screen content is
// kept.
const char* const kLoadFailed = "网络访问失败，请重试。";
const char* const kDefaultTeamNoSkillEdit = "默认团队不能修改服务类型";
const char* const kDefaultTeamNoProfile = "默认团队不能编辑个人信息";
const char* const kHeadViewName = "MyHeadView";
const char* const kAvatarPlaceholder = "head";
const char* const kMessageCaption = "消息";
const char* const kLevelCaption = "等级";

// The header's layout is drawn for a 320-point-wide screen and scaled to the real width.
constexpr int kHeadDesignWidth = 320;
// The header's design height; layoutTableView scales it by screen width / 320, so a 375-point
// screen gives 180 × 375 / 320 = 210.9375, and the header is resized to 210.
constexpr int kHeadDesignHeight = 180;
// The strip keeps this height at every screen width; only the upper area takes the extra height
// from scaling.
constexpr int kStripHeight = 44;
constexpr int kAvatarSize = 66;
// Seconds from the start of a pull refresh to endRefreshing, measured independently of the
// request.
constexpr double kPullEndDelay = 1.0;

// Heights by section: order shortcuts 101, money summary 101, and each item row 60;
// heightForRowAtIndexPath clamps the section into 0–2.
constexpr qreal kRowHeights[] = {101, 101, 60};

const QColor kCaptionGrey(0x66, 0x66, 0x66);

// A widget that reports a click (the header areas take taps).
class TapArea : public QWidget {
public:
    explicit TapArea(QWidget* parent) : QWidget(parent) {}
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (rect().contains(e->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

// The tag is what fillHeader later uses to find the label through viewWithTag; tag 0 is passed for
// labels that are never looked up.
plat::Label* makeLabel(QWidget* parent, int tag, double size, const QColor& color) {
    auto* l = new plat::Label(parent);
    plat::setTag(l, tag);
    l->setFont(plat::systemFont(size));
    l->setTextColor(color);
    return l;
}

// One area of the header's lower strip: icon, caption and the value label.
void buildStripArea(QWidget* strip, int tag, const char* name, const char* icon, const char* caption,
                    int valueTag, const char* valueName) {
    // Only the area's own geometry is set later by layoutHeadView; its children sit at fixed
    // points: icon at x 30, caption from 58 to 92, value from 94 to 154.
    auto* area = new TapArea(strip);
    plat::setTag(area, tag);
    area->setObjectName(name);
    auto* image = new plat::ImageView(plat::imageNamed(icon, QSize(22, 22)), area);
    image->setGeometry(30, 11, 22, 22);
    auto* captionLabel = makeLabel(area, 0, 14, kCaptionGrey);
    captionLabel->setText(caption);
    captionLabel->setGeometry(58, 0, 34, kStripHeight);
    auto* value = makeLabel(area, valueTag, 14, plat::rgba(0.81, 0, 0));
    value->setObjectName(valueName);
    value->setGeometry(94, 0, 60, kStripHeight);
}

// The "MyHeadView" layout at the design width; the tab scales its height to the screen.
QWidget* buildHeadView(QObject* /*owner*/) {
    // Built at the 320×180 design size with no layout manager; layoutHeadView places each part by
    // tag once the header has its real size.
    auto* head = new QWidget;
    head->setObjectName(kHeadViewName);
    head->resize(kHeadDesignWidth, kHeadDesignHeight);
    head->setAutoFillBackground(true);

    // The upper area is a TapArea, so a tap anywhere on the background, avatar or name reaches the
    // same handler.
    auto* upper = new TapArea(head);
    plat::setTag(upper, HomeMyViewController::kUpperAreaTag);
    upper->setObjectName("headUpperArea");

    auto* background = new plat::ImageView(plat::imageNamed("my_head_bg"), upper);
    plat::setTag(background, HomeMyViewController::kBackgroundTag);
    background->setObjectName("headBackground");
    background->setContentMode(plat::ImageView::ContentMode::ScaleAspectFill);

    auto* avatar = new plat::ImageView(plat::imageNamed(kAvatarPlaceholder), upper);
    plat::setTag(avatar, HomeMyViewController::kAvatarTag);
    avatar->setObjectName("headAvatar");
    avatar->setContentMode(plat::ImageView::ContentMode::ScaleAspectFill);
    avatar->setBackgroundColor(Qt::white);

    // The name label lives in its own box so layoutHeadView can place the box and then fill it
    // with the label.
    auto* nameBox = new QWidget(upper);
    plat::setTag(nameBox, HomeMyViewController::kNameBoxTag);
    auto* name = makeLabel(nameBox, HomeMyViewController::kNameLabelTag, 18, Qt::white);
    name->setObjectName("headNameLabel");

    // Auto-filled with a white Window palette so that the strip stays opaque over the table
    // background.
    auto* strip = new QWidget(head);
    plat::setTag(strip, HomeMyViewController::kLowerStripTag);
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, Qt::white);
    strip->setPalette(pal);

    buildStripArea(strip, HomeMyViewController::kMessageAreaTag, "headMessageArea", "my_message",
                   kMessageCaption, HomeMyViewController::kUnreadLabelTag, "headUnreadLabel");
    buildStripArea(strip, HomeMyViewController::kLevelAreaTag, "headLevelArea", "my_level", kLevelCaption,
                   HomeMyViewController::kLevelLabelTag, "headLevelLabel");
    return head;
}

// Lays the header out for its current size (the nib's autoresizing).
void layoutHeadView(QWidget* head) {
    // Worked example for 375 × 210: upperHeight = 166, avatar at (20, 50) with size 66, name box
    // at (100, 68) and 375 - 126 = 249 wide, message area 0–187, level area from 187 with width
    // 188.
    const int w = head->width();
    const int h = head->height();
    QWidget* upper = plat::viewWithTag(head, HomeMyViewController::kUpperAreaTag);
    QWidget* strip = plat::viewWithTag(head, HomeMyViewController::kLowerStripTag);
    const int upperHeight = h - kStripHeight;
    upper->setGeometry(0, 0, w, upperHeight);
    strip->setGeometry(0, upperHeight, w, kStripHeight);
    if (QWidget* bg = plat::viewWithTag(upper, HomeMyViewController::kBackgroundTag))
        bg->setGeometry(0, 0, w, upperHeight);
    if (QWidget* avatar = plat::viewWithTag(upper, HomeMyViewController::kAvatarTag))
        avatar->setGeometry(20, (upperHeight - kAvatarSize) / 2, kAvatarSize, kAvatarSize);
    if (QWidget* box = plat::viewWithTag(upper, HomeMyViewController::kNameBoxTag)) {
        box->setGeometry(20 + kAvatarSize + 14, (upperHeight - 30) / 2, w - kAvatarSize - 60, 30);
        if (QWidget* name = plat::viewWithTag(box, HomeMyViewController::kNameLabelTag))
            name->setGeometry(box->rect());
    }
    if (QWidget* m = plat::viewWithTag(strip, HomeMyViewController::kMessageAreaTag))
        m->setGeometry(0, 0, w / 2, kStripHeight);
    if (QWidget* l = plat::viewWithTag(strip, HomeMyViewController::kLevelAreaTag))
        l->setGeometry(w / 2, 0, w - w / 2, kStripHeight);
}

// Money texts for the account cell come from QXHelper's formatting of the raw amount string.
plat::AttributedString moneyText(const QString& amount) {
    return QXHelper::getAttributedMoneyString(amount);
}

// Registers the header builder under "MyHeadView" during this file's static initialisation, so
// getCustomerView can build it; the constructor's Q_UNUSED keeps the variable referenced.
const bool kHeadViewRegistered = [] {
    QXHelper::registerView(kHeadViewName, buildHeadView);
    return true;
}();

} // namespace

HomeMyViewController::HomeMyViewController(QObject* parent) : SuperViewController(parent) {
    Q_UNUSED(kHeadViewRegistered);
}

HomeMyViewController::~HomeMyViewController() = default;

// The row names and images must be filled before the table is built, because cellForRowAtIndexPath
// reads them; the observer makes every user-information update go through checkUserUpdate.
void HomeMyViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    serviceNameArray = {"服务类型", "意见反馈", "设置"};
    serviceImgArray = {"type.png", "feedback.png", "set.png"};
    layoutTableView();
    plat::NotificationCenter::defaultCenter().addObserver(
        this, account::kUserInformationUpdate, [this](const plat::Notification&) { checkUserUpdate(); });
}

// Builds the table only once and returns the same table on later calls. The first build also makes
// the header, wires its taps and installs the pull refresh. Its height leaves room for the tab bar
// until viewDidLayoutSubviews sizes it to the view.
plat::TableView* HomeMyViewController::layoutTableView() {
    if (layoutTableView_)
        return layoutTableView_;
    const QSize screen = plat::Application::screenSize();
    auto* table = new plat::TableView(view());
    table->setObjectName("layoutTableView");
    table->setGeometry(0, 0, screen.width(), screen.height() - plat::TabBarController::kTabBarHeight);
    table->setDataSource(this);
    table->setDelegate(this);
    table->setShowsVerticalScrollIndicator(false);
    table->setBackgroundColor(QColor(0xf2, 0xf2, 0xf2));
    table->registerClass<HomeMyTaskTableViewCell>("HomeMyTaskTableViewCell");
    table->registerClass<HomeMyAccountTableViewCell>("HomeMyAccountTableViewCell");
    table->registerClass<HomeMyItemTableViewCell>("HomeMyItemTableViewCell");
    layoutTableView_ = table;

    // The header comes back at its design size; its height is then scaled by the screen width, and
    // layoutHeadView runs again at the scaled size.
    QWidget* head = QXHelper::getCustomerView(kHeadViewName, this);
    IMAGEHEIGHT = double(head->height()) * screen.width() / kHeadDesignWidth;
    head->resize(screen.width(), int(IMAGEHEIGHT));
    layoutHeadView(head);
    headView_ = head;
    // The background picture is reached through the upper area and then its own tag;
    // scrollViewDidScroll reshapes this view while the table is pulled down.
    zoomImageView_ = qobject_cast<plat::ImageView*>(
        plat::viewWithTag(plat::viewWithTag(head, kUpperAreaTag), kBackgroundTag));
    table->setPullBackdrop(zoomImageView_); // the picture stretches into the strip a pull opens
    // After layout the avatar is 66 wide, so a radius of 33 makes it a circle.
    if (auto* avatar = qobject_cast<plat::ImageView*>(plat::viewWithTag(head, kAvatarTag)))
        avatar->setCornerRadius(avatar->width() / 2.0);

    // The header's areas take taps (what the nib's tap recognisers do).
    if (auto* upper = dynamic_cast<TapArea*>(plat::viewWithTag(head, kUpperAreaTag)))
        upper->setOnTap([this] { gotoDetailAction(); });
    // Both strip areas call gotoMessageAction with their own tag; that method acts only on the
    // message area's tag.
    QWidget* strip = plat::viewWithTag(head, kLowerStripTag);
    for (int area : {kMessageAreaTag, kLevelAreaTag})
        if (auto* tap = dynamic_cast<TapArea*>(plat::viewWithTag(strip, area)))
            tap->setOnTap([this, area] { gotoMessageAction(area); });

    table->setTableHeaderView(head);
    table->setTableFooterView(new QWidget);
    startPullRefresh();
    return table;
}

// The refresh closure holds a QPointer, so a pull that fires after the controller is gone does
// nothing. A new pull fetches again and schedules another end.
void HomeMyViewController::startPullRefresh() {
    QPointer<HomeMyViewController> self(this);
    layoutTableView_->setRefreshHeader([self] {
        if (!self)
            return;
        self->getUserInformation();
        // The pull ends after a fixed second, whatever the answer.
        plat::after(self, kPullEndDelay, [self] {
            if (self && self->layoutTableView_)
                self->layoutTableView_->endRefreshing();
        });
    });
}

// Drops the pull-to-refresh header; the table itself and its data stay.
void HomeMyViewController::didReceiveMemoryWarning() {
    if (layoutTableView_)
        layoutTableView_->removeRefreshHeader();
}

// Clears the shown content only if the logged-in worker has changed; fetching again is left to
// viewWillAppear and pulls.
void HomeMyViewController::checkUserUpdate() {
    isRefresh_ = true;
    dropWorkerWhoLeft();
}

// An empty shownWorker_ means no worker's data is on screen, so there is nothing to drop;
// otherwise the header and the cells are cleared when the uid no longer matches.
void HomeMyViewController::dropWorkerWhoLeft() {
    if (!shownWorker_.isEmpty() && QXUser::sharedUser().uid != shownWorker_)
        showNoWorker();
}

// With shownWorker_ empty, fillHeader, the account cell and the skill text all render blank; the
// reload makes the cells pick this up.
void HomeMyViewController::showNoWorker() {
    shownWorker_.clear();
    fillHeader();
    if (layoutTableView_)
        layoutTableView_->reloadData();
}

// The stale worker is dropped before the request, so another worker's data never stays on screen
// while the answer is on its way.
void HomeMyViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    dropWorkerWhoLeft();
    getUserInformation();
    if (plat::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true, animated);
}

// Sizes the table to the view only once the view has a height, so a zero-height pass does not
// collapse it.
void HomeMyViewController::viewDidLayoutSubviews() {
    SuperViewController::viewDidLayoutSubviews();
    if (layoutTableView_ && view()->height() > 0)
        layoutTableView_->setGeometry(view()->rect());
}

// The uid is captured at request time and passed to the handler, which compares it with whoever is
// logged in when the answer arrives.
void HomeMyViewController::getUserInformation() {
    // A load also when a pull starts it: the tab bar stays a way out meanwhile.
    plat::ViewController::LoadScope load(this);
    QPointer<HomeMyViewController> self(this);
    const QString worker = QXUser::sharedUser().uid;
    QXNetAPIManager::sharedManager().requestQX(
        "center/index", {{"workerId", worker}},
        [self, worker](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (self)
                self->handleUserInformation(worker, account::answerObject(answer));
        },
        true);
}

// On an answer for the current worker: on failure it keeps or fills what is shown; on success it
// copies the summary into the shared user, marks this worker as shown and redraws.
void HomeMyViewController::handleUserInformation(const QString& worker,
                                                 const std::optional<QJsonObject>& answer) {
    // Asked for a worker who has logged out since: their summary goes neither into the record of whoever
    // is logged in now nor onto the screen.
    if (QXUser::sharedUser().uid != worker)
        return;
    if (QXHelper::validCode(answer) != 0) {
        QXHelper::showMessage(kLoadFailed);
        // What was shown stays when it is this worker's. Else the record shows what the worker's login
        // brought (the record is this worker's alone: a login of another worker starts it afresh).
        if (shownWorker_ != worker) {
            // With no one logged in there is nobody to show, so the screen is blanked instead.
            if (worker.isEmpty()) {
                showNoWorker();
            } else {
                // A first failed load for this worker still shows the shared record as it stands
                // after login.
                shownWorker_ = worker;
                fillHeader();
                if (layoutTableView_)
                    layoutTableView_->reloadData();
            }
        }
        return;
    }
    // Each field is copied from the summary even when it is missing there, so a missing field
    // becomes empty in the shared record.
    const QXUserDetail detail = QXUserDetail::fromJson(*answer);
    // A field the answer lacks overwrites the record's value with nothing.
    const QXUser summary = detail.qxUser.value_or(QXUser{});
    const EVALUATE evaluate = detail.uEvaluate.value_or(EVALUATE{});
    QXUser& user = QXUser::sharedUser();
    user.phone = summary.phone;
    user.uNickName = summary.uNickName;
    user.uName = summary.uName;
    user.uHeadImage = summary.uHeadImage;
    user.uReward = summary.uReward;
    user.uProvince = summary.uProvince;
    user.uCity = summary.uCity;
    user.uCounty = summary.uCounty;
    // The message count comes from the top level of the answer, and the level and evaluation count
    // from its separate evaluate object, not from the user summary.
    user.uMSG_COUNT = detail.uMSG_COUNT;
    user.EVALUATE_COUNT = evaluate.EVALUATE_COUNT;
    user.LEVEL = evaluate.LEVEL;
    user.TOTAL_INCOME = summary.TOTAL_INCOME;
    user.uMargin = summary.uMargin;
    shownWorker_ = worker;
    fillHeader();
    if (layoutTableView_)
        layoutTableView_->reloadData();
}

// Does nothing until layoutTableView has built the header. Whether the fields are filled depends
// on shownWorker_, not on who is logged in, so a cleared screen stays blank even though the shared
// record still holds data.
void HomeMyViewController::fillHeader() {
    if (!headView_)
        return;
    const QXUser& user = QXUser::sharedUser();
    const bool someone = !shownWorker_.isEmpty();
    QWidget* upper = plat::viewWithTag(headView_, kUpperAreaTag);
    QWidget* strip = plat::viewWithTag(headView_, kLowerStripTag);
    if (auto* avatar = qobject_cast<plat::ImageView*>(plat::viewWithTag(upper, kAvatarTag))) {
        if (someone)
            avatar->setImageWithURL(QUrl(user.uHeadImage), kAvatarPlaceholder,
                                    plat::RemoteImageCache::Scope::Worker);
        else
            avatar->setImageNamed(kAvatarPlaceholder); // also drops a picture still on its way
    }
    if (auto* name = qobject_cast<plat::Label*>(
            plat::viewWithTag(plat::viewWithTag(upper, kNameBoxTag), kNameLabelTag)))
        name->setText(someone ? user.uName : QString());
    if (auto* unread = qobject_cast<plat::Label*>(
            plat::viewWithTag(plat::viewWithTag(strip, kMessageAreaTag), kUnreadLabelTag)))
        unread->setText(someone ? user.uMSG_COUNT : QString());
    if (auto* level = qobject_cast<plat::Label*>(
            plat::viewWithTag(plat::viewWithTag(strip, kLevelAreaTag), kLevelLabelTag))) {
        // A shown worker with no level reads "0"; the level is blank only when no worker is shown.
        const QString text = getNotNullString(user.LEVEL);
        level->setText(!someone ? QString() : text.isEmpty() ? QString("0") : text);
    }
}

// Section 2 holds the three item rows; sections 0, 1 and any other section hold one row each.
int HomeMyViewController::numberOfRowsInSection(plat::TableView*, int section) {
    return section == 2 ? 3 : 1;
}

qreal HomeMyViewController::heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath& indexPath) {
    return kRowHeights[qBound(0, indexPath.section, 2)];
}

// Uses the amount's leading integer as an index: "3" gives "保养", and anything outside 0–4 gives an
// empty text.
QString HomeMyViewController::skillText(const QString& uSkill) {
    static const QStringList names = {"配送", "安装", "一体", "保养", "维修"};
    const qint64 skill = model::leadingInteger(uSkill);
    return skill >= 0 && skill < names.size() ? names[int(skill)] : QString("");
}

// Maps shortcut tags to order states 0, 1, 2 and 4, so state 3 has no shortcut; any other tag
// gives -1.
int HomeMyViewController::orderStateForShortcutTag(int tag) {
    switch (tag) {
    case 100:
        return 0;
    case 200:
        return 1;
    case 300:
        return 2;
    case 400:
        return 4;
    default:
        return -1;
    }
}

plat::TableViewCell* HomeMyViewController::cellForRowAtIndexPath(plat::TableView* tableView,
                                                                 const plat::IndexPath& indexPath) {
    const QXUser& user = QXUser::sharedUser();
    if (indexPath.section == 0) {
        auto* cell = tableView->dequeueReusableCell<HomeMyTaskTableViewCell>("HomeMyTaskTableViewCell");
        // Reused cells come back from the queue already connected; the flag keeps the buttons from
        // being connected again, which would push one screen per connection on a single tap.
        if (!cell->property("wired").toBool()) {
            for (plat::Button* b : cell->buttons())
                connect(b, &plat::Button::clicked, this, [this, b] { goTaskAction(b); });
            cell->setProperty("wired", true);
        }
        return cell;
    }
    if (indexPath.section == 1) {
        auto* cell = tableView->dequeueReusableCell<HomeMyAccountTableViewCell>("HomeMyAccountTableViewCell");
        // The amounts are shown only while some worker's data is on screen, matching the header.
        if (shownWorker_.isEmpty())
            cell->showNoAmounts();
        else
            cell->showAmounts(moneyText(user.uReward), moneyText(user.TOTAL_INCOME), moneyText(user.uMargin));
        return cell;
    }
    auto* cell = tableView->dequeueReusableCell<HomeMyItemTableViewCell>("HomeMyItemTableViewCell");
    // The row is clamped into 0–2, and QStringList::value returns an empty string for an index
    // past the end.
    const int row = qBound(0, indexPath.row, 2);
    cell->serviceName()->setText(serviceNameArray.value(row));
    cell->headImg()->setImageNamed(serviceImgArray.value(row));
    // Only the first row shows a value, and only while a worker is shown.
    cell->serviceValue()->setText(row == 0 && !shownWorker_.isEmpty() ? skillText(user.uSkill) : QString(""));
    return cell;
}

void HomeMyViewController::didSelectRowAtIndexPath(plat::TableView* tableView,
                                                   const plat::IndexPath& indexPath) {
    // A tap in section 0 reaches here only outside the shortcut buttons (the heading line), and
    // opens the full order list; section 1 opens the money record.
    tableView->deselectRowAtIndexPath(indexPath);
    if (indexPath.section == 0)
        return pushScreen(new MyTaskContainerViewController);
    if (indexPath.section == 1)
        return pushScreen(new MyMoneyRecordViewController);
    switch (indexPath.row) {
    case 0:
        // Workers whose skill is the default team's are stopped with a toast before the
        // skill-change step.
        if (QXUser::sharedUser().uSkill == account::kDefaultTeamSkill)
            return showToast(kDefaultTeamNoSkillEdit);
        // Here the step is created only when there is a navigation controller, so nothing needs
        // deleting without one.
        if (plat::NavigationController* nav = navigationController()) {
            auto* step = new UserRegister4ViewController;
            step->setSkillUsed(UserRegister4ViewController::kChange);
            step->setHidesBottomBarWhenPushed(true);
            nav->pushViewController(step, true);
        }
        return;
    case 1:
        return pushScreen(new MyFeedBackViewController);
    default:
        return pushScreen(new MySettingViewController);
    }
}

// The same default-team check as for the skill row, with its own message.
void HomeMyViewController::gotoDetailAction() {
    if (QXUser::sharedUser().uSkill == account::kDefaultTeamSkill)
        return showToast(kDefaultTeamNoProfile);
    pushScreen(new UserInformationDetailViewController);
}

// The level area also calls this method, and returns here without pushing anything.
void HomeMyViewController::gotoMessageAction(int areaTag) {
    if (areaTag != kMessageAreaTag)
        return;
    auto* centre = new MyMessageAndRemindViewController;
    centre->setHidesBottomBarWhenPushed(true);
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(centre, true);
}

void HomeMyViewController::goTaskAction(plat::Button* button) {
    if (!button)
        return;
    auto* list = new MyTaskFilterViewController;
    // An unknown tag's -1 passes through qint64 into quint64 and becomes 18446744073709551615.
    list->setOState(quint64(qint64(orderStateForShortcutTag(plat::tag(button)))));
    list->setTaskType(MyTaskFilterViewController::kTaskTypeAlone);
    list->setTitle(button->title(plat::Button::Normal));
    pushScreen(list);
}

// Takes ownership of the screen: it is pushed when there is a navigation controller and deleted
// otherwise.
void HomeMyViewController::pushScreen(plat::ViewController* screen) {
    screen->setHidesBottomBarWhenPushed(true);
    if (auto* nav = navigationController())
        nav->pushViewController(screen, true);
    else
        delete screen;
}

// Worked example: with a 320 screen, IMAGEHEIGHT 180 and y = -40, h = 220, w = 220 × 320 / 180 ≈
// 391.1 and x ≈ -35.6, so the picture is laid at about (-36, -40, 391, 220). A zero or positive
// offset leaves it as it is.
void HomeMyViewController::scrollViewDidScroll(plat::ScrollView* scrollView) {
    const double y = scrollView->contentOffset().y();
    if (y >= 0 || !zoomImageView_ || IMAGEHEIGHT <= 0)
        return;
    // Grows from its top edge, keeps its aspect ratio and stays centred.
    const double screenWidth = plat::Application::screenSize().width();
    const double h = IMAGEHEIGHT - y;
    const double w = h * screenWidth / IMAGEHEIGHT;
    const double x = -(w - screenWidth) / 2;
    zoomImageView_->setGeometry(QRectF(x, y, w, h).toRect());
}
