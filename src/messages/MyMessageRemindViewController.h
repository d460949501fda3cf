// Tessaly worker client — one message or reminder; a binding request is answered here.
#pragma once

#include "app/SuperViewController.h"
#include "core/model/ServiceRecords.h"

#include <optional>

namespace plat {
class Button;
class Label;
} // namespace plat

// Loads the message on its first display ("center/userMsgDetail"). A reminder of "TYPE" "2" is a
// binding request: pending ("STATUS" "0") it offers agree and refuse ("center/bindConfirm").
class MyMessageRemindViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit MyMessageRemindViewController(QObject* parent = nullptr);

    void setMsgID(const QString& msgID) { msgID_ = msgID; }
    QString msgID() const { return msgID_; }
    // The list entry's "TYPE"; the screen decides from the loaded message instead.
    void setType(qint64 type) { type_ = type; }
    qint64 type() const { return type_; }
    const std::optional<QXMessageDetail>& msgDetail() const { return msgDetail_; }

    plat::Label* titleLabel() const { return titleLabel_; }
    plat::Label* timeLabel() const { return timeLabel_; }
    plat::Label* detailMessagelabel() const { return detailMessagelabel_; }
    plat::Button* agreeBtn() const { return agreeBtn_; }
    plat::Button* refuseBtn() const { return refuseBtn_; }
    plat::Label* agreeLabel() const { return agreeLabel_; }

    void getDataSource();
    void agreeBtnAction();
    void refuseBtnAction();
    void agreeOrRefuseData(const QString& status);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void showDetail(const QXMessageDetail& detail);
    void showAnswered(const QString& text);

    QString msgID_;
    qint64 type_ = 0;
    std::optional<QXMessageDetail> msgDetail_;
    QWidget* topView_ = nullptr;
    QWidget* bottomView_ = nullptr;
    plat::Label* titleLabel_ = nullptr;
    plat::Label* timeLabel_ = nullptr;
    plat::Label* detailMessagelabel_ = nullptr;
    plat::Button* agreeBtn_ = nullptr;
    plat::Button* refuseBtn_ = nullptr;
    plat::Label* agreeLabel_ = nullptr;
};
