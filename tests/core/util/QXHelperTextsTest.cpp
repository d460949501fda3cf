// Tessaly tests — QXHelper's money and remaining-time texts, message box, photo compression and views.
#include "core/util/Money.h"
#include "core/util/QXHelper.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include "support/Wait.h"

#include <QBuffer>
#include <QLabel>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// The amount is parsed and rounded half up to two decimals as a double. 131072.01 would lose its
// cents in single precision. A null text gives "0元" while empty or digit-free text gives "0.00元".
TEST(QXHelperTexts, MoneyIsReadAndRoundedInDoublePrecision) {
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"null", QString(), "0元"},
        {"empty", "", "0.00元"},
        {"no digits", "abc", "0.00元"},
        {"whole", "12", "12.00元"},
        {"half up", "12.345", "12.35元"},
        {"beyond single precision", "131072.01", "131072.01元"},
        {"millions", "1234567.89", "1234567.89元"},
        {"carry through", "99.995", "100.00元"},
        {"negative half", "-3.995", "-4.00元"},
        {"leading part only", " 7.1元", "7.10元"},
        {"exponent", "1e3", "1000.00元"},
        {"tiny negative", "-0.001", "0.00元"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::AttributedString money = QXHelper::getAttributedMoneyString(c.text);
        EXPECT_EQ(money.text, c.expected);
        // The one "元" is small; the rest takes the label's font.
        ASSERT_EQ(money.runs.size(), 1);
        // The single font run covers only the final "元", one character from the end.
        EXPECT_EQ(money.runs[0].start, money.text.size() - 1);
        EXPECT_EQ(money.runs[0].length, 1);
        ASSERT_TRUE(money.runs[0].font.has_value());
        EXPECT_EQ(*money.runs[0].font, plat::systemFont(9));
    }
}

// readAmount takes the longest numeric prefix. "+5." gives 5, ".5" gives 0.5, and "1e" gives 1
// because a dangling exponent is ignored; a text starting with a letter gives 0. fixed rounds to
// nearest by default, and TowardZero cuts.
TEST(QXHelperTexts, AmountsReadTheirLeadingNumberAndCutOrRound) {
    struct Case {
        const char* text;
        double amount;
        const char* nearest;
        const char* cut;
    };
    const Case cases[] = {
        {"12", 12, "12.00", "12.00"},
        {"12.5", 12.5, "12.50", "12.50"},
        {"12.345", 12.345, "12.35", "12.34"},
        {"-3.999", -3.999, "-4.00", "-3.99"},
        {"0.1", 0.1, "0.10", "0.10"},
        {"+5.", 5, "5.00", "5.00"},
        {".5", 0.5, "0.50", "0.50"},
        {"1e", 1, "1.00", "1.00"},
        {"x1", 0, "0.00", "0.00"},
        {"", 0, "0.00", "0.00"},
        {"1234567.891", 1234567.891, "1234567.89", "1234567.89"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double amount = money::readAmount(QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(amount, c.amount);
        EXPECT_EQ(money::fixed(amount), c.nearest);
        EXPECT_EQ(money::fixed(amount, 2, money::Rounding::TowardZero), c.cut);
    }
    // 0.125 is exact in binary, so this tests the half case directly: it rounds up to 0.13.
    EXPECT_EQ(money::yuanText(0.125), "0.13元");
    // Zero decimals with 2.5 gives "3": halves go up here, not to the even neighbour.
    EXPECT_EQ(money::fixed(2.5, 0), "3");
}

// The injected clock returns the member now by reference, so a test may move now after building an
// order. TearDown passes an empty function to restore the normal clock.
class RemainingTime : public ::testing::Test {
protected:
    void SetUp() override {
        QXHelper::setClockForTesting([this] { return now; });
    }
    void TearDown() override { QXHelper::setClockForTesting({}); }

    // The creation time is written in the same text format the order field uses, and the validity
    // is hours as text.
    Order orderCreatedAgo(qint64 secs, const QString& hours) const {
        Order order;
        order.createTime = now.addSecs(-secs).toString("yyyy-MM-dd HH:mm:ss");
        order.validityPeriod = hours;
        return order;
    }

    QDateTime now = QDateTime(QDate(2026, 12, 1), QTime(12, 0, 0));
};

// Remaining seconds equal creation + hours × 3600 − now, floored at 0. For 48 hours created 1800 s
// ago that is 172800 − 1800 = 171000. The first text omits zero hours and never splits days; the
// day text zero-pads days, hours, minutes and seconds.
TEST_F(RemainingTime, TextsCountFromCreationPlusTheValidity) {
    struct Case {
        const char* name;
        qint64 agoSecs;
        QString hours;
        double seconds;
        QString text;
        QString dayText;
    };
    const Case cases[] = {
        {"an hour, half gone", 1800, "1", 1800, "剩余时间:30分0秒", "剩余时间:00天00时30分00秒"},
        {"two days", 1800, "48", 171000, "剩余时间:47时30分0秒", "剩余时间:01天23时30分00秒"},
        {"fractional hours", 1800, "1.5", 3600, "剩余时间:1时0分0秒", "剩余时间:00天01时00分00秒"},
        {"expired", 7200, "1", 0, "剩余时间:0分0秒", "剩余时间:00天00时00分00秒"},
        {"no validity", 0, "", 0, "剩余时间:0分0秒", "剩余时间:00天00时00分00秒"},
        {"eleven days", 0, "264", 950400, "剩余时间:264时0分0秒", "剩余时间:11天00时00分00秒"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Order order = orderCreatedAgo(c.agoSecs, c.hours);
        EXPECT_DOUBLE_EQ(QXHelper::calculateTimeRemainByOrder(order), c.seconds);
        EXPECT_EQ(QXHelper::calculateTimeRemainFormatStringByOrder(order), c.text);
        EXPECT_EQ(QXHelper::calculateDayTimeRemainFormatStringByOrder(order), c.dayText);
    }
}

// Huge, infinite, NaN and overflowing validity texts must all clamp to a non-negative whole count.
// A minus sign in either text would reveal a wrapped or negative value.
TEST_F(RemainingTime, AbsurdValidityPeriodsNeverCountBelowZero) {
    // Periods no order has, sent by a faulty server: each text stays a non-negative count.
    for (const char* hours : {"1e300", "-1e300", "1e400", "9223372036854775807", "2562047788015216", "nan",
                              "inf", "-inf", "1e15"}) {
        SCOPED_TRACE(hours);
        const Order order = orderCreatedAgo(1800, hours);
        EXPECT_GE(QXHelper::wholeSecondsRemainByOrder(order), 0);
        EXPECT_FALSE(QXHelper::calculateTimeRemainFormatStringByOrder(order).contains(u'-'));
        EXPECT_FALSE(QXHelper::calculateDayTimeRemainFormatStringByOrder(order).contains(u'-'));
    }
    // Ordinary periods are untouched by the bound.
    EXPECT_EQ(QXHelper::wholeSecondsRemainByOrder(orderCreatedAgo(1800, "48")), 171000);
}

TEST_F(RemainingTime, PartialSecondsAreCutAndBadTimesCountFrom1970) {
    Order order = orderCreatedAgo(1800, "1");
    // Moving the clock 0.7 s on leaves 1799.3 s. The fraction is cut, not rounded, giving 29
    // minutes 59 seconds.
    now = now.addMSecs(700);
    EXPECT_EQ(QXHelper::calculateTimeRemainFormatStringByOrder(order), "剩余时间:29分59秒");
    order.createTime = "yesterday";
    // An unparseable creation time counts from 1970, so the deadline is long past and the result
    // floors at 0.
    EXPECT_EQ(QXHelper::calculateTimeRemainByOrder(order), 0);
}

TEST(QXHelperTexts, MessageBoxFadesAboveTheMiddleOfTheKeyWindow) {
    plat::Window* window = plat::Application::keyWindow();
    ASSERT_NE(window, nullptr);
    // Each call adds its own box, so two calls leave two boxes on the key window at once.
    QXHelper::showMessage("用户名不能为空");
    QXHelper::showMessage("second");
    const auto boxes = window->findChildren<QWidget*>("messageBox");
    ASSERT_EQ(boxes.size(), 2);
    QWidget* box = boxes.first();
    const QSize screen = plat::Application::screenSize();
    auto* label = box->findChild<QLabel*>("messageLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "用户名不能为空");
    // The label sits 10 px from the left and 5 px from the top, which makes the box 20 px wider
    // and 10 px taller than the label.
    EXPECT_EQ(label->pos(), QPoint(10, 5));
    EXPECT_EQ(box->width(), label->width() + 20);
    EXPECT_EQ(box->height(), label->height() + 10);
    // The box lies entirely in the upper half of the screen and is centred horizontally to within
    // a pixel.
    EXPECT_LE(box->geometry().bottom(), screen.height() / 2);
    EXPECT_NEAR(box->geometry().center().x(), screen.width() / 2, 1);
    // The boxes remove themselves. The wait passes once none remain, within the
    // testsupport::machineTime(4000) bound.
    EXPECT_TRUE(testsupport::waitUntil([&] { return window->findChildren<QWidget*>("messageBox").isEmpty(); },
                                       testsupport::machineTime(4000)));
}

// Random opaque pixels compress poorly, so JPEG size tracks pixel count and scaled sizes behave
// predictably. The OR sets the alpha byte to fully opaque.
QImage noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random->generate() | 0xff000000u);
    return image;
}

// The byte count at JPEG quality 100 is the reference limit for the compression test below.
qsizetype jpegBytes(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 100);
    return data.size();
}

// Images at or under the limit in KiB are returned at full size. Larger ones shrink by 0.8 per
// pass (600 × 400 to 480 × 320), and shrinking stops at 0.2 of the original size (120 × 80) even
// if still too large.
TEST(QXHelperTexts, CompressionScalesOnlyWhatIsTooLarge) {
    QImage small(120, 80, QImage::Format_RGB32);
    small.fill(Qt::blue);
    EXPECT_EQ(QXHelper::compressImage(small, 200).size(), QSize(120, 80));

    const QImage photo = noise(600, 400);
    const qint64 kib = jpegBytes(photo) / 1024;
    EXPECT_EQ(QXHelper::compressImage(photo, kib).size(), QSize(600, 400));     // within the limit already
    EXPECT_EQ(QXHelper::compressImage(photo, kib - 1).size(), QSize(480, 320)); // one pass suffices
    EXPECT_EQ(QXHelper::compressImage(photo, 0).size(), QSize(120, 80));        // never small enough: 0.2
    // A null image stays null.
    EXPECT_TRUE(QXHelper::compressImage(QImage(), 200).isNull());

    // Scaling to a width keeps the aspect ratio: 600 × 400 to 150 wide gives 100 high.
    EXPECT_EQ(QXHelper::imageCompressForWidth(photo, 150).size(), QSize(150, 100));
}

// The registered factory receives the owner argument, yet the returned view has no parent, so the
// caller owns it. Each call builds a new view, and an unregistered name gives nullptr.
TEST(QXHelperTexts, ViewsAreBuiltByTheirRegisteredName) {
    QObject owner;
    QObject* seenOwner = nullptr;
    QXHelper::registerView("CancelOrderTipView", [&](QObject* o) {
        seenOwner = o;
        auto* view = new QWidget;
        view->setObjectName("CancelOrderTipView");
        return view;
    });
    std::unique_ptr<QWidget> view(QXHelper::getCustomerView("CancelOrderTipView", &owner));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), "CancelOrderTipView");
    EXPECT_EQ(view->parent(), nullptr);
    EXPECT_EQ(seenOwner, &owner);
    std::unique_ptr<QWidget> other(QXHelper::getCustomerView("CancelOrderTipView"));
    EXPECT_NE(other.get(), view.get());
    EXPECT_EQ(QXHelper::getCustomerView("NoSuchView"), nullptr);
}

} // namespace
