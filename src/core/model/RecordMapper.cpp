// Tessaly worker client — the conversions of the record mapper.
#include "core/model/RecordMapper.h"

#include <QLocale>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace model {

namespace {

// This constant is 2^63, and the next line is 2^64; both are exact powers of two as doubles. Tests
// such as d < kTwoTo63 therefore decide precisely whether a truncated double fits qint64 or
// quint64.
constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

// Only these six ASCII characters are skipped. A non-breaking or ideographic space stops the scan,
// so such a text reads as no number.
bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Truncates toward zero, so 3.9 gives 3 and -3.9 gives -3. NaN, the infinities and values outside
// [-2^63, 2^63) give nullopt.
std::optional<qint64> truncated(double d) {
    if (!std::isfinite(d) || d < -kTwoTo63 || d >= kTwoTo63)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(d));
}

} // namespace

// A non-finite value gives a null text, and zero (including -0.0) gives "0". Any other value gives
// the shortest fixed-notation digits that read back to the same double: 0.1 gives "0.1", 3.0 gives
// "3", and 1e20 gives "100000000000000000000".
QString decimalText(double number) {
    if (!std::isfinite(number))
        return QString();
    if (number == 0)
        return QStringLiteral("0");
    return QString::number(number, 'f', QLocale::FloatingPointShortest);
}

QString numberText(const Number& number) {
    return number ? decimalText(*number) : QString();
}

namespace {

// What a text begins with, as strtod sees it.
struct Leading {
    // None means no digits were found, and a lone sign or point counts as none. Infinity and
    // NotANumber mean the text starts with "inf" or "nan" in any case; only those three letters
    // are checked, so "Infinity" also reads as infinite.
    enum Kind { None, Decimal, Infinity, NotANumber } kind = None;
    bool negative = false;
    bool integral = true; // no fraction digits and no exponent: the digits are the whole number
    std::string digits;   // the decimal number without its sign ("12.5", "1e3", "007")
    // For example, "12.5" gives 1, "0.003" gives -3 and "1e3" gives 3. valueOf uses only its sign,
    // to choose infinity or 0 when the digits overflow a double.
    int magnitude = 0;    // about the power of ten of its first non-zero digit (only after an overflow)
};

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Whether `text` has `word` (lower-case ASCII) at `at`, in any case.
bool wordAt(QStringView text, qsizetype at, std::string_view word) {
    // With too few characters left there is no match. Each ASCII character is lower-cased by
    // setting bit 0x20, and any non-ASCII character becomes 0, which no word letter equals.
    if (text.size() - at < qsizetype(word.size()))
        return false;
    for (size_t k = 0; k < word.size(); ++k) {
        const char16_t c = text[at + qsizetype(k)].unicode();
        if ((c < 128 ? char(c | 0x20) : 0) != word[k])
            return false;
    }
    return true;
}

// Reads white space, a sign, then "inf"/"nan" or decimal digits with an optional point, fraction
// and exponent, stopping at the first character that does not fit. For example, " -12.5kg" gives
// negative, digits "12.5", integral false and magnitude 1.
Leading scanLeading(QStringView text) {
    Leading lead;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isSpace(text[i]))
        ++i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        lead.negative = text[i++] == u'-';
    if (wordAt(text, i, "inf")) {
        lead.kind = Leading::Infinity;
        return lead;
    }
    if (wordAt(text, i, "nan")) {
        lead.kind = Leading::NotANumber;
        return lead;
    }
    bool any = false;
    int wholeDigits = 0;  // integer digits after the leading zeros
    int leadingZeros = 0; // zeros after the point before the first non-zero digit, while there is none
    for (; i < n && isAsciiDigit(text[i]); ++i) {
        any = true;
        if (wholeDigits > 0 || text[i] != u'0')
            ++wholeDigits;
        lead.digits.push_back(char(text[i].unicode()));
    }
    // A point is taken only when a digit follows it or digits came before it. So "5." keeps
    // integral true and reads 5, ".5" reads 0.5, and a lone "." reads as no number.
    if (i < n && text[i] == u'.' && ((i + 1 < n && isAsciiDigit(text[i + 1])) || any)) {
        ++i;
        bool nonZero = wholeDigits > 0;
        std::string fraction;
        for (; i < n && isAsciiDigit(text[i]); ++i) {
            any = true;
            if (!nonZero && text[i] == u'0')
                ++leadingZeros;
            else
                nonZero = true;
            fraction.push_back(char(text[i].unicode()));
        }
        if (!fraction.empty()) {
            lead.digits += '.' + fraction;
            lead.integral = false;
        }
    }
    if (!any)
        return lead;
    lead.kind = Leading::Decimal;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < n && (text[j] == u'-' || text[j] == u'+'))
            negativeExponent = text[j++] == u'-';
        // The exponent is taken only when a digit follows "e" and its sign. "3e" and "3e+" stop
        // before the "e", read 3 and stay integral.
        if (j < n && isAsciiDigit(text[j])) {
            lead.integral = false;
            lead.digits += negativeExponent ? "e-" : "e";
            long long exponent = 0;
            for (; j < n && isAsciiDigit(text[j]); ++j) {
                lead.digits.push_back(char(text[j].unicode()));
                // Clamping at 1e9 keeps the counter from overflowing on a long run of digits. The
                // digit string still keeps every digit, and 1e9 is far past a double's range
                // either way.
                exponent = std::min<long long>(exponent * 10 + (text[j].unicode() - u'0'), 1'000'000'000);
            }
            lead.magnitude = int(negativeExponent ? -exponent : exponent);
        }
    }
    // Adds the power of ten of the first non-zero digit. For "0.05e4" the exponent is 4 with one
    // leading zero, giving 4 - 2 = 2, since 500 is 5e2.
    lead.magnitude += wholeDigits > 0 ? wholeDigits - 1 : -(leadingZeros + 1);
    return lead;
}

// No number gives 0, "nan" gives a quiet NaN with its sign dropped, and "inf" gives infinity with
// its sign.
double valueOf(const Leading& lead) {
    double d = 0;
    switch (lead.kind) {
    case Leading::None:
        return 0;
    case Leading::Infinity:
        d = std::numeric_limits<double>::infinity();
        break;
    case Leading::NotANumber:
        return std::numeric_limits<double>::quiet_NaN();
    case Leading::Decimal: {
        const char* first = lead.digits.data();
        const char* last = first + lead.digits.size();
        // The digit string carries no sign. For example, "1e400" reports out of range with
        // magnitude 400 and becomes infinity, while "1e-400" becomes 0.
        const auto [stop, error] = std::from_chars(first, last, d);
        (void)stop;
        // Beyond what a double holds: infinite when the number is large, 0 when it is tiny (as strtod).
        if (error == std::errc::result_out_of_range)
            d = lead.magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        else if (error != std::errc())
            d = 0;
        break;
    }
    }
    return lead.negative ? -d : d;
}

// The number a text begins with for a number field: not finite reads 0.
double finiteLeading(QStringView text) {
    const double d = leadingNumber(text);
    return std::isfinite(d) ? d : 0.0;
}

// An integer field's reading of a text: the digits exactly when they are the whole number, else the
// number truncated toward zero; saturating either way.
qint64 textInteger(QStringView text) {
    // No digits, "inf" and "nan" all read 0. A plain integer text is re-read by leadingInteger so
    // it stays exact beyond 2^53. Other texts go through a double: "12.9" gives 12, "-1e3" gives
    // -1000, and "1e30" gives the qint64 maximum.
    const Leading lead = scanLeading(text);
    if (lead.kind != Leading::Decimal)
        return 0;
    if (lead.integral)
        return leadingInteger(text);
    const double d = std::trunc(valueOf(lead));
    if (d >= kTwoTo63)
        return std::numeric_limits<qint64>::max();
    if (d < -kTwoTo63)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

// The same for unsigned fields, which also hold the values from 2^63 up; a negative number wraps as the
// state filters expect (-1 is the largest value).
quint64 textUnsigned(QStringView text) {
    // Plain non-negative digits accumulate straight into quint64 and saturate at its maximum, so
    // "18446744073709551615" reads exactly.
    const Leading lead = scanLeading(text);
    if (lead.kind != Leading::Decimal)
        return 0;
    if (lead.integral && !lead.negative) {
        quint64 magnitude = 0;
        for (const char c : lead.digits) {
            const unsigned digit = unsigned(c - '0');
            if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10)
                return std::numeric_limits<quint64>::max();
            magnitude = magnitude * 10 + digit;
        }
        return magnitude;
    }
    // Only fractions and exponents from 2^63 up, such as "1e19", are converted here. Everything
    // else, negative integer texts included, casts textInteger's signed value, so "-1" wraps to
    // Order::kStateAll and "-2" to Order::kStateProvisional.
    if (!lead.integral) {
        const double d = std::trunc(valueOf(lead));
        if (d >= kTwoTo64)
            return std::numeric_limits<quint64>::max();
        if (d >= kTwoTo63)
            return static_cast<quint64>(d);
    }
    return static_cast<quint64>(textInteger(text));
}

} // namespace

double leadingNumber(QStringView text) {
    return valueOf(scanLeading(text));
}

// Reads only a sign and decimal digits, so "1e3" gives 1, "12.9" gives 12, and no digits gives 0.
// Values out of range saturate: "-9223372036854775808" gives the minimum exactly, and
// "99999999999999999999" gives the maximum.
qint64 leadingInteger(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    quint64 magnitude = 0;
    bool saturated = false;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const unsigned digit = text[i].unicode() - u'0';
        if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10) {
            saturated = true;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    if (negative)
        return (saturated || magnitude > maxPositive) ? std::numeric_limits<qint64>::min()
                                                      : -static_cast<qint64>(magnitude);
    return (saturated || magnitude > maxPositive) ? std::numeric_limits<qint64>::max()
                                                  : static_cast<qint64>(magnitude);
}

// Unlike leadingInteger, this never saturates. An out-of-range, fractional or non-finite number, a
// text without digits, and any value that is neither a number nor a string all give nullopt. A
// string reads the integer it begins with, so " 12px" gives 12.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (value.isDouble()) {
        // An integer the parser kept as one is exact.
        const QVariant exact = value.toVariant();
        if (exact.typeId() == QMetaType::LongLong)
            return exact.toLongLong();
        // Otherwise a double: whole, and strictly inside the range (a number written beyond it may have
        // rounded onto -2^63).
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::trunc(d) != d || d <= -kTwoTo63 || d >= kTwoTo63)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    const qsizetype firstDigit = i;
    quint64 magnitude = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const unsigned digit = text[i].unicode() - u'0';
        if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (i == firstDigit)
        return std::nullopt;
    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    if (negative) {
        // The negative side holds one more value: "-9223372036854775808" gives the minimum, and
        // one past it gives nullopt.
        if (magnitude > maxPositive + 1)
            return std::nullopt;
        return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min()
                                            : -static_cast<qint64>(magnitude);
    }
    if (magnitude > maxPositive)
        return std::nullopt;
    return static_cast<qint64>(magnitude);
}

namespace detail {

// A field's number is the position of its key in `keys`.
KeyIndex makeKeyIndex(std::span<const QLatin1StringView> keys) {
    KeyIndex index;
    for (int field = 0; field < int(keys.size()); ++field)
        index.insert(QString(keys[field]), field); // a key read by two fields: the last one wins
    return index;
}

// Returns the field number for the key at `position` of an object, or -1 for an unknown key. It
// also stores the key with that number, unknown keys included, growing the entries to reach
// `position`. Only positions 0 to 255 are stored.
int fieldAt(const KeyIndex& index, KeyLayout& layout, qsizetype position, const QCborValue& key) {
    const QString text = key.toString();
    const int field = index.value(text, -1);
    constexpr qsizetype kRemembered = 256; // an answer with thousands of keys is not worth keeping
    if (position >= kRemembered)
        return field;
    if (layout.entries.size() <= position)
        layout.entries.resize(position + 1);
    layout.entries[position] = {QCborValue(text), field};
    return field;
}

// Integers are converted and may round beyond 2^53, and doubles pass as they are. Any text reads
// its leading number with non-finite results as 0, so "abc" gives 0. Booleans give 1 and 0, and
// null, undefined, arrays and maps give nullopt.
std::optional<double> numericValue(const QCborValue& value) {
    switch (value.type()) {
    case QCborValue::Integer:
        return double(value.toInteger());
    case QCborValue::Double:
        return value.toDouble();
    case QCborValue::String:
        return finiteLeading(value.toString());
    case QCborValue::True:
        return 1.0;
    case QCborValue::False:
        return 0.0;
    default:
        return std::nullopt;
    }
}

// A double is truncated, or gives nullopt when non-finite or out of range. A text instead
// saturates, so "1e30" gives the qint64 maximum.
std::optional<qint64> integerValue(const QCborValue& value) {
    switch (value.type()) {
    case QCborValue::Integer:
        return value.toInteger();
    case QCborValue::Double:
        return truncated(value.toDouble());
    case QCborValue::String:
        return textInteger(value.toString());
    case QCborValue::True:
        return 1;
    case QCborValue::False:
        return 0;
    default:
        return std::nullopt;
    }
}

namespace {

// A text that stands for no value at all: number fields read it as absent.
bool isBlankText(const QCborValue& value) {
    return value.isString() && value.toString().trimmed().isEmpty();
}

} // namespace

// Scalars become text: 3.0 gives "3", a NaN gives a null text, and true gives "1". Null,
// undefined, arrays and maps return false and leave `out` unchanged.
bool readInto(const QCborValue& value, QString& out) {
    switch (value.type()) {
    case QCborValue::String:
        out = value.toString();
        return true;
    case QCborValue::Integer:
        out = QString::number(value.toInteger());
        return true;
    case QCborValue::Double:
        out = decimalText(value.toDouble());
        return true;
    case QCborValue::True:
        out = QStringLiteral("1");
        return true;
    case QCborValue::False:
        out = QStringLiteral("0");
        return true;
    default:
        return false;
    }
}

bool readInto(const QCborValue& value, qint64& out) {
    // A blank text such as "" or "  " reports success but leaves `out` as it was, so the member
    // keeps its earlier or initial value.
    if (isBlankText(value))
        return true;
    if (const auto v = integerValue(value)) {
        out = *v;
        return true;
    }
    return false;
}

bool readInto(const QCborValue& value, quint64& out) {
    if (isBlankText(value))
        return true;
    // Texts take the unsigned reading, so "-1" gives Order::kStateAll, "-2" gives
    // Order::kStateProvisional, and "18446744073709551615" stays exact.
    if (value.isString()) {
        out = textUnsigned(value.toString());
        return true;
    }
    if (const auto v = integerValue(value)) {
        out = static_cast<quint64>(*v); // -1 becomes the largest value, as the state filters expect
        return true;
    }
    // Beyond the signed range: only non-negative values that still fit.
    if (value.isDouble()) {
        // integerValue gives nullopt for doubles at or above 2^63, so those are taken here: 1.5e19
        // gives 15000000000000000000. Values of 2^64 and up, values below -2^63 and non-finite
        // values return false.
        const double d = std::trunc(value.toDouble());
        if (d >= kTwoTo63 && d < kTwoTo64) {
            out = static_cast<quint64>(d);
            return true;
        }
    }
    return false;
}

bool readInto(const QCborValue& value, double& out) {
    // Every non-blank text is accepted, so "abc" sets 0 and returns true.
    if (isBlankText(value))
        return true;
    if (const auto v = numericValue(value)) {
        out = *v;
        return true;
    }
    return false;
}

bool readInto(const QCborValue& value, bool& out) {
    if (isBlankText(value))
        return true;
    // Words are matched after trimming and lower-casing, so " Y " is true and "No" is false. Other
    // texts fall through to numericValue, so "2" is true and "abc" is false.
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        if (text == u"true" || text == u"yes" || text == u"y") {
            out = true;
            return true;
        }
        if (text == u"false" || text == u"no" || text == u"n") {
            out = false;
            return true;
        }
    }
    if (const auto v = numericValue(value)) {
        out = *v != 0;
        return true;
    }
    return false;
}

bool readInto(const QCborValue& value, Number& out) {
    // A blank text leaves an absent Number absent instead of setting 0. "12.5" sets 12.5.
    if (isBlankText(value))
        return true;
    if (const auto v = numericValue(value)) {
        out = *v;
        return true;
    }
    return false;
}

} // namespace detail

} // namespace model
