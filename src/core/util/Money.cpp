// Tessaly worker client — money amounts in double precision.
#include "core/util/Money.h"

#include "core/model/RecordMapper.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace money {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

// Works like a C library read of the leading number but goes through from_chars, so the locale's
// decimal point never matters; e.g. "  -12.5e2元" collects "12.5e2", reads 1250 and returns -1250.
double readAmount(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
        ++i;
    bool negative = false;
    // The sign is taken off before from_chars because from_chars rejects a leading '+'; the value
    // is negated at the end instead.
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The longest prefix that is a decimal number: digits, one point, digits, an optional exponent.
    std::string number;
    bool digits = false;
    for (; i < n && isAsciiDigit(text[i]); ++i, digits = true)
        number.push_back(char(text[i].unicode()));
    if (i < n && text[i] == u'.') {
        number.push_back('.');
        for (++i; i < n && isAsciiDigit(text[i]); ++i, digits = true)
            number.push_back(char(text[i].unicode()));
    }
    // Texts such as ".", "-" or "e5" have no digit before any exponent and read 0.
    if (!digits)
        return 0;
    // An exponent is kept only when a digit follows its optional sign, so "3e" and "3e+x" read 3
    // and the "e" is ignored.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == u'-' || text[j] == u'+'))
            exponent.push_back(char(text[j++].unicode()));
        if (j < n && isAsciiDigit(text[j])) {
            for (; j < n && isAsciiDigit(text[j]); ++j)
                exponent.push_back(char(text[j].unicode()));
            number += exponent;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    // An exponent too large for a double, such as "1e999", gives a range error and reads 0 rather
    // than infinity.
    if (error != std::errc() || !std::isfinite(value))
        return 0;
    return negative ? -value : value;
}

// Rounds by hand on decimal digits with a carry. Example: 9.999 at 2 decimals, Nearest: fraction
// "999" is cut to "99" with a carry because the third digit is '9'. Digits "999" roll over to
// "000", a "1" is prepended giving "1000", and the result is "10.00".
QString fixed(double amount, int decimals, Rounding rounding) {
    // NaN and infinities are written as zero.
    if (!std::isfinite(amount))
        amount = 0;
    // A negative decimal count acts as 0 and gives a whole number with no point.
    decimals = qMax(0, decimals);
    const bool negative = amount < 0;
    // Rounding on the shortest decimal text keeps what the server wrote: 12.345 rounds up although the
    // nearest double lies just below it.
    const QString shortest = model::decimalText(std::fabs(amount));
    const qsizetype point = shortest.indexOf(u'.');
    QString whole = point < 0 ? shortest : shortest.left(point);
    QString fraction = point < 0 ? QString() : shortest.mid(point + 1);
    bool carry = false;
    if (fraction.size() > decimals) {
        carry = rounding == Rounding::Nearest && fraction.at(decimals) >= u'5';
        fraction.truncate(decimals);
    }
    // Short fractions are padded with zeros: 5 at 2 decimals becomes "5.00".
    fraction = fraction.leftJustified(decimals, u'0');
    QString digits = whole + fraction;
    for (qsizetype k = digits.size() - 1; carry && k >= 0; --k) {
        if (digits[k] == u'9') {
            digits[k] = u'0';
        } else {
            digits[k] = QChar(digits[k].unicode() + 1);
            carry = false;
        }
    }
    if (carry)
        digits.prepend(u'1');
    whole = digits.left(digits.size() - decimals);
    fraction = digits.right(decimals);
    QString result = decimals > 0 ? whole + u'.' + fraction : whole;
    // A negative amount that rounds or cuts to all zeros loses its sign: -0.004 gives "0.00", not
    // "-0.00".
    const bool zero = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == u'0'; });
    if (negative && !zero)
        result.prepend(u'-');
    return result;
}

QString yuanText(double amount) {
    return fixed(amount, 2, Rounding::Nearest) + QStringLiteral("元");
}

} // namespace money
