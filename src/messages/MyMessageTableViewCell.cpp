// Tessaly worker client — one row of the single message list.
#include "messages/MyMessageTableViewCell.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

// The reuse identifier given to the base is the same text the list registers, so dequeued rows
// come back as this type.
MyMessageTableViewCell::MyMessageTableViewCell(QWidget* parent)
    : plat::TableViewCell(QStringLiteral("MyMessageTableViewCell"), parent) {
    setSelectionStyle(SelectionStyle::None);
    QWidget* content = contentView();
    auto makeLabel = [content](const char* name, double size, const QColor& color) {
        auto* label = new plat::Label(content);
        label->setObjectName(name);
        label->setFont(plat::systemFont(size));
        label->setTextColor(color);
        return label;
    };
    messageName_ = makeLabel("messageName", 15, QColor(51, 51, 51));
    messageContent_ = makeLabel("messageContent", 13, QColor(120, 120, 120));
    messageTime_ = makeLabel("messageTime", 12, QColor(150, 150, 150));
    messageTime_->setAlignment(Qt::AlignRight);
    // Shows a hollow circle normally and a filled one in the Selected state, so the list's
    // setSelected switches the mark.
    checkBtn_ = new plat::Button(QStringLiteral("○"), content);
    checkBtn_->setObjectName("checkBtn");
    checkBtn_->setTitle(QStringLiteral("●"), plat::Button::Selected);
    checkBtn_->setTitleColor(plat::rgba(0.82, 0.15, 0.15));
    // The row takes the tap; the mark only shows it.
    checkBtn_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden by default; the list shows the mark only in delete mode.
    checkBtn_->hide();
    setSeparator(true, QColor(224, 224, 224), 10);
}

void MyMessageTableViewCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    const int h = contentView()->height();
    // isVisibleTo checks the mark relative to the cell, so the layout is right even before the
    // cell itself is shown. A visible mark moves the texts from x 10 to x 40.
    const int left = checkBtn_->isVisibleTo(this) ? 40 : 10;
    checkBtn_->setGeometry(5, (h - 30) / 2, 30, 30);
    // For 320×60 content with the mark, the name is at x 40, 130 wide and 24 high. The time sits
    // at x 170, 140 wide.
    messageName_->setGeometry(left, 6, w - left - 150, h / 2 - 6);
    messageTime_->setGeometry(w - 150, 6, 140, h / 2 - 6);
    messageContent_->setGeometry(left, h / 2, w - left - 10, h / 2 - 6);
}
