// Tessaly worker client — a date popup: a date picker with a confirm and a cancel button, reporting the
// picked day as text.
#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>

class QDateEdit;
class QCalendarWidget;

namespace plat {
class Button;
class Label;
} // namespace plat

class QXDateView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 350;
    // What the block is called with first: 0 confirmed (with the text), 1 cancelled (no text).
    static constexpr int kConfirmed = 0;
    static constexpr int kCancelled = 1;

    explicit QXDateView(QWidget* parent = nullptr);

    void setBlock(std::function<void(int, const QString&)> block) { block_ = std::move(block); }
    // The picker's date and time (the time of day stays as set).
    void setDateTime(const QDateTime& dateTime);
    QDateTime dateTime() const { return dateTime_; }

    plat::Label* titleLabel() const { return titleLabel_; }
    QCalendarWidget* datePickerView() const { return datePickerView_; }
    plat::Button* sureButton() const { return sureButton_; }
    plat::Button* cancelButton() const { return cancelButton_; }

    // Both buttons' action; any other sender does nothing. The popup does not hide itself.
    void buttonAction(QObject* sender);

private:
    plat::Label* titleLabel_ = nullptr;
    QCalendarWidget* datePickerView_ = nullptr;
    plat::Button* sureButton_ = nullptr;
    plat::Button* cancelButton_ = nullptr;
    QDateTime dateTime_ = QDateTime::currentDateTime();
    std::function<void(int, const QString&)> block_;
};
