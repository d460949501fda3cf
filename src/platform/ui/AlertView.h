// Tessaly worker client — the alert view and the action sheet: layers on the key window with a title,
// a message and buttons; several may be open at once.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

namespace plat {

class Button;

// Button indices: the cancel button (when given) is 0, the other buttons follow from 1.
// A press calls the delegate with the index, emits clicked(index), then the alert closes and deletes
// itself. dismiss() closes it in code without a press (no delegate call, didDismiss(-1)).
class AlertView : public QWidget {
    Q_OBJECT
public:
    AlertView(const QString& title, const QString& message, const QString& cancelButtonTitle = {},
              const QStringList& otherButtonTitles = {});

    QString title() const { return title_; }
    QString message() const { return message_; }
    int numberOfButtons() const { return buttons_.size(); }
    QString buttonTitle(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    int addButton(const QString& title); // returns its index

    void setDelegate(std::function<void(AlertView*, int buttonIndex)> delegate) {
        delegate_ = std::move(delegate);
    }

    // Free-form value carried by the alert (the caller's context).
    QVariant userData() const { return userData_; }
    void setUserData(const QVariant& data) { userData_ = data; }

    // Opens on the key window.
    void show();
    bool isVisibleAlert() const { return shown_; }
    // Presses button `index` as a tap would.
    void pressButton(int index);
    void dismiss();
    // Closes as if `index` had been pressed, without calling the delegate (as the phone does).
    void dismissWithClickedButtonIndex(int index, bool animated = true);

    // The open alerts on the key window, oldest first.
    static QList<AlertView*> openAlerts();
    QList<Button*> buttonWidgets() const;

Q_SIGNALS:
    void clicked(int buttonIndex);
    void didDismiss(int buttonIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void close(int index);
    QString title_, message_;
    QStringList buttons_;
    int cancelIndex_ = -1;
    std::function<void(AlertView*, int)> delegate_;
    QVariant userData_;
    QWidget* box_ = nullptr;
    QList<Button*> buttonWidgets_;
    bool shown_ = false;
};

// Button indices: destructive (when given) 0, the others next, the cancel button last.
class ActionSheet : public QWidget {
    Q_OBJECT
public:
    ActionSheet(const QString& title, const QString& cancelButtonTitle, const QString& destructiveButtonTitle,
                const QStringList& otherButtonTitles);

    QString title() const { return title_; }
    int numberOfButtons() const { return buttons_.size(); }
    QString buttonTitle(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    int destructiveButtonIndex() const { return destructiveIndex_; }

    void setDelegate(std::function<void(ActionSheet*, int buttonIndex)> delegate) {
        delegate_ = std::move(delegate);
    }
    void show();
    void pressButton(int index);
    void dismiss();

    QList<Button*> buttonWidgets() const;

Q_SIGNALS:
    void clicked(int buttonIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override; // a tap outside the sheet cancels
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void layoutSheet();
    QString title_;
    QStringList buttons_;
    int cancelIndex_ = -1;
    int destructiveIndex_ = -1;
    std::function<void(ActionSheet*, int)> delegate_;
    QWidget* sheet_ = nullptr;
    QList<Button*> buttonWidgets_;
};

} // namespace plat
