// Tessaly tests — the order detail's rows (header countdown and deadline, information rows with
// masking, goods row) and the full-screen picture page.
#include "orders/GoodsTableCell.h"
#include "orders/TaskDetailCell.h"
#include "orders/TaskHeaderCell.h"
#include "orders/TaskImageDetailViewController.h"

#include "DetailTestHelpers.h"
#include "core/util/QXHelper.h"
#include "core/util/ViewCategories.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"

#include <QDateTime>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Builds an Order by parsing the helper's JSON with Order::fromJson, so every test starts from a
// parsed order rather than hand-set fields.
Order orderFrom(const QJsonObject& json) {
    return Order::fromJson(json);
}

// One input runs through both maskers. maskedName keeps the first character and adds two stars
// whatever the length, and leaves a single character alone. maskedPhone leaves six characters or
// fewer alone; longer input keeps its first three and last three characters around three stars, so
// "13912345678" becomes "139", "***", "678". Lengths count whole characters: the thumbs-up with
// its skin-tone modifier counts as one, so the phone form of "👍🏽abcdef👍🏽" keeps that emoji, "a"
// and "b" in front.
TEST(TaskDetailCellMasking, MasksByCharacterNeverSplittingOne) {
    struct Case {
        const char* name;
        QString input;
        // Expected maskedName result; the underscore keeps it apart from the case label `name`.
        QString name_;
        QString phone;
    };
    const QList<Case> cases = {
        {"empty", QString(), QString(), QString()},
        {"one character stays", QStringLiteral("张"), QStringLiteral("张"), QStringLiteral("张")},
        {"three characters", QStringLiteral("张三丰"), QStringLiteral("张**"), QStringLiteral("张三丰")},
        {"six digits stay", QStringLiteral("123456"), QStringLiteral("1**"), QStringLiteral("123456")},
        {"seven digits", QStringLiteral("1234567"), QStringLiteral("1**"), QStringLiteral("123***567")},
        {"eleven digits", QStringLiteral("13912345678"), QStringLiteral("1**"), QStringLiteral("139***678")},
        // A character outside the basic plane is two UTF-16 units; it is kept or dropped whole.
        {"astral name", QStringLiteral("𠀋李"), QStringLiteral("𠀋**"), QStringLiteral("𠀋李")},
        {"emoji with modifier", QStringLiteral("👍🏽abcdef👍🏽"), QStringLiteral("👍🏽**"),
         QStringLiteral("👍🏽ab***ef👍🏽")},
    };
    for (const Case& c : cases) {
        // Tags any failure inside the loop with the case label.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TaskDetailCell::maskedName(c.input), c.name_);
        EXPECT_EQ(TaskDetailCell::maskedPhone(c.input), c.phone);
    }
}

// Type 0 fills the customer rows and type 1 the logistics rows. With hiding on, the customer's
// name, phone and address are masked. On the logistics side only the warehouse contact and its
// number are masked, and the pick-up address stays whole. The masked customer address keeps its
// first nine characters and ends in six stars.
TEST(TaskDetailCell, RowsByTypeAndMasking) {
    const Order order = orderFrom(detailtest::orderJson("1", 6, 0));
    struct Case {
        const char* name;
        quint64 type;
        bool hide;
        QString title;
        QStringList captions;
        QStringList values;
    };
    // Captions are compared character for character, including the run of spaces inside "备
    // 注:".
    const QStringList customerCaptions{"客户姓名:", "客户电话:", "客户地址:", "楼层信息:", "备     注:"};
    const QStringList logisticsCaptions{
        "货物数量:", "货物体积:", "提货地址:", "仓库联系人:", "仓库联系方式:"};
    // The floor row of the customer cases is floorText(3). The goods-count value is empty in both
    // logistics cases.
    const QList<Case> cases = {
        {"customer open",
         0,
         false,
         "客户信息",
         customerCaptions,
         {"张三丰", "13912345678", "江苏省南京市玄武区中山路1号", "无电梯/3层", "沙发一套，三人位"}},
        {"customer masked",
         0,
         true,
         "客户信息",
         customerCaptions,
         {"张**", "139***678", "江苏省南京市玄武区******", "无电梯/3层", "沙发一套，三人位"}},
        {"logistics open",
         1,
         false,
         "物流信息",
         logisticsCaptions,
         {"", "2.5方", "江苏省南京市江宁区仓储路8号", "李仓管", "02584561234"}},
        {"logistics masked",
         1,
         true,
         "物流信息",
         logisticsCaptions,
         {"", "2.5方", "江苏省南京市江宁区仓储路8号", "李**", "025***234"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskDetailCell cell;
        cell.resize(375, 200);
        // Hiding and type are set before setOrder, and the labels are read only after setOrder,
        // the call that fills them.
        cell.setHideProcess(c.hide);
        cell.setCType(c.type);
        cell.setOrder(order);
        EXPECT_EQ(cell.titleLabel()->text(), c.title);
        // Each type has exactly five caption/value pairs, indices 0 to 4.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(cell.caption(i)->text(), c.captions.at(i)) << i;
            EXPECT_EQ(cell.value(i)->text(), c.values.at(i)) << i;
        }
    }

    // Type 2, neither 0 nor 1, leaves the title and the first value empty, and its row height is
    // 0.
    TaskDetailCell blank;
    blank.setCType(2);
    blank.setOrder(order);
    EXPECT_TRUE(blank.titleLabel()->text().isEmpty());
    EXPECT_TRUE(blank.value(0)->text().isEmpty());
    EXPECT_EQ(TaskDetailCell::cellHeightByOrder(order, 2), 0);
}

TEST(TaskDetailCell, FloorTexts) {
    // 0 reads as a building with a lift; 3 reads as no lift, third floor.
    EXPECT_EQ(TaskDetailCell::floorText(0), "有电梯");
    EXPECT_EQ(TaskDetailCell::floorText(3), "无电梯/3层");
}

// cellHeightByOrder takes only the order and the type, so the masking flag cannot reach it. With
// one-line rows, type 0 sums to 18 + 18 + 54 + 60 = 150 and type 1 to 18 + 72 + 60 = 150.
TEST(TaskDetailCell, HeightsGrowWithTextAndIgnoreMasking) {
    Order order = orderFrom(detailtest::orderJson("1", 6, 0));
    // Short address and remark: every row one line.
    EXPECT_EQ(TaskDetailCell::cellHeightByOrder(order, 0), 18 + 18 + 54 + 60);
    EXPECT_EQ(TaskDetailCell::cellHeightByOrder(order, 1), 18 + 72 + 60);
    const double oneRow = TaskDetailCell::getHeightByText("备     注:", "短");
    EXPECT_EQ(oneRow, 18);
    // Two hundred wide characters push the remark past three rows of 18. Only the second term of
    // the type-0 sum changes, so that term is the remark row and the other rows keep their height.
    order.content = QString(200, QChar(u'长'));
    const double tall = TaskDetailCell::getHeightByText("备     注:", order.content);
    EXPECT_GT(tall, 18 * 3);
    EXPECT_EQ(TaskDetailCell::cellHeightByOrder(order, 0), 18 + tall + 54 + 60);
}

// The clock is pinned at 09:00. A 1.5-hour validity leaving 30 minutes means the order was created
// at 08:00. The deadline adds only the whole hour, 08:00 + 1 h = 09:00, which is why it equals the
// pinned time.
TEST(TaskHeaderCell, FillsLabelsAndDeadline) {
    QXHelper::setClockForTesting(
        [] { return QDateTime::fromString("2026-12-13 09:00:00", "yyyy-MM-dd HH:mm:ss"); });
    Order order = orderFrom(detailtest::orderJson("1", 6, 2));
    order.validityPeriod = "1.5";
    TaskHeaderCell cell;
    cell.resize(375, 135);
    cell.setOrder(order);
    EXPECT_EQ(cell.titleLabel()->text(), "三人沙发配送安装");
    EXPECT_EQ(cell.priceLabel()->text(), "128.50元");
    EXPECT_EQ(cell.numberLabel()->text(), "TS20261213001");
    EXPECT_EQ(cell.typeLabel()->text(), "配送一体");
    // The countdown uses the exact 1.5 hours; the deadline whole hours.
    EXPECT_EQ(cell.timeLabel()->text(), "剩余时间:00天00时30分00秒");
    EXPECT_EQ(cell.requireLabel()->text(), "2026-12-13 09:00:00前完成任务");
    // The "元" is small.
    const plat::AttributedString price = cell.priceLabel()->attributedText();
    const int yuan = price.text.indexOf(QStringLiteral("元"));
    EXPECT_EQ(price.fontAt(yuan, cell.priceLabel()->font()).pixelSize(), 10);

    // A creation time that does not parse leaves the deadline label empty.
    order.createTime = "not a time";
    cell.setOrder(order);
    EXPECT_TRUE(cell.requireLabel()->text().isEmpty());
    // Clears the pinned clock before the next test.
    QXHelper::setClockForTesting({});
}

// Each validity is tried two hours after creation: the 64-bit edges, far beyond them, and not a
// number. The deadline must be empty or start without a minus, and the countdown text must hold no
// minus anywhere.
TEST(TaskHeaderCell, AnAbsurdValidityGivesNoNegativeTexts) {
    QXHelper::setClockForTesting([] { return QDateTime(QDate(2026, 12, 1), QTime(12, 0, 0)); });
    for (const char* hours : {"9223372036854775807", "-9223372036854775807", "1e300", "nan"}) {
        SCOPED_TRACE(hours);
        Order order;
        order.createTime = "2026-12-01 10:00:00";
        order.validityPeriod = hours;
        // The deadline is a date or nothing, never the wrapped-around result of an overflow.
        const QString deadline = TaskHeaderCell::requireText(order);
        EXPECT_TRUE(deadline.isEmpty() || !deadline.startsWith(u'-')) << deadline.toStdString();
        EXPECT_FALSE(QXHelper::calculateDayTimeRemainFormatStringByOrder(order).contains(u'-'));
    }
    QXHelper::setClockForTesting({});
}

// The clock lambda captures `now` by reference, so moving `now` moves the time the cell sees.
// 0.001 h is 3.6 s, so the deadline is 09:00:01.6. At 09:00:00 the 1.6 s left shows as 01 seconds,
// and ten seconds later the countdown rests at 00 rather than going negative.
TEST(TaskHeaderCell, CountdownTicksAtZeroAndStopsWithItsCell) {
    QDateTime now = QDateTime::fromString("2026-12-13 09:00:00", "yyyy-MM-dd HH:mm:ss");
    QXHelper::setClockForTesting([&now] { return now; });
    Order order = orderFrom(detailtest::orderJson("1", 6, 0));
    order.createTime = "2026-12-13 08:59:58";
    order.validityPeriod = "0.001"; // 3.6 seconds
    auto* cell = new TaskHeaderCell;
    cell->setOrder(order);
    EXPECT_EQ(cell->timeLabel()->text(), "剩余时间:00天00时00分01秒");
    ASSERT_TRUE(cell->isCounting());
    // A QPointer lets the test see the timer vanish together with its parent.
    const QPointer<plat::Timer> timer = cell->findChild<plat::Timer*>();
    ASSERT_TRUE(timer);
    now = now.addSecs(10);
    // Runs one tick at once instead of waiting for the interval.
    timer->fire();
    EXPECT_EQ(cell->timeLabel()->text(), "剩余时间:00天00时00分00秒");

    // Another order keeps the one timer.
    cell->setOrder(order);
    EXPECT_EQ(cell->findChildren<plat::Timer*>().size(), 1);

    // After invalidTimer stops counting, another setOrder starts it again.
    cell->invalidTimer();
    EXPECT_FALSE(cell->isCounting());
    cell->setOrder(order);
    EXPECT_TRUE(cell->isCounting());

    // last() picks the most recently created child timer. Deleting the cell deletes its children,
    // which nulls this QPointer.
    const QPointer<plat::Timer> second = cell->findChildren<plat::Timer*>().last();
    delete cell;
    EXPECT_TRUE(second.isNull());
    QXHelper::setClockForTesting({});
}

// A short title gives the base height of 135. A long title is measured in the 17-pixel system font
// within a 173-wide box, and its height minus 21 is added to the base, so a measured 63 would give
// 177.
TEST(TaskHeaderCell, HeightFollowsTitle) {
    Order order;
    order.title = QStringLiteral("短标题");
    EXPECT_EQ(TaskHeaderCell::cellHeightByOrder(order), 135);
    order.title = QString(60, QChar(u'长'));
    const double titleHeight = StringCategory::getHeightWithFont(
        order.title, plat::systemFont(17), QSizeF(173, std::numeric_limits<double>::max()));
    ASSERT_GT(titleHeight, 21);
    EXPECT_EQ(TaskHeaderCell::cellHeightByOrder(order), titleHeight - 21 + 135);
}

// setOrder runs twice, yet one click reports the URL only once, so refilling adds no second tap
// reaction. spin(10) lets queued work settle before the goods sub-cell is read.
TEST(GoodsTableCell, ShowsPictureAndTellsTap) {
    Order order = orderFrom(detailtest::orderJson("1", 6, 0));
    order.orderImgUrl = "http://127.0.0.1:1/none.jpg";
    GoodsTableCell cell;
    cell.resize(375, 149);
    cell.show();
    QStringList told;
    cell.setImageBlock([&told](const QString& url) { told << url; });
    cell.setOrder(order);
    cell.setOrder(order); // filled twice, still one tap reaction
    testsupport::spin(10);
    GoodsDetailCell* detail = cell.detailCell();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->contentLabel()->text(), "沙发一套，三人位");
    EXPECT_EQ(detail->imgView()->imageURL(), QUrl(order.orderImgUrl));
    QTest::mouseClick(detail->imgView(), Qt::LeftButton);
    EXPECT_EQ(told, QStringList{order.orderImgUrl});
}

// Each accepted step multiplies the total. A step below 1 is refused once the total is under 1,
// and a step above 1 once it is over 4. Traced: 1 × 0.9 = 0.9; 0.9 × 0.9 is refused; × 2 = 1.8; ×
// 2.5 = 4.5, allowed because 1.8 was within 4; × 1.1 is refused; × 0.5 = 2.25. The image's own
// scale follows the total.
TEST(TaskImageDetailViewController, ZoomStaysWithinBoundsOneStepAtATime) {
    TaskImageDetailViewController page;
    page.setImageUrl("http://127.0.0.1:1/none.jpg");
    page.view()->resize(375, 603);
    EXPECT_EQ(page.totalScale(), 1.0);
    ASSERT_TRUE(page.selfImage());

    // Shrinking below 1 is refused at 1 only after the total dropped below it.
    EXPECT_TRUE(page.imagePinClickIndex(0.9));
    EXPECT_NEAR(page.totalScale(), 0.9, 1e-9);
    EXPECT_FALSE(page.imagePinClickIndex(0.9));
    EXPECT_NEAR(page.totalScale(), 0.9, 1e-9);
    EXPECT_TRUE(page.imagePinClickIndex(2.0));
    EXPECT_NEAR(page.totalScale(), 1.8, 1e-9);
    // Enlarging: one step may carry past 4, the next is refused; shrinking still works.
    EXPECT_TRUE(page.imagePinClickIndex(2.5));
    EXPECT_NEAR(page.totalScale(), 4.5, 1e-9);
    EXPECT_FALSE(page.imagePinClickIndex(1.1));
    EXPECT_TRUE(page.imagePinClickIndex(0.5));
    EXPECT_NEAR(page.totalScale(), 2.25, 1e-9);
    EXPECT_NEAR(page.selfImage()->scale(), 2.25, 1e-9);

    // Rotations add up, 0.5 + 0.25 = 0.75, and pans add up, (10, −5) + (3, 2) = (13, −3).
    page.rotateView(0.5);
    page.rotateView(0.25);
    EXPECT_NEAR(page.selfImage()->rotation(), 0.75, 1e-9);
    page.imagePanClick(QPointF(10, -5));
    page.imagePanClick(QPointF(3, 2));
    EXPECT_EQ(page.selfImage()->offset(), QPointF(13, -3));
}

// Dragging from (100, 100) to (130, 90) moves the image by the difference, (30, −10).
TEST(TaskImageDetailViewController, MouseDragPansAndWheelZooms) {
    TaskImageDetailViewController page;
    page.view()->resize(375, 603);
    page.view()->show();
    ZoomableImageView* image = page.selfImage();
    ASSERT_TRUE(image);
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 90), image->mapToGlobal(QPointF(130, 90)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &move);
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(130, 90));
    EXPECT_EQ(image->offset(), QPointF(30, -10));

    // A vertical angle delta of 240 takes the total scale from 1 to 1.21.
    QWheelEvent wheel(QPointF(50, 50), image->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(image, &wheel);
    EXPECT_NEAR(page.totalScale(), 1.21, 1e-9);
}

} // namespace
