// Tessaly worker client — one message of the single message list.
#pragma once

#include "app/SuperViewController.h"

#include <QPointer>

class QPlainTextEdit;
namespace plat {
class Label;
}

class MyMessageDetailViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit MyMessageDetailViewController(QObject* parent = nullptr);

    // Must be set before the view loads, because viewDidLoad sends this id in the detail request.
    void setMsgID(const QString& msgID) { msgID_ = msgID; }
    QString msgID() const { return msgID_; }

    plat::Label* titleLabel() const { return titleLabel_; }
    plat::Label* timeLabel() const { return timeLabel_; }
    QWidget* lineView() const { return lineView_; }
    // The message's text, read-only; created on first use.
    QPlainTextEdit* contentView();

    // Requests the message and fills the labels. viewDidLoad calls it once, and a later call loads
    // again.
    void getMessage();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QString msgID_;
    plat::Label* titleLabel_ = nullptr;
    plat::Label* timeLabel_ = nullptr;
    QWidget* lineView_ = nullptr;
    // A QPointer rather than a raw pointer, so contentView() can notice the widget is gone and
    // rebuild it.
    QPointer<QPlainTextEdit> contentView_;
};
