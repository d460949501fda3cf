// Tessaly worker client — the single message list with marking and deleting several messages at once.
#include "messages/MyMessageViewController.h"

#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/MainButton.h"
#include "core/util/QXHelper.h"
#include "messages/MessageRequests.h"
#include "messages/MyMessageDetailViewController.h"
#include "messages/MyMessageTableViewCell.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/TableView.h"

#include <QJsonArray>
#include <QPointer>
#include <QStringList>

namespace {

const QString kLoadFailed = QStringLiteral("网络访问失败，请重试。");
const QString kCellId = QStringLiteral("MyMessageTableViewCell");

// The view under the list in delete mode: "全选" (tag 100) and "删除" (tag 200).
QWidget* makeDeleteView(QObject*) {
    // Created without a parent; rightAction puts it under the screen's view.
    auto* view = new QWidget;
    view->setObjectName("DeleteView");
    view->setAutoFillBackground(true);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Window, QColor(248, 248, 248));
    view->setPalette(pal);
    auto* all = new plat::Button(QStringLiteral("全选"), view);
    all->setObjectName("selectAllButton");
    all->setTitle(QStringLiteral("取消全选"), plat::Button::Selected);
    all->setTitleColor(QColor(51, 51, 51));
    // The tags are how rightAction and layoutTable find these buttons again through viewWithTag.
    plat::setTag(all, MyMessageViewController::kSelectAllTag);
    auto* remove = new plat::Button(QStringLiteral("删除"), view);
    remove->setObjectName("deleteButton");
    mainbutton::style(remove);
    plat::setTag(remove, MyMessageViewController::kDeleteTag);
    return view;
}

} // namespace

// One object serves as both data source and delegate. Through the friend declaration it reads the
// controller's private lists using a raw back pointer; the controller deletes it in its
// destructor.
class MyMessageViewController::Source : public plat::TableViewDataSource, public plat::TableViewDelegate {
public:
    explicit Source(MyMessageViewController* vc) : vc_(vc) {}

    int numberOfRowsInSection(plat::TableView*, int) override { return int(vc_->messageArray_.size()); }
    qreal heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) override {
        // Row height scales with screen width from 60 at 320. A 375-wide screen gives 70.3125.
        return plat::Application::screenSize().width() / 320.0 * 60;
    }
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tv, const plat::IndexPath& ip) override {
        auto* cell = tv->dequeueReusableCell<MyMessageTableViewCell>(kCellId);
        if (!cell)
            cell = new MyMessageTableViewCell;
        // A row outside the list gets the cell back unfilled instead of reading past the end.
        if (ip.row < 0 || ip.row >= vc_->messageArray_.size())
            return cell;
        const QXMessage& entry = vc_->messageArray_.at(ip.row);
        cell->messageName()->setText(QXHelper::textByMessageType(entry.TYPE));
        cell->messageContent()->setText(entry.TITLE);
        cell->messageTime()->setText(entry.CREATE_TIME);
        cell->checkBtn()->setVisible(vc_->isInDelete_);
        // The mark comes from the id set, so it survives reloads and cell reuse.
        cell->checkBtn()->setSelected(vc_->removeArray_.contains(entry.ID));
        cell->resize(cell->size()); // lays the row out for the mark
        return cell;
    }
    void didSelectRowAtIndexPath(plat::TableView*, const plat::IndexPath& ip) override {
        vc_->didSelectRow(ip.row);
    }

private:
    MyMessageViewController* vc_;
};

MyMessageViewController::MyMessageViewController(QObject* parent)
    : SuperViewController(parent), source_(new Source(this)) {
    // A function-local static makes the registration run once per process, however many list
    // screens are created.
    static const bool registered = [] {
        QXHelper::registerView(QStringLiteral("DeleteView"), makeDeleteView);
        return true;
    }();
    Q_UNUSED(registered);
}

MyMessageViewController::~MyMessageViewController() {
    if (auto* v = viewIfLoaded())
        delete v;
    delete source_;
}

void MyMessageViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("我的消息"));
    CustRightBarButtonItemNormalImage(QPixmap(), QPixmap(), QStringLiteral("删除"));
    tableView_ = new plat::TableView(view());
    tableView_->setObjectName("tableView");
    tableView_->registerClass<MyMessageTableViewCell>(kCellId);
    tableView_->setDataSource(source_);
    tableView_->setDelegate(source_);
    // Pull-to-refresh loads page 1, and takePage then replaces the whole list.
    tableView_->setRefreshHeader([this] { getMessage(1); });
    tableView_->setLoadMoreFooter(
        [this] {
            // While page 1 is loading, a load-more ends at once, so no page is appended to a list
            // that is about to be replaced.
            if (loadingPage_ == 1) {
                tableView_->endLoadingMore();
                return;
            }
            // Otherwise it asks for the page after the last one that arrived; currPage_ only moves
            // in takePage.
            getMessage(currPage_ + 1);
        },
        plat::TableView::LoadMoreMode::Pull);
    layoutTable();
    getMessage(1);
}

void MyMessageViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    if (plat::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

void MyMessageViewController::viewDidLayoutSubviews() {
    layoutTable();
}

void MyMessageViewController::layoutTable() {
    if (!tableView_)
        return;
    const int w = view()->width();
    const int h = view()->height();
    // In delete mode the list gives its bottom 50 pixels to the delete view, clamped at 0.
    const int listHeight = isInDelete_ ? std::max(0, h - kDeleteViewHeight) : h;
    tableView_->setGeometry(0, 0, w, listHeight);
    if (deleteView_)
        deleteView_->setGeometry(0, listHeight, w, kDeleteViewHeight);
    if (deleteView_) {
        // At width 375, select-all is 187 wide and delete is 188 wide, starting at x 187.
        const int half = w / 2;
        if (QWidget* all = plat::viewWithTag(deleteView_, kSelectAllTag))
            all->setGeometry(0, 0, half, kDeleteViewHeight);
        if (deleteButton_)
            deleteButton_->setGeometry(half, 0, w - half, kDeleteViewHeight);
    }
}

void MyMessageViewController::getMessage(int page) {
    // Each request raises the serial. The callback drops any answer whose serial is no longer the
    // latest, so a slow older page cannot overwrite newer data.
    const quint64 serial = ++requestSerial_;
    // Read by the load-more handler; takePage sets it back to 0 whatever the outcome.
    loadingPage_ = page;
    QPointer<MyMessageViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        "center/userMsgs",
        {{"currPage", page}, {"pageSize", kPageSize}, {"workerId", QXUser::sharedUser().uid}},
        [self, serial, page](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (self && serial == self->requestSerial_)
                self->takePage(page, account::answerObject(answer));
        },
        true);
}

void MyMessageViewController::takePage(int page, const std::optional<QJsonObject>& answer) {
    // Both spinners stop before the code check, so a failed load does not leave them running.
    loadingPage_ = 0;
    tableView_->endRefreshing();
    tableView_->endLoadingMore();
    if (QXHelper::validCode(answer) != 0) {
        QXHelper::showMessage(kLoadFailed);
        return;
    }
    // Moves only on success, so a failed load-more asks for the same page next time.
    currPage_ = page;
    if (page == 1) {
        // Page 1 replaces the list and drops every mark; later pages are appended as they come.
        messageArray_.clear();
        removeArray_.clear();
    }
    for (const QJsonValue& element : answer->value("MSG_LIST").toArray())
        messageArray_.append(QXMessage::fromJson(element.toObject()));
    tableView_->reloadData();
    // Page 1 may have cleared the marks, so the delete button's enabled state is refreshed.
    refreshCancelButton();
    if (messageArray_.isEmpty())
        showNoDataView(0);
    else
        hideNoDataView();
}

// The no-data view's action loads again from the first page.
void MyMessageViewController::noDataAction(QObject*) {
    getMessage(1);
}

void MyMessageViewController::rightAction(QObject* sender) {
    // A sender that is not a Button still switches the mode; only the button's selected look is
    // skipped.
    auto* button = qobject_cast<plat::Button*>(sender);
    if (button)
        button->setSelected(!button->isSelected());
    isInDelete_ = !isInDelete_;
    if (isInDelete_) {
        // Each entry into delete mode builds a new view from the registered factory. Its button
        // connections are made fresh because the old view was deleted on leaving.
        deleteView_ = QXHelper::getCustomerView(QStringLiteral("DeleteView"), this);
        deleteView_->setParent(view());
        deleteButton_ = qobject_cast<plat::Button*>(plat::viewWithTag(deleteView_, kDeleteTag));
        for (int tag : {kSelectAllTag, kDeleteTag})
            if (auto* b = qobject_cast<plat::Button*>(plat::viewWithTag(deleteView_, tag)))
                connect(b, &plat::Button::clicked, this, [this, b] { deleteAction(b); });
        deleteView_->show();
        refreshCancelButton();
    } else {
        // Deleting the view also deletes its buttons and their connections. Marks in removeArray_
        // are kept across mode changes.
        delete deleteView_;
        deleteView_ = nullptr;
        deleteButton_ = nullptr;
    }
    layoutTable();
    // The reload shows or hides the mark in every row.
    tableView_->reloadData();
}

void MyMessageViewController::didSelectRow(int row) {
    if (row < 0 || row >= messageArray_.size())
        return;
    const QString id = messageArray_.at(row).ID;
    // In delete mode a tap switches that row's mark and reloads only that row.
    if (isInDelete_) {
        if (removeArray_.contains(id))
            removeArray_.remove(id);
        else
            removeArray_.insert(id);
        refreshCancelButton();
        tableView_->reloadRowsAtIndexPaths({plat::IndexPath::forRow(row, 0)});
        return;
    }
    // Every entry opens the plain detail screen with its id, whatever its type.
    auto* detail = new MyMessageDetailViewController;
    detail->setMsgID(id);
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(detail, true);
}

void MyMessageViewController::deleteAction(plat::Button* button) {
    if (!button)
        return;
    if (plat::tag(button) == kSelectAllTag) {
        // The select-all button's selected state records whether it last marked everything, so the
        // next tap clears all marks. Marking single rows does not change that state.
        if (button->isSelected()) {
            removeArray_.clear();
        } else {
            for (const QXMessage& m : messageArray_)
                removeArray_.insert(m.ID);
        }
        button->setSelected(!button->isSelected());
        tableView_->reloadData();
        refreshCancelButton();
        return;
    }
    // Other buttons are ignored, and so is delete when nothing is marked.
    if (plat::tag(button) != kDeleteTag || removeArray_.isEmpty())
        return;
    // Ids are gathered in list order, only for entries still in the list, and sent as a comma list
    // in braces. Marked ids 7 and 9 become "{7,9}".
    QStringList ids;
    for (const QXMessage& m : messageArray_)
        if (removeArray_.contains(m.ID))
            ids << m.ID;
    // A copy taken at send time, so the completion removes exactly these entries even if the marks
    // change meanwhile.
    const QSet<QString> marked = removeArray_;
    QPointer<MyMessageViewController> self(this);
    messages::deleteUserMessages(QStringLiteral("{%1}").arg(ids.join(',')), this, [self, marked] {
        // Entries are removed locally; the list is not fetched again.
        self->messageArray_.removeIf([&](const QXMessage& m) { return marked.contains(m.ID); });
        self->removeArray_.clear();
        self->tableView_->reloadData();
        self->refreshCancelButton();
    });
}

void MyMessageViewController::refreshCancelButton() {
    if (deleteButton_)
        deleteButton_->setEnabled(!removeArray_.isEmpty());
}
