// Tessaly worker client — the conversions of the record mapper.
#include "core/model/RecordMapper.h"

#include <QLocale>
#include <QVariant>
#include <charconv>
#include <cmath>
#include <limits>

namespace model {

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

std::optional<qint64> truncated(double d) {
    if (!std::isfinite(d) || d < -kTwoTo63 || d >= kTwoTo63)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(d));
}

} // namespace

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

std::optional<double> parseNumber(QStringView text) {
    text = text.trimmed();
    if (!text.isEmpty() && text.front() == u'+')
        text = text.mid(1);
    // Only what a plain decimal number is written with (no "inf", "nan", hex), copied for from_chars.
    char buffer[64];
    if (text.isEmpty() || text.size() >= qsizetype(sizeof buffer))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
        buffer[i] = char(c);
    }
    double d = 0;
    const char* end = buffer + text.size();
    const auto [stop, error] = std::from_chars(buffer, end, d);
    if (error != std::errc() || stop != end || !std::isfinite(d))
        return std::nullopt;
    return d;
}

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

KeyIndex makeKeyIndex(std::span<const QLatin1StringView> keys) {
    KeyIndex index;
    for (int field = 0; field < int(keys.size()); ++field)
        index.insert(QString(keys[field]), field); // a key read by two fields: the last one wins
    return index;
}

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

std::optional<double> numericValue(const QCborValue& value) {
    switch (value.type()) {
    case QCborValue::Integer:
        return double(value.toInteger());
    case QCborValue::Double:
        return value.toDouble();
    case QCborValue::String:
        return parseNumber(value.toString());
    case QCborValue::True:
        return 1.0;
    case QCborValue::False:
        return 0.0;
    default:
        return std::nullopt;
    }
}

std::optional<qint64> integerValue(const QCborValue& value) {
    switch (value.type()) {
    case QCborValue::Integer:
        return value.toInteger();
    case QCborValue::Double:
        return truncated(value.toDouble());
    case QCborValue::String: {
        const QString text = value.toString();
        bool ok = false;
        const qint64 exact = QStringView(text).trimmed().toLongLong(&ok);
        if (ok)
            return exact;
        if (const auto d = parseNumber(text))
            return truncated(*d);
        return std::nullopt;
    }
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
    if (const auto v = integerValue(value)) {
        out = *v;
        return true;
    }
    return isBlankText(value);
}

bool readInto(const QCborValue& value, quint64& out) {
    if (const auto v = integerValue(value)) {
        out = static_cast<quint64>(*v); // -1 becomes the largest value, as the state filters expect
        return true;
    }
    // Beyond the signed range: only non-negative values that still fit.
    if (value.isString()) {
        bool ok = false;
        const quint64 exact = QStringView(value.toString()).trimmed().toULongLong(&ok);
        if (ok) {
            out = exact;
            return true;
        }
    }
    if (const auto d = numericValue(value); d && *d >= kTwoTo63 && *d < kTwoTo64) {
        out = static_cast<quint64>(*d);
        return true;
    }
    return isBlankText(value);
}

bool readInto(const QCborValue& value, double& out) {
    if (const auto v = numericValue(value)) {
        out = *v;
        return true;
    }
    return isBlankText(value);
}

bool readInto(const QCborValue& value, bool& out) {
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
    return isBlankText(value);
}

bool readInto(const QCborValue& value, Number& out) {
    if (const auto v = numericValue(value)) {
        out = *v;
        return true;
    }
    return isBlankText(value);
}

} // namespace detail

} // namespace model
