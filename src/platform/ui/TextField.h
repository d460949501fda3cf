// Tessaly worker client — the one-line text field and the multi-line text view, with text-change
// signals.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

namespace plat {

class TextField : public QLineEdit {
    Q_OBJECT
public:
    enum KeyboardType { Default, NumberPad, DecimalPad, PhonePad, EmailAddress, Ascii };

    explicit TextField(QWidget* parent = nullptr);

    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const;
    // Limits what may be typed (digits only for the number and phone pads).
    void setKeyboardType(KeyboardType type);
    KeyboardType keyboardType() const { return keyboard_; }
    void setTextColor(const QColor& color);
    void setBorderless(bool borderless);

    // Asked before an edit lands, with the text it would produce; false keeps the old text.
    void setShouldChangeText(std::function<bool(const QString& newText)> check);

    // Whether the field is being edited: from its focus until its editing ends.
    bool isEditing() const { return editing_; }
    // Ends the editing (the field gives up the focus); nothing when it is not being edited.
    void endEditing();

Q_SIGNALS:
    // Any change of the text, typed or set in code (after it has landed).
    void textDidChange(const QString& text);
    void editingDidBegin();
    // Once for every editing, however it ends: the focus moving to another field, Tab (also when no
    // other field takes the focus), a tap anywhere outside the field, or its screen going out of sight
    // (covered or left: the screen gives up the focus it holds). A list reloading its rows leaves the
    // editing as it is.
    void editingDidEnd();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setEditing(bool editing);

    KeyboardType keyboard_ = Default;
    std::function<bool(const QString&)> shouldChange_;
    bool editing_ = false;
};

class TextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text);
    void setEditable(bool editable) { setReadOnly(!editable); }
    void setTextColor(const QColor& color);

Q_SIGNALS:
    void textDidChange(const QString& text);
    void editingDidBegin();
    void editingDidEnd();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace plat
