// Tessaly worker client — money texts (cut to two decimals, grouped by thousands) and a few text helpers
// of the money screens.
#pragma once

#include <QString>
#include <QVariant>

class AmountProcessing {
public:
    // Exactly two decimals, further digits cut off (never rounded); with `group` also grouped in
    // thousands. Always "," for groups and "." for decimals, whatever the machine's locale.
    // A null/absent value or a text that is no number gives "0.00".
    static QString aDecimalPartInterception(const QVariant& value, bool group);
    // "¥ " + the grouped two-decimal text.
    static QString convertToRmbMarkAndThounsandPoints(const QVariant& value);
    // The grouping step alone, as a decimal number formatter writes the number back: at most three
    // decimals (rounded), no trailing zeros ("1234567.891" -> "1,234,567.891", "1.23456" -> "1.235",
    // "12.50" -> "12.5"). A text that is no number comes back unchanged.
    static QString aConvertFormat(const QString& text);
    // Seconds since 1970 (text) formatted with `format` in the Shanghai zone.
    static QString aTimestampTransformedIntoTime(const QString& seconds, const QString& format);
    // Makes every <img src="relative"> a full-width image on the image host.
    static QString aAppendHtmlString(const QString& html);
    // 2 per CJK character (3 UTF-8 bytes), 1 per other character.
    static int aGetByteLength(const QString& text);
    // The identity-card rule.
    static bool aValidateIdentityCard(const QString& text);
};
