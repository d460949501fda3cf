// Tessaly worker client — money texts and the text helpers of the money screens.
#include "core/util/AmountProcessing.h"

#include <QRegularExpression>

#include "core/util/Money.h"
#include "core/util/QXHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"

namespace {
// The amount a value holds: numbers as they are, texts by their leading number; nothing reads 0.
double amountOf(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::QString:
        return money::readAmount(value.toString());
    case QMetaType::QByteArray:
        return money::readAmount(QString::fromUtf8(value.toByteArray()));
    default: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? d : 0;
    }
    }
}

// Groups the integer digits of a plain decimal text ("-1234567.89" -> "-1,234,567.89").
QString group(const QString& plain) {
    int start = plain.startsWith('-') || plain.startsWith('+') ? 1 : 0;
    int dot = plain.indexOf('.');
    if (dot < 0)
        dot = int(plain.size());
    QString out = plain.left(start);
    const QString digits = plain.mid(start, dot - start);
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out + plain.mid(dot);
}
} // namespace

QString AmountProcessing::aDecimalPartInterception(const QVariant& value, bool grouped) {
    // Cut first, then group, with a fixed convention, so the locale can neither move the decimal
    // point nor round the cents.
    const QString cut = money::fixed(amountOf(value), 2, money::Rounding::TowardZero);
    return grouped ? group(cut) : cut;
}

QString AmountProcessing::convertToRmbMarkAndThounsandPoints(const QVariant& value) {
    return QStringLiteral("¥ ") + aDecimalPartInterception(value, true);
}

QString AmountProcessing::aConvertFormat(const QString& text) {
    static const QRegularExpression number("^[-+]?\\d+(\\.\\d*)?$");
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return text;
    // Written back as a decimal number formatter does: at most three decimals, no trailing zeros.
    QString plain = money::fixed(money::readAmount(t), 3, money::Rounding::Nearest);
    while (plain.endsWith(u'0'))
        plain.chop(1);
    if (plain.endsWith(u'.'))
        plain.chop(1);
    return group(plain);
}

QString AmountProcessing::aTimestampTransformedIntoTime(const QString& seconds, const QString& format) {
    bool ok = false;
    const double secs = seconds.trimmed().toDouble(&ok);
    if (!ok)
        return {};
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(qint64(secs * 1000.0), QTimeZone::utc());
    return plat::formatDate(moment, format, plat::shanghaiZone());
}

QString AmountProcessing::aAppendHtmlString(const QString& html) {
    static const QString marker = QStringLiteral("img src=\"");
    if (!html.contains(marker))
        return html;
    // Relative image paths live on the service's own host.
    const QString host = config::value("api/base_url");
    const QStringList parts = html.split(marker);
    QString out = parts.first();
    for (int i = 1; i < parts.size(); ++i)
        out += QStringLiteral("img style=\"width:100%\" src=\"") + host + parts[i];
    return out;
}

int AmountProcessing::aGetByteLength(const QString& text) {
    int length = 0;
    for (const QChar c : text) {
        // Surrogate halves count once per pair (4 UTF-8 bytes: not CJK).
        if (c.isLowSurrogate())
            continue;
        const char16_t u = c.unicode();
        length += (u >= 0x800 && !c.isHighSurrogate()) ? 2 : 1;
    }
    return length;
}

bool AmountProcessing::aValidateIdentityCard(const QString& text) {
    return QXHelper::validateIdentityCard(text);
}
