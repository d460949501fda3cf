// Tessaly worker client — the message centre.
#include "messages/MyMessageAndRemindViewController.h"

#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/QXHelper.h"
#include "messages/MessageRequests.h"
#include "messages/MyMessageAndRemindTableViewCell.h"
#include "messages/MyMessageRemindViewController.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TableView.h"

#include <QJsonArray>
#include <QPointer>

namespace {

const QString kLoadFailed = QStringLiteral("网络访问失败，请重试。");
const QString kCellId = QStringLiteral("MyMessageAndRemindTableViewCell");
// This is the height of the self-drawn top area. The table and the empty-list views are placed
// below it.
constexpr int kTopHeight = 64;
constexpr int kBottomHeight = 10;
constexpr int kSegmentWidth = 160;

} // namespace

class MyMessageAndRemindViewController::Source : public plat::TableViewDataSource,
                                                 public plat::TableViewDelegate {
public:
    explicit Source(MyMessageAndRemindViewController* vc) : vc_(vc) {}

    // The row count follows the list the segment picks now. After a segment switch, the other
    // list's kept rows show until the reload arrives.
    int numberOfRowsInSection(plat::TableView*, int) override { return int(vc_->selectedList().size()); }
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tv, const plat::IndexPath& ip) override {
        auto* cell = tv->dequeueReusableCell<MyMessageAndRemindTableViewCell>(kCellId);
        if (!cell)
            cell = new MyMessageAndRemindTableViewCell;
        // For a row out of range, the cell is returned without being filled in.
        if (ip.row < 0 || ip.row >= vc_->selectedList().size())
            return cell;
        const QXMessage entry = vc_->selectedList().at(ip.row);
        cell->titleLabel()->setText(QXHelper::textByMessageType(entry.TYPE));
        cell->detailLabel()->setText(entry.TITLE);
        // The date part; a shorter text is shown whole.
        cell->timeLabel()->setText(entry.CREATE_TIME.left(10));
        // Reminders cannot be deleted.
        cell->deleteBtn()->setVisible(vc_->MySegment_->selectedSegmentIndex() == 0);
        // The block keeps a copy of the id and a guarded pointer. It stays correct if the list
        // changes later, and it does nothing once the screen is destroyed.
        QPointer<MyMessageAndRemindViewController> screen(vc_);
        const QString id = entry.ID;
        cell->deleteBlock = [screen, id] {
            if (screen)
                screen->deleteMessageOrRemind(id);
        };
        return cell;
    }
    qreal heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) override {
        return MyMessageAndRemindTableViewCell::kRowHeight;
    }
    void didSelectRowAtIndexPath(plat::TableView*, const plat::IndexPath& ip) override {
        // openEntry checks the row against the current list itself.
        vc_->openEntry(ip.row);
    }

private:
    MyMessageAndRemindViewController* vc_;
};

MyMessageAndRemindViewController::MyMessageAndRemindViewController(QObject* parent)
    : plat::ViewController(parent), source_(new Source(this)) {
    setTitle(QStringLiteral("我的消息"));
}

// The view, and with it the table, is deleted before source_, so the table does not outlive the
// data source it points to.
MyMessageAndRemindViewController::~MyMessageAndRemindViewController() {
    if (auto* v = viewIfLoaded())
        delete v;
    delete source_;
}

void MyMessageAndRemindViewController::viewDidLoad() {
    QWidget* root = view();
    root->setAutoFillBackground(true);
    QPalette pal = root->palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    root->setPalette(pal);

    topView_ = new QWidget(root);
    topView_->setObjectName("topView");
    topView_->setAutoFillBackground(true);
    QPalette topPal = topView_->palette();
    topPal.setColor(QPalette::Window, QColor(248, 248, 248));
    topView_->setPalette(topPal);
    backView_ = new QWidget(topView_);
    backView_->setObjectName("backView");
    auto* backIcon = new plat::ImageView(backView_);
    backIcon->setImageNamed("ret");
    backIcon->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
    backIcon->setGeometry(12, 12, 20, 20);
    backIcon->setUserInteractionEnabled(true);
    connect(backIcon, &plat::ImageView::tapped, this, [this] { backPopViewClick(); });
    MySegment_ = new plat::SegmentedControl({QStringLiteral("消息"), QStringLiteral("提醒")}, topView_);
    MySegment_->setObjectName("MySegment");
    MySegment_->setTintColor(plat::rgba(0.82, 0.15, 0.15));
    // Each segment change reloads page 1 for the newly selected segment.
    connect(MySegment_, &plat::SegmentedControl::valueChanged, this, [this] { segMentDidSelected(); });

    MyTableView_ = new plat::TableView(root);
    MyTableView_->setObjectName("MyTableView");
    MyTableView_->registerClass<MyMessageAndRemindTableViewCell>(kCellId);
    MyTableView_->setRowHeight(MyMessageAndRemindTableViewCell::kRowHeight);
    MyTableView_->setSeparatorStyle(plat::TableView::SeparatorStyle::None);
    MyTableView_->setDataSource(source_);
    MyTableView_->setDelegate(source_);
    // A pull-down loads page 1. On success it empties both lists before adding the new entries.
    MyTableView_->setRefreshHeader([this] { reloadFirstPage(Reload::Both); });
    // No end-of-data state: every pull-up asks for the next page.
    MyTableView_->setLoadMoreFooter(
        [this] {
            // While page 1 is loading, a pull-up ends at once. Otherwise a next page, counted from
            // the old currPage_, could be added to a list that is about to be replaced.
            if (loadingPage_ == 1) {
                MyTableView_->endLoadingMore();
                return;
            }
            // The next page after the last one that arrived: with currPage_ at 2, this asks for
            // page 3.
            getMessage(currPage_ + 1);
        },
        plat::TableView::LoadMoreMode::Pull);

    noneImage_ = new plat::ImageView(root);
    noneImage_->setObjectName("noneImage");
    noneImage_->setImageNamed("order_none");
    noneImage_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
    noneImage_->setUserInteractionEnabled(true);
    noneLabel_ = new plat::Label(QStringLiteral("暂无消息，点击重新加载"), root);
    noneLabel_->setObjectName("noneLabel");
    noneLabel_->setAlignment(Qt::AlignHCenter);
    noneLabel_->setFont(plat::systemFont(15));
    noneLabel_->setTextColor(QColor(150, 150, 150));
    // An empty list has no table to pull: a tap on the empty-list view loads it again.
    connect(noneImage_, &plat::ImageView::tapped, this, [this] { reloadFirstPage(Reload::Selected); });
    connect(noneLabel_, &plat::Label::tapped, this, [this] { reloadFirstPage(Reload::Selected); });
    // Both empty-list views stay hidden until showEmptyState decides after an answer.
    noneImage_->hide();
    noneLabel_->hide();

    bottomView_ = new QWidget(root);
    bottomView_->setObjectName("bottomView");
    bottomView_->hide();
    MyTableView_->hide();

    // The widgets are laid out here because earlier layout passes returned early while
    // MyTableView_ was still null.
    viewDidLayoutSubviews();
    getMessage(1);
}

void MyMessageAndRemindViewController::viewWillAppear(bool animated) {
    if (plat::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true, false);
    plat::ViewController::viewWillAppear(animated);
}

void MyMessageAndRemindViewController::viewDidLayoutSubviews() {
    QWidget* root = viewIfLoaded();
    // Nothing can be placed before viewDidLoad has created the widgets.
    if (!root || !MyTableView_)
        return;
    const int w = root->width();
    const int h = root->height();
    topView_->setGeometry(0, 0, w, kTopHeight);
    backView_->setGeometry(0, plat::Application::statusBarHeight(), 60, 44);
    // The segment is centred horizontally; with a width of 375 its x is (375 - 160) / 2 = 107.
    MySegment_->setGeometry((w - kSegmentWidth) / 2, plat::Application::statusBarHeight() + 7, kSegmentWidth,
                            30);
    // The height is clamped to 0 when the view is shorter than 74 (64 + 10).
    MyTableView_->setGeometry(0, kTopHeight, w, std::max(0, h - kTopHeight - kBottomHeight));
    bottomView_->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
    noneImage_->setGeometry((w - 100) / 2, kTopHeight + 80, 100, 100);
    noneLabel_->setGeometry(0, kTopHeight + 190, w, 30);
}

const QList<QXMessage>& MyMessageAndRemindViewController::selectedList() const {
    // Until the segmented control exists, the messages list is the default.
    return MySegment_ && MySegment_->selectedSegmentIndex() == 1 ? remindArray_ : messageArray_;
}

void MyMessageAndRemindViewController::segMentDidSelected() {
    reloadFirstPage(Reload::Selected);
}

void MyMessageAndRemindViewController::reloadFirstPage(Reload clear) {
    QPointer<MyMessageAndRemindViewController> self(this);
    // Each request raises the serial, and a callback keeps its answer only if no newer request has
    // started. Once request 5 is sent, the answer to request 4 is dropped.
    const quint64 serial = ++requestSerial_;
    // Marking page 1 as loading is what makes the pull-up footer stop early.
    loadingPage_ = 1;
    const int segment = MySegment_->selectedSegmentIndex();
    QXNetAPIManager::sharedManager().requestQX(
        "center/userMsgs",
        {{"currPage", 1},
         {"pageSize", kPageSize},
         {"type", segment + 1},
         {"workerId", QXUser::sharedUser().uid}},
        [self, serial, clear](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (self && serial == self->requestSerial_)
                self->takePage(1, clear, account::answerObject(answer));
        },
        true);
}

void MyMessageAndRemindViewController::getMessage(int page) {
    if (page == 1)
        return reloadFirstPage(Reload::None);
    QPointer<MyMessageAndRemindViewController> self(this);
    const quint64 serial = ++requestSerial_;
    loadingPage_ = page;
    const int segment = MySegment_->selectedSegmentIndex();
    QXNetAPIManager::sharedManager().requestQX(
        "center/userMsgs",
        {{"currPage", page},
         {"pageSize", kPageSize},
         {"type", segment + 1},
         {"workerId", QXUser::sharedUser().uid}},
        [self, serial, page](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (self && serial == self->requestSerial_)
                self->takePage(page, Reload::None, account::answerObject(answer));
        },
        true);
}

void MyMessageAndRemindViewController::takePage(int page, Reload clear,
                                                const std::optional<QJsonObject>& answer) {
    // Only the newest answer reaches this point, and it ends the loading state whether it
    // succeeded or failed.
    loadingPage_ = 0;
    // A page whose entries cannot be read would show blank rows: it fails like a refused one.
    const QJsonValue list = answer ? answer->value("MSG_LIST") : QJsonValue();
    // A missing or null "MSG_LIST" counts as an empty page. A list that is present but does not
    // parse makes entries empty, which counts as a failure.
    const std::optional<QList<QXMessage>> entries = (list.isUndefined() || list.isNull())
                                                        ? std::optional<QList<QXMessage>>(QList<QXMessage>())
                                                        : QXMessage::listFromJsonChecked(list);
    // A failure keeps the lists and currPage_ as they were, so the next pull-up asks for the same
    // page again.
    if (QXHelper::validCode(answer) != 0 || !entries) {
        QXHelper::showMessage(kLoadFailed);
        endRefresh();
        showEmptyState();
        return;
    }
    currPage_ = page;
    // Both empties both lists. Selected, or any page 1, empties only the list of the segment
    // selected when the answer arrives, not when the request was sent.
    if (clear == Reload::Both) {
        messageArray_.clear();
        remindArray_.clear();
    } else if (clear == Reload::Selected || page == 1) {
        (MySegment_->selectedSegmentIndex() == 1 ? remindArray_ : messageArray_).clear();
    }
    // Each entry goes to a list by its own TYPE. A type-3 entry in a segment-0 answer therefore
    // lands in remindArray_.
    for (const QXMessage& entry : *entries)
        (entry.TYPE == 1 ? messageArray_ : remindArray_).append(entry);
    // The rows first: ending the pull moves the list, which lays out rows from what the table knows.
    MyTableView_->reloadData();
    endRefresh();
    showEmptyState();
}

void MyMessageAndRemindViewController::showEmptyState() {
    const bool empty = selectedList().isEmpty();
    MyTableView_->setVisible(!empty);
    bottomView_->setVisible(!empty);
    noneImage_->setVisible(empty);
    noneLabel_->setVisible(empty);
}

void MyMessageAndRemindViewController::endRefresh() {
    // Both indicators are ended because either a pull-down or a pull-up could be running.
    MyTableView_->endRefreshing();
    MyTableView_->endLoadingMore();
}

void MyMessageAndRemindViewController::deleteMessageOrRemind(const QString& messageId) {
    QPointer<MyMessageAndRemindViewController> self(this);
    // deleteUserMessages runs done only while this screen, passed as its context, still lives. The
    // reload then empties and refills the selected segment.
    messages::deleteUserMessages(messageId, this, [self] { self->reloadFirstPage(Reload::Selected); });
}

void MyMessageAndRemindViewController::openEntry(int row) {
    const QList<QXMessage>& list = selectedList();
    // A row outside the current list opens nothing.
    if (row < 0 || row >= list.size())
        return;
    auto* detail = new MyMessageRemindViewController;
    detail->setMsgID(list.at(row).ID);
    detail->setType(qint64(list.at(row).TYPE));
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(detail, true);
}

void MyMessageAndRemindViewController::backPopViewClick() {
    if (plat::NavigationController* nav = navigationController())
        nav->popViewController(true);
}
