// Tessaly worker client — one notice of the notice list: title and date.
#pragma once

#include "core/model/OrderRecords.h"
#include "platform/widgets/TableViewCell.h"

namespace plat {
class Label;
}

class NoticeCell : public plat::TableViewCell {
    Q_OBJECT
public:
    explicit NoticeCell(QWidget* parent = nullptr);

    // Copies the item and refills both labels; call it each time a row is reused.
    void setMItem(const MessageItem& item);
    const MessageItem& mItem() const { return mItem_; }
    plat::Label* titleLabel() const { return titleLabel_; }
    plat::Label* timeLabel() const { return timeLabel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The last item passed to setMItem; default-constructed until then.
    MessageItem mItem_;
    plat::Label* titleLabel_ = nullptr;
    plat::Label* timeLabel_ = nullptr;
};
