// Tessaly tests — money texts cut to two decimals and grouped the same way in every locale.
#include <QJsonValue>
#include <QLocale>
#include <gtest/gtest.h>

#include "core/util/AmountProcessing.h"

namespace {

// name labels the case in traces, value is the raw amount (number, text or null), and group asks
// for thousands separators.
struct AmountCase {
    const char* name;
    QVariant value;
    bool group;
    QString expected;
};

// The output must always use "." for decimals and "," for grouping. Digits beyond two decimals are
// cut toward zero, never rounded: 1.9999 gives "1.99", not "2.00".
TEST(AmountProcessingTest, CutsToTwoDecimalsAndGroupsWhateverTheLocale) {
    const std::vector<AmountCase> cases = {
        {"integer", 12, false, "12.00"},
        {"one decimal", 12.5, false, "12.50"},
        {"cut not rounded", 12.345, false, "12.34"},
        {"negative cut", -3.999, false, "-3.99"},
        {"nearly two", 1.9999, false, "1.99"},
        {"nearly two grouped", 1.9999, true, "1.99"},
        {"absent", QVariant(), false, "0.00"},
        {"json null", QJsonValue(QJsonValue::Null).toVariant(), false, "0.00"},
        {"server text", QString("131072.01"), false, "131072.01"},
        {"text ending in a dot", QString("5."), false, "5.00"},
        {"grouped", 1234567.891, true, "1,234,567.89"},
        {"grouped text", QString("1234.5"), true, "1,234.50"},
        {"grouped negative", -1234.5, true, "-1,234.50"},
        {"small grouped", 999.999, true, "999.99"},
    };
    // A default-constructed QLocale copies the current default, which is restored at the end so
    // later tests see the original locale.
    const QLocale saved;
    // de_DE swaps "." and "," relative to en_US, so any locale-dependent formatting would fail at
    // least one locale.
    for (const char* locale : {"en_US", "de_DE", "zh_CN"}) {
        QLocale::setDefault(QLocale(locale));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.name);
            EXPECT_EQ(AmountProcessing::aDecimalPartInterception(c.value, c.group), c.expected);
        }
    }
    QLocale::setDefault(saved);
    // The RMB form puts "¥ " with a space before the grouped two-decimal amount.
    EXPECT_EQ(AmountProcessing::convertToRmbMarkAndThounsandPoints(2500), "¥ 2,500.00");
}

TEST(AmountProcessingTest, TextHelpers) {
    // aConvertFormat groups the integer part and rounds to at most three decimals (1.23456 gives
    // 1.235). It drops trailing zeros (12.50 gives 12.5) and returns non-numeric text unchanged.
    const std::vector<std::pair<QString, QString>> grouped = {
        {"1234567.891", "1,234,567.891"},
        {"1.23456", "1.235"},
        {"12.50", "12.5"},
        {"1200", "1,200"},
        {"-1234.0", "-1,234"},
        {"abc", "abc"},
    };
    for (const auto& [text, expected] : grouped) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(AmountProcessing::aConvertFormat(text), expected);
    }
    // Each ASCII letter counts 1 and each ideograph counts 2, so "ab中文" gives 2 + 4 = 6.
    EXPECT_EQ(AmountProcessing::aGetByteLength("ab中文"), 6);
    EXPECT_EQ(AmountProcessing::aGetByteLength(QString::fromUtf8("a😀")), 2);
    // 1700000000 is 2023-11-14 22:13:20 UTC, so the expected text is that instant eight hours
    // ahead, with seconds dropped by the format.
    EXPECT_EQ(AmountProcessing::aTimestampTransformedIntoTime("1700000000", "yyyy-MM-dd HH:mm"),
              "2023-11-15 06:13");
    // Every img tag gains a full-width style, and a relative src is expected to become an absolute
    // http address.
    const QString html =
        AmountProcessing::aAppendHtmlString("<p>x</p><img src=\"a.png\"><img src=\"b.png\">");
    EXPECT_EQ(html.count("style=\"width:100%\""), 2);
    EXPECT_TRUE(html.startsWith("<p>x</p><img style=\"width:100%\" src=\"http"));
    // Markup without img tags comes back unchanged.
    EXPECT_EQ(AmountProcessing::aAppendHtmlString("<p>plain</p>"), "<p>plain</p>");
}

} // namespace
