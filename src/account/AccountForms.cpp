// Tessaly worker client — the pieces the registration, recovery and password screens are laid out with.
#include "account/AccountForms.h"

#include "core/util/MainButton.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace account {

namespace {
// kSideMargin insets the column from the left and right edges; kRowHeight is shared by field rows
// and red buttons so both line up at one height.
constexpr int kSideMargin = 20;
constexpr int kRowHeight = 44;
} // namespace

// Both colours come from mainbutton, so the account screens match the styling of the other main
// buttons.
QColor themeRed() {
    return mainbutton::red();
}

QColor disabledGrey() {
    return mainbutton::disabledGrey();
}

// Autofill must be on for the palette's grey (0xf2f2f2) Window colour to be painted; the returned
// layout is installed on `root` with a 20-point margin all round and 12 points between rows.
QVBoxLayout* formLayout(QWidget* root) {
    root->setAutoFillBackground(true);
    QPalette pal = root->palette();
    pal.setColor(QPalette::Window, QColor(0xf2, 0xf2, 0xf2));
    root->setPalette(pal);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(kSideMargin, 20, kSideMargin, 20);
    layout->setSpacing(12);
    return layout;
}

plat::TextField* addField(QVBoxLayout* layout, const QString& name, const QString& placeholder, bool secure) {
    // The row's parent comes from the layout, so `layout` must already sit on a widget, as
    // formLayout's does.
    QWidget* parent = layout->parentWidget();
    auto* row = new QWidget(parent);
    row->setObjectName(name + "Row");
    row->setFixedHeight(kRowHeight);
    row->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the row's own object, so the white border styles only the row and not the
    // field inside it. For example, name "phone" gives "#phoneRow". WA_StyledBackground lets a
    // plain QWidget paint that background.
    row->setStyleSheet(QString("#%1 { background: white; border: 1px solid #dddddd; border-radius: 4px; }")
                           .arg(row->objectName()));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(10, 0, 10, 0);
    rowLayout->setSpacing(8);
    auto* field = new plat::TextField(row);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setBorderless(true);
    field->setFont(plat::systemFont(15));
    // A secure field hides its text and asks for an ASCII keyboard.
    if (secure) {
        field->setSecureTextEntry(true);
        field->setKeyboardType(plat::TextField::Ascii);
    }
    // Stretch 1 lets the field fill the row between its 10-point side insets.
    rowLayout->addWidget(field, 1);
    layout->addWidget(row);
    return field;
}

plat::Button* addRedButton(QVBoxLayout* layout, const QString& name, const QString& title) {
    auto* button = new plat::Button(title, layout->parentWidget());
    button->setObjectName(name);
    button->setFixedHeight(kRowHeight);
    button->setCornerRadius(4);
    mainbutton::style(button, 17);
    layout->addWidget(button);
    return button;
}

plat::Label* addLabel(QVBoxLayout* layout, const QString& name, const QString& text) {
    auto* label = new plat::Label(text, layout->parentWidget());
    label->setObjectName(name);
    label->setFont(plat::systemFont(15));
    label->setTextColor(QColor(0x66, 0x66, 0x66));
    label->setNumberOfLines(0);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(label);
    return label;
}

// The bar is placed by absolute geometry rather than by a layout, and takes the screen's width,
// not the parent's. On a 375-point screen the button sits at x 15 and is 345 wide and 45 high.
plat::Button* addSaveBar(QWidget* parent, int top, int height, int buttonTop) {
    const int width = plat::Application::screenSize().width();
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("saveBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("background: rgb(240, 240, 240);"));
    bar->setGeometry(0, top, width, height);
    auto* save = new plat::Button(QStringLiteral("保存"), bar);
    save->setObjectName(QStringLiteral("saveButton"));
    mainbutton::style(save);
    save->setGeometry(15, buttonTop, width - 30, 45);
    return save;
}

// A null button is ignored; only the enabled state changes here.
void setRedButtonEnabled(plat::Button* button, bool enabled) {
    if (!button)
        return;
    button->setEnabled(enabled);
}

} // namespace account
