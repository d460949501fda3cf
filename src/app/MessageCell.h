// Tessaly worker client — the home page's one-line notice ticker: the notice titles slide upwards, one
// every 2 seconds, and the cell knows which notice is in view.
#pragma once

#include "core/model/OrderRecords.h"
#include "platform/widgets/TableViewCell.h"

#include <QList>
#include <QPointer>
#include <optional>

namespace plat {
class Label;
class ScrollView;
class Timer;
} // namespace plat

class MessageCell : public plat::TableViewCell {
    Q_OBJECT
public:
    // The step between the two lines inside the clipping scroller.
    static constexpr int kLineStep = 21;
    static constexpr double kTickSeconds = 2.0;

    explicit MessageCell(QWidget* parent = nullptr);
    ~MessageCell() override;

    // Starts again from the first item, in the line that is visible. Two or more items keep (or start)
    // the 2-second ticker; fewer stop it. An empty list leaves the texts and currentItem as they were.
    void setMessages(const QList<MessageItem>& messages);
    const QList<MessageItem>& messages() const { return messages_; }
    // The item whose title is in view (none before the first non-empty list).
    const std::optional<MessageItem>& currentItem() const { return currentItem_; }

    // One tick: the next title slides into view.
    void animationLabel();
    bool isTicking() const;

    plat::ScrollView* scrollView() const { return scrollView_; }
    plat::Label* label1() const { return label1_; }
    plat::Label* label2() const { return label2_; }
    int index() const { return index_; }
    double contentOffY() const { return contentOffY_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void configLabelText();
    void layoutLines();

    QList<MessageItem> messages_;
    std::optional<MessageItem> currentItem_;
    QPointer<plat::Timer> timer_;
    int index_ = 0;
    double contentOffY_ = 0;
    plat::ScrollView* scrollView_ = nullptr;
    plat::Label* label1_ = nullptr;
    plat::Label* label2_ = nullptr;
    plat::Label* iconLabel_ = nullptr;
};
