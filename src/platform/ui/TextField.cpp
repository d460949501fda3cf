// Tessaly worker client — the text field and the text view with their change signals.
#include "platform/ui/TextField.h"

#include <QApplication>
#include <QFocusEvent>
#include <QRegularExpression>
#include <QValidator>

#include "platform/foundation/Geometry.h"

namespace plat {
namespace {
// Rejects edits that the keyboard could not type or that the field's check refuses.
class EditCheck : public QValidator {
public:
    EditCheck(TextField* field, std::function<bool(const QString&)>* check, TextField::KeyboardType* type)
        : QValidator(field), check_(check), type_(type) {}
    State validate(QString& input, int&) const override {
        static const QRegularExpression digits("^[0-9]*$");
        static const QRegularExpression decimal("^[0-9]*\\.?[0-9]*$");
        static const QRegularExpression phone("^[0-9+*#]*$");
        static const QRegularExpression ascii("^[\\x20-\\x7e]*$");
        switch (*type_) {
        case TextField::NumberPad:
            if (!digits.match(input).hasMatch())
                return Invalid;
            break;
        case TextField::DecimalPad:
            if (!decimal.match(input).hasMatch())
                return Invalid;
            break;
        case TextField::PhonePad:
            if (!phone.match(input).hasMatch())
                return Invalid;
            break;
        case TextField::Ascii:
        case TextField::EmailAddress:
            if (!ascii.match(input).hasMatch())
                return Invalid;
            break;
        case TextField::Default:
            break;
        }
        if (*check_ && !(*check_)(input))
            return Invalid;
        return Acceptable;
    }

private:
    std::function<bool(const QString&)>* check_;
    TextField::KeyboardType* type_;
};
} // namespace

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setFont(systemFont(15));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setStyleSheet("QLineEdit { background: transparent; }");
    setValidator(new EditCheck(this, &shouldChange_, &keyboard_));
    connect(this, &QLineEdit::textChanged, this, &TextField::textDidChange);
}

void TextField::setSecureTextEntry(bool secure) {
    setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

bool TextField::isSecureTextEntry() const {
    return echoMode() == QLineEdit::Password;
}

void TextField::setKeyboardType(KeyboardType type) {
    keyboard_ = type;
    setInputMethodHints(type == NumberPad || type == PhonePad ? Qt::ImhDigitsOnly
                        : type == DecimalPad                  ? Qt::ImhFormattedNumbersOnly
                                                              : Qt::ImhNone);
}

void TextField::setTextColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

void TextField::setBorderless(bool borderless) {
    setFrame(!borderless);
    setStyleSheet(borderless ? "QLineEdit { background: transparent; }" : "");
}

void TextField::setShouldChangeText(std::function<bool(const QString&)> check) {
    shouldChange_ = std::move(check);
}

void TextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    setEditing(true);
}

void TextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    setEditing(false);
}

void TextField::endEditing() {
    if (!editing_)
        return;
    // Without an active window there is no focus to give up, and no focus-out to end the editing.
    if (hasFocus())
        clearFocus();
    setEditing(false);
}

void TextField::setEditing(bool editing) {
    if (editing == editing_)
        return;
    editing_ = editing;
    // Buttons, rows and bars take no focus, so a tap on them would leave the field focused: while it is
    // edited, the field watches every press in the application for one outside itself.
    if (editing)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    if (editing)
        Q_EMIT editingDidBegin();
    else
        Q_EMIT editingDidEnd();
}

bool TextField::focusNextPrevChild(bool next) {
    QLineEdit::focusNextPrevChild(next);
    // Tab with no other field to go to keeps the focus here; it still ends the editing, and is used up
    // (passed on, it would bring the focus back here).
    endEditing();
    return true;
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (editing_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) &&
        watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        // The field's own menus open as popups; a press in one goes on with the editing.
        if (target != this && !isAncestorOf(target) && target->window()->windowType() != Qt::Popup)
            endEditing();
    }
    return QLineEdit::eventFilter(watched, event);
}

TextView::TextView(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(systemFont(15));
    setFrameShape(QFrame::NoFrame);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT textDidChange(toPlainText()); });
}

void TextView::setText(const QString& text) {
    if (text != toPlainText())
        setPlainText(text);
}

void TextView::setTextColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

void TextView::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT editingDidBegin();
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT editingDidEnd();
}

} // namespace plat
