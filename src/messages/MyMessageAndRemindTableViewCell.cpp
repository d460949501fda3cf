// Tessaly worker client — one row of the message centre.
#include "messages/MyMessageAndRemindTableViewCell.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

MyMessageAndRemindTableViewCell::MyMessageAndRemindTableViewCell(QWidget* parent)
    : plat::TableViewCell(QStringLiteral("MyMessageAndRemindTableViewCell"), parent) {
    // Rows draw no selection highlight.
    setSelectionStyle(SelectionStyle::None);
    QWidget* content = contentView();
    auto makeLabel = [content](const char* name, double size, const QColor& color) {
        auto* label = new plat::Label(content);
        label->setObjectName(name);
        label->setFont(plat::systemFont(size));
        label->setTextColor(color);
        return label;
    };
    titleLabel_ = makeLabel("titleLabel", 15, QColor(51, 51, 51));
    detailLabel_ = makeLabel("detailLabel", 13, QColor(120, 120, 120));
    timeLabel_ = makeLabel("timeLabel", 12, QColor(150, 150, 150));
    timeLabel_->setAlignment(Qt::AlignRight);
    deleteBtn_ = new plat::Button(QStringLiteral("删除"), content);
    deleteBtn_->setObjectName("deleteBtn");
    deleteBtn_->setTitleColor(plat::rgba(0.82, 0.15, 0.15));
    deleteBtn_->setTitleFont(plat::systemFont(13));
    // The button does nothing itself; it only calls deleteBlock, which the data source sets for
    // each row.
    connect(deleteBtn_, &plat::Button::clicked, this, [this] { deleteBtnClick(); });
    setSeparator(true, QColor(224, 224, 224), 15);
}

void MyMessageAndRemindTableViewCell::deleteBtnClick() {
    // With no block set, as on a new cell or right after reuse, a tap does nothing.
    if (deleteBlock)
        deleteBlock();
}

void MyMessageAndRemindTableViewCell::prepareForReuse() {
    plat::TableViewCell::prepareForReuse();
    // Clearing the block means a recycled cell cannot delete its previous row's message before it
    // is configured again.
    deleteBlock = nullptr;
}

void MyMessageAndRemindTableViewCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    // All frames come from the content width. With a width of 375, the title spans 15–250, the
    // time 260–360, the detail 15–300 and the button 310–360, leaving a right margin of 15.
    titleLabel_->setGeometry(15, 12, w - 140, 22);
    timeLabel_->setGeometry(w - 115, 12, 100, 22);
    detailLabel_->setGeometry(15, 44, w - 90, 22);
    deleteBtn_->setGeometry(w - 65, 40, 50, 30);
}
