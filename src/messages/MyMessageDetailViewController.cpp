// Tessaly worker client — one message of the single message list.
#include "messages/MyMessageDetailViewController.h"

#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/model/ServiceRecords.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/QXHelper.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <QPlainTextEdit>

MyMessageDetailViewController::MyMessageDetailViewController(QObject* parent) : SuperViewController(parent) {}

// Builds the labels and rule as children of the root view, then creates the text view, lays
// everything out once and starts the load. Layout has to follow widget creation, because
// viewDidLayoutSubviews returns early while titleLabel_ is still null.
void MyMessageDetailViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("消息"));
    titleLabel_ = new plat::Label(view());
    titleLabel_->setObjectName("titleLabel");
    titleLabel_->setFont(plat::systemFont(17));
    titleLabel_->setTextColor(QColor(51, 51, 51));
    timeLabel_ = new plat::Label(view());
    timeLabel_->setObjectName("timeLabel");
    timeLabel_->setFont(plat::systemFont(13));
    timeLabel_->setTextColor(QColor(150, 150, 150));
    lineView_ = new QWidget(view());
    lineView_->setObjectName("lineView");
    lineView_->setAutoFillBackground(true);
    QPalette pal = lineView_->palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    lineView_->setPalette(pal);
    // Called only for its side effect: the lazy getter creates the text view so the layout pass
    // that follows can size it.
    contentView();
    viewDidLayoutSubviews();
    getMessage();
}

void MyMessageDetailViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    if (plat::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, false);
}

// The QPointer member becomes null if the widget is destroyed, so a later call builds a new text
// view instead of returning a dangling pointer.
QPlainTextEdit* MyMessageDetailViewController::contentView() {
    if (!contentView_) {
        contentView_ = new QPlainTextEdit(view());
        contentView_->setObjectName("contentView");
        contentView_->setReadOnly(true);
        contentView_->setFrameStyle(QFrame::NoFrame);
        contentView_->setFont(plat::systemFont(14));
        QPalette pal = contentView_->palette();
        pal.setColor(QPalette::Text, Qt::darkGray);
        contentView_->setPalette(pal);
        contentView_->show();
    }
    return contentView_;
}

// Stacks title, time, a 1-pixel rule and the text view with 15-pixel side margins. The text view
// takes the height left above a 20-pixel bottom margin, clamped at 0. For a 400-high view, the
// rule's bottom() is 68, so top is 78 and the text height is 302.
void MyMessageDetailViewController::viewDidLayoutSubviews() {
    if (!titleLabel_)
        return;
    const int w = view()->width();
    titleLabel_->setGeometry(15, 15, w - 30, 24);
    timeLabel_->setGeometry(15, 42, w - 30, 20);
    lineView_->setGeometry(15, 68, w - 30, 1);
    const int top = lineView_->geometry().bottom() + 10;
    contentView()->setGeometry(15, top, w - 30, std::max(0, view()->height() - top - 20));
}

// The callback holds a QPointer, so an answer that arrives after the screen is gone is dropped.
// The message id goes through getNotNullString before it is sent.
void MyMessageDetailViewController::getMessage() {
    QPointer<MyMessageDetailViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        "center/userMsgDetail", {{"id", getNotNullString(msgID_)}, {"workerId", QXUser::sharedUser().uid}},
        [self](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (!self)
                return;
            const std::optional<QJsonObject> object = account::answerObject(answer);
            // A non-zero validCode counts as failure, and the labels keep whatever they showed
            // before.
            if (QXHelper::validCode(object) != 0) {
                QXHelper::showMessage(QStringLiteral("网络访问失败，请重试。"));
                return;
            }
            const QXMessageDetail detail = QXMessageDetail::fromJson(object->value("MSG_DETAIL").toObject());
            self->titleLabel_->setText(detail.TITLE);
            // The time is shown exactly as the server sent it.
            self->timeLabel_->setText(detail.CREATE_TIME);
            self->contentView()->setPlainText(detail.CONTENT);
        },
        true);
}
