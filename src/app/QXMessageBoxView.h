// Tessaly worker client — the confirm box: a panel with a message and two buttons, shown as a child screen
// over its caller, reporting the pressed button's tag.
#pragma once

#include "platform/ui/ViewController.h"

#include <QPointer>

namespace plat {
class Button;
class Label;
} // namespace plat

// Told the tag of the pressed button (kOkTag or kCancelTag). The default answers nothing.
class QXMessageDelegate {
public:
    virtual ~QXMessageDelegate() = default;
    virtual void QXMessageButtonClick(int tag) { Q_UNUSED(tag); }
};

// The caller sizes the box's view, then shows it:
//
//     auto* box = new QXMessageBoxView;
//     box->view()->resize(width, height);
//     box->setDelegate(this);
//     box->show(this);
//
// Either button tells the delegate and then removes the box (it deletes itself).
class QXMessageBoxView : public plat::ViewController {
    Q_OBJECT
public:
    static constexpr int kOkTag = 0;
    static constexpr int kCancelTag = 1;
    static constexpr int kPanelHeight = 140;

    explicit QXMessageBoxView(QObject* parent = nullptr);

    // Kept weakly: a delegate that is a QObject and is destroyed is not called.
    void setDelegate(QXMessageDelegate* delegate);
    QXMessageDelegate* delegate() const;

    // Puts the box over `caller`'s view (the panel vertically centred) as `caller`'s child screen.
    void show(plat::ViewController* caller);
    // The action of both buttons.
    void buttonAction(plat::Button* sender);
    // Takes the box off its caller and deletes it.
    void dismiss();

    QWidget* messageView() const { return messageView_; }
    plat::Label* messageLabel() const { return messageLabel_; }
    plat::Button* okButton() const { return okButton_; }
    plat::Button* cancelButton() const { return cancelButton_; }
    // The panel's distance from the top of the box.
    int topHeight() const { return topHeight_; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void layoutPanel();

    QWidget* messageView_ = nullptr;
    plat::Label* messageLabel_ = nullptr;
    plat::Button* okButton_ = nullptr;
    plat::Button* cancelButton_ = nullptr;
    int topHeight_ = 0;
    QXMessageDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsQObject_ = false;
};
