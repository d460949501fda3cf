// Tessaly tests — the notice ticker: cycling titles, which notice is in view, new lists and the timer.
#include "app/FrameProbes.h"
#include "app/MessageCell.h"

#include "platform/ui/Label.h"
#include "platform/widgets/ScrollView.h"
#include "support/Wait.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

QList<MessageItem> items(int count) {
    return frameprobes::notices(count, "公告%1");
}

// The title in view: the first line at offset 0, else the second.
QString visibleTitle(const MessageCell& cell) {
    return cell.contentOffY() == 0 ? cell.label1()->text() : cell.label2()->text();
}

TEST(NoticeTicker, ThreeItemsCycleAndTheVisibleOneIsCurrent) {
    MessageCell cell;
    cell.resize(375, 50);
    cell.setMessages(items(3));
    EXPECT_TRUE(cell.isTicking());
    EXPECT_EQ(visibleTitle(cell), "公告1");
    EXPECT_EQ(cell.currentItem()->idStr, "1");
    for (const char* expected : {"2", "3", "1", "2"}) {
        SCOPED_TRACE(expected);
        cell.animationLabel();
        EXPECT_EQ(cell.currentItem()->idStr, expected);
        EXPECT_EQ(visibleTitle(cell), QString("公告%1").arg(expected));
        // The line that slid away holds the title that was in view before.
        EXPECT_EQ(cell.contentOffY(), MessageCell::kLineStep);
    }
    testsupport::waitUntil([&] { return cell.scrollView()->contentOffset().y() == MessageCell::kLineStep; },
                           testsupport::machineTime(1000));
    EXPECT_EQ(cell.scrollView()->contentOffset().y(), MessageCell::kLineStep);
}

TEST(NoticeTicker, ShortListsStopTheTimerAndANewListStartsFromTheFirst) {
    MessageCell cell;
    cell.setMessages(items(1));
    EXPECT_FALSE(cell.isTicking());
    EXPECT_EQ(cell.currentItem()->idStr, "1");
    EXPECT_EQ(cell.label1()->text(), "公告1");

    cell.setMessages(items(3));
    ASSERT_TRUE(cell.isTicking());
    cell.animationLabel();
    cell.animationLabel();
    EXPECT_EQ(cell.currentItem()->idStr, "3");
    // Re-sending the list (a table reload) starts again from the first item, in the visible line.
    cell.setMessages(items(3));
    EXPECT_TRUE(cell.isTicking());
    EXPECT_EQ(cell.currentItem()->idStr, "1");
    EXPECT_EQ(cell.label2()->text(), "公告1");

    // An empty list stops the ticker and leaves what was shown.
    cell.setMessages({});
    EXPECT_FALSE(cell.isTicking());
    EXPECT_EQ(cell.currentItem()->idStr, "1");
    EXPECT_EQ(cell.label2()->text(), "公告1");
}

TEST(NoticeTicker, TicksEveryTwoSecondsUntilTheCellGoes) {
    QPointer<MessageCell> cell = new MessageCell;
    cell->setMessages(items(2));
    EXPECT_TRUE(testsupport::waitUntil([&] { return cell->currentItem()->idStr == "2"; }, 3000));
    EXPECT_TRUE(testsupport::waitUntil([&] { return cell->currentItem()->idStr == "1"; }, 3000));
    delete cell;
    testsupport::spin(50); // the cell's timer went with it: nothing fires into a dead cell
}

} // namespace
