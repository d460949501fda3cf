// Tessaly worker client — "意见反馈": a typed suggestion of at most 300 characters, of one of four types,
// sent to "center/feedback".
#pragma once

#include "app/SuperViewController.h"

#include <QPointer>

class UIPlaceHolderTextView;
namespace plat {
class Button;
}

class MyFeedBackViewController : public SuperViewController {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 300;

    explicit MyFeedBackViewController(QObject* parent = nullptr);

    // The type texts by `fType`: 0 "咨询", 1 "建议", 2 "投诉", 3 "其他".
    static QStringList typeTexts();
    // `text` cut to at most kMaxLength UTF-16 units, never inside a character.
    static QString cutToLimit(const QString& text);

    quint64 fType() const { return fType_; }
    bool isSubmitting() const { return submitting_; }
    UIPlaceHolderTextView* textView() const { return textView_; }
    plat::Button* submitButton() const { return submitButton_; }
    plat::Button* typeButton() const { return typeButton_; }

    void textViewDidChange();
    void typeButtonAction();
    void submitButtonAction();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    UIPlaceHolderTextView* textView_ = nullptr;
    plat::Button* submitButton_ = nullptr;
    plat::Button* typeButton_ = nullptr;
    quint64 fType_ = 1;
    bool submitting_ = false;
};
