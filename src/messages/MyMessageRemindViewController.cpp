// Tessaly worker client — one message or reminder, with the answer to a binding request.
#include "messages/MyMessageRemindViewController.h"

#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/model/RecordMapper.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/MainButton.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <QPointer>

namespace {

const QString kLoadFailed = QStringLiteral("网络访问失败，请重试。");
// The "TYPE" text that marks a binding request; it is compared against the loaded detail, not the
// list entry.
const QString kBindingType = QStringLiteral("2");

// The answer's "flag" as a whole number, 0 when it is missing; nullopt when it cannot be read.
std::optional<qint64> bindingFlag(const QJsonObject& answer) {
    const QJsonValue flag = answer.value("flag");
    // A missing or null flag counts as 0. That matches neither answered state, so the caller falls
    // through to the message path.
    if (flag.isUndefined() || flag.isNull())
        return 0;
    // Any other value goes through model::wholeNumber. An empty result makes the caller treat the
    // flag as unreadable.
    return model::wholeNumber(flag);
}

// The answer's "message" when it is a text with something to show.
QString serverMessage(const QJsonObject& answer) {
    const QJsonValue message = answer.value("message");
    // A message that is only whitespace counts as none, but a real message is returned untrimmed.
    return message.isString() && !message.toString().trimmed().isEmpty() ? message.toString() : QString();
}

} // namespace

MyMessageRemindViewController::MyMessageRemindViewController(QObject* parent) : SuperViewController(parent) {}

// Every widget is created before the first layout. The answer controls start hidden, and
// showDetail reveals the ones that fit the loaded status.
void MyMessageRemindViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("详情"));
    QWidget* root = view();
    topView_ = new QWidget(root);
    topView_->setObjectName("topView");
    bottomView_ = new QWidget(root);
    bottomView_->setObjectName("bottomView");
    auto makeLabel = [](QWidget* parent, const char* name, double size, const QColor& color) {
        auto* label = new plat::Label(parent);
        label->setObjectName(name);
        label->setFont(plat::systemFont(size));
        label->setTextColor(color);
        return label;
    };
    titleLabel_ = makeLabel(topView_, "titleLabel", 17, QColor(51, 51, 51));
    timeLabel_ = makeLabel(topView_, "timeLabel", 13, QColor(150, 150, 150));
    detailMessagelabel_ = makeLabel(topView_, "detailMessagelabel", 15, QColor(85, 85, 85));
    // Zero lines lets the content wrap; the layout measures its height with sizeThatFits.
    detailMessagelabel_->setNumberOfLines(0);
    agreeBtn_ = new plat::Button(QStringLiteral("同意"), bottomView_);
    agreeBtn_->setObjectName("agreeBtn");
    mainbutton::style(agreeBtn_);
    agreeBtn_->setCornerRadius(4);
    refuseBtn_ = new plat::Button(QStringLiteral("拒绝"), bottomView_);
    refuseBtn_->setObjectName("refuseBtn");
    refuseBtn_->setBorder(1, QColor(180, 180, 180));
    refuseBtn_->setTitleColor(QColor(85, 85, 85));
    refuseBtn_->setCornerRadius(4);
    agreeLabel_ = makeLabel(bottomView_, "agreeLabel", 15, QColor(120, 120, 120));
    agreeLabel_->setAlignment(Qt::AlignHCenter);
    // These stay hidden until a detail arrives, so a failed load or a plain message never shows
    // them.
    agreeBtn_->hide();
    refuseBtn_->hide();
    agreeLabel_->hide();
    connect(agreeBtn_, &plat::Button::clicked, this, [this] { agreeBtnAction(); });
    connect(refuseBtn_, &plat::Button::clicked, this, [this] { refuseBtnAction(); });
    viewDidLayoutSubviews();
    getDataSource();
}

void MyMessageRemindViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    if (plat::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, false);
}

// viewIfLoaded avoids forcing the view into existence. topView_ stays null until viewDidLoad has
// built the widgets.
void MyMessageRemindViewController::viewDidLayoutSubviews() {
    QWidget* root = viewIfLoaded();
    if (!root || !topView_)
        return;
    const int w = root->width();
    // Measures the wrapped content at the label's width, capped at 10000, so the top block grows
    // with the text.
    const int textHeight = detailMessagelabel_->sizeThatFits(QSize(w - 30, 10000)).height();
    // With width 375 and a text height of 100, the top block is 190 high (70 + 100 + 20), and the
    // bottom block starts at y 200.
    topView_->setGeometry(0, 0, w, 70 + textHeight + 20);
    titleLabel_->setGeometry(15, 15, w - 30, 24);
    timeLabel_->setGeometry(15, 42, w - 30, 20);
    detailMessagelabel_->setGeometry(15, 70, w - 30, textHeight);
    bottomView_->setGeometry(0, topView_->height() + 10, w, 60);
    // The two buttons share the width less three 15-pixel gaps. At width 375 each is 165 wide and
    // the refuse button starts at x 195. The answer label covers the same row across both buttons.
    const int buttonWidth = (w - 45) / 2;
    agreeBtn_->setGeometry(15, 10, buttonWidth, 40);
    refuseBtn_->setGeometry(30 + buttonWidth, 10, buttonWidth, 40);
    agreeLabel_->setGeometry(15, 10, w - 30, 40);
}

void MyMessageRemindViewController::getDataSource() {
    QPointer<MyMessageRemindViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        "center/userMsgDetail", {{"id", getNotNullString(msgID_)}, {"workerId", QXUser::sharedUser().uid}},
        [self](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (!self)
                return;
            // Both a failed code and an unreadable detail end in the same failure message. The
            // screen then keeps its empty labels and hidden controls.
            const std::optional<QJsonObject> object = account::answerObject(answer);
            // A detail whose values cannot be read would show a blank message: it fails like a refusal.
            const std::optional<QXMessageDetail> detail =
                object ? QXMessageDetail::fromJsonChecked(object->value("MSG_DETAIL").toObject())
                       : std::nullopt;
            if (QXHelper::validCode(object) != 0 || !detail) {
                QXHelper::showMessage(kLoadFailed);
                return;
            }
            self->showDetail(*detail);
        },
        true);
}

void MyMessageRemindViewController::showDetail(const QXMessageDetail& detail) {
    // Kept so that msgDetail() returns the last message that loaded.
    msgDetail_ = detail;
    titleLabel_->setText(detail.TITLE);
    // The date part; a shorter text is shown whole.
    timeLabel_->setText(detail.CREATE_TIME.left(10));
    detailMessagelabel_->setText(detail.CONTENT);
    // The choice comes from the loaded "TYPE", never from type_.
    const bool binding = detail.TYPE == kBindingType;
    setTitle(binding ? QStringLiteral("提醒详情") : QStringLiteral("消息详情"));
    // For a binding request, "0" shows both buttons and "1" or "2" shows the result text. Any
    // other status shows neither.
    const bool pending = binding && detail.STATUS == "0";
    agreeBtn_->setVisible(pending);
    refuseBtn_->setVisible(pending);
    agreeLabel_->setVisible(binding && (detail.STATUS == "1" || detail.STATUS == "2"));
    if (binding && detail.STATUS == "1")
        agreeLabel_->setText(QStringLiteral("已同意"));
    else if (binding && detail.STATUS == "2")
        agreeLabel_->setText(QStringLiteral("已拒绝"));
    // New content changes the measured text height, so the blocks below are moved.
    viewDidLayoutSubviews();
}

void MyMessageRemindViewController::agreeBtnAction() {
    // "1" agrees and "2" refuses. These are the same values the answer's flag is checked against.
    agreeOrRefuseData(QStringLiteral("1"));
}

void MyMessageRemindViewController::refuseBtnAction() {
    agreeOrRefuseData(QStringLiteral("2"));
}

void MyMessageRemindViewController::agreeOrRefuseData(const QString& status) {
    QPointer<MyMessageRemindViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        "center/bindConfirm", {{"status", status}, {"workerId", QXUser::sharedUser().uid}},
        [self](const QJsonValue& answer, const QXNetAPIManager::Error& error) {
            if (!self)
                return;
            // An error or a non-object answer leaves no object, and so no flag and no server
            // message; the generic failure is shown.
            const std::optional<QJsonObject> object =
                !error && answer.isObject() ? std::optional<QJsonObject>(answer.toObject()) : std::nullopt;
            const std::optional<qint64> flag = object ? bindingFlag(*object) : std::nullopt;
            // An empty optional compares unequal to both 1 and 2, so an unreadable flag falls
            // through to the message path.
            if (flag == 1) {
                self->showAnswered(QStringLiteral("已同意"));
                return;
            }
            if (flag == 2) {
                self->showAnswered(QStringLiteral("已拒绝"));
                return;
            }
            // Not taken: the server's word when it gave one (also beside a flag that cannot be read),
            // else the failure; the buttons stay for another try either way.
            const QString message = object ? serverMessage(*object) : QString();
            // showToast is used for the server's own text, and showMessage for the generic
            // failure.
            if (!message.isEmpty())
                showToast(message);
            else
                QXHelper::showMessage(kLoadFailed);
        },
        true);
}

// Changes only the visible controls. msgDetail_ keeps its old STATUS until the message is loaded
// again.
void MyMessageRemindViewController::showAnswered(const QString& text) {
    agreeBtn_->hide();
    refuseBtn_->hide();
    agreeLabel_->setText(text);
    agreeLabel_->show();
}
