// Tessaly worker client — one notice of the notice list.
#include "messages/NoticeCell.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"

// The reuse identifier is passed to the base, and the disclosure arrow marks the row as one that
// opens.
NoticeCell::NoticeCell(QWidget* parent) : plat::TableViewCell(QStringLiteral("NoticeCell"), parent) {
    setAccessoryType(AccessoryType::DisclosureIndicator);
    titleLabel_ = new plat::Label(contentView());
    titleLabel_->setObjectName("titleLabel");
    titleLabel_->setFont(plat::systemFont(14));
    titleLabel_->setTextColor(QColor(51, 51, 51));
    timeLabel_ = new plat::Label(contentView());
    timeLabel_->setObjectName("timeLabel");
    timeLabel_->setFont(plat::systemFont(11));
    timeLabel_->setTextColor(QColor(150, 150, 150));
    setSeparator(true, QColor(224, 224, 224), 10);
}

// Keeps the item for mItem() and shows its title and creation time as given.
void NoticeCell::setMItem(const MessageItem& item) {
    mItem_ = item;
    titleLabel_->setText(item.title);
    timeLabel_->setText(item.createTime);
}

void NoticeCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    const int h = contentView()->height();
    // Splits the content height: the title takes the upper half plus 2, and the time takes the
    // rest less 2. At height 44 the title is at y 2, 24 high, and the time is at y 24, 18 high.
    titleLabel_->setGeometry(10, 2, w - 20, h / 2 + 2);
    timeLabel_->setGeometry(10, h / 2 + 2, w - 20, h / 2 - 4);
}
