// Tessaly worker client — the request signature ("reqEncStr" over all parameters and "reqTime").
#include "core/net/Sha1Sign.h"

#include "platform/foundation/Config.h"
#include "platform/net/HttpSessionManager.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QVarLengthArray>
#include <algorithm>

namespace Sha1Sign {
namespace {

// The two signing settings, held in memory: every request signs, and a settings look-up reads the
// environment and checks the config file. Read again only after a setting changed.
struct SigningSettings {
    QString constant;
    QString unique;
};

const SigningSettings& signingSettings() {
    // One copy per thread: the sandbox signs from several server threads at once.
    thread_local SigningSettings settings;
    thread_local quint64 readAt = 0;
    const quint64 now = config::generation();
    if (now != readAt) {
        settings = {config::value("sign/constant"), config::value("sign/unique")};
        readAt = now;
    }
    return settings;
}

} // namespace

QVariantMap sha1SignParams(const QVariantMap& params) {
    const QString time = currentTimeStamp();
    return {{"reqEncStr", signatureAt(params, time)}, {"reqTime", time}};
}

QString signatureAt(const QVariantMap& params, const QString& reqTime) {
    // The text sortDictionaryByKeyAscend() makes of the parameters with the signer's own "unique" and
    // "reqTime", built in one pass: every request signs.
    static const QString unique = QStringLiteral("unique");
    static const QString time = QStringLiteral("reqTime");
    struct Field {
        QStringView key;
        QString text;
    };
    QVarLengthArray<Field, 16> fields;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        if (it.key() != unique && it.key() != time)
            fields.append({it.key(), plat::parameterText(it.value())});
    fields.append({unique, signingSettings().unique});
    fields.append({time, reqTime});
    // Keys are distinct, so ordering by the folded key and then by the exact one is the stable sort of the
    // exactly ordered keys.
    std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) {
        const int folded = a.key.compare(b.key, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.key.compare(b.key) < 0;
    });
    qsizetype size = 0;
    for (const Field& field : fields)
        size += field.key.size() + field.text.size();
    QString text;
    text.reserve(size);
    for (const Field& field : fields)
        text.append(field.key).append(field.text);
    return creatSign(text);
}

QVariantMap defaultParams() {
    return {{"unique", signingSettings().unique}, {"reqTime", currentTimeStamp()}};
}

QString currentTimeStamp() {
    // Created once and reused, like the date formatter it stands for. The text changes once a second,
    // so it is formatted once a second: every request signs, and local-time conversion is not cheap.
    static const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    static qint64 formattedSecond = -1;
    static QString formatted;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = now >= 0 ? now / 1000 : (now - 999) / 1000;
    if (second != formattedSecond) {
        formatted = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(format);
        formattedSecond = second;
    }
    return formatted;
}

QString sortDictionaryByKeyAscend(const QVariantMap& params) {
    QStringList keys = params.keys(); // already in exact order, which settles ties below
    std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    QString out;
    for (const QString& key : keys)
        out += key + plat::parameterText(params.value(key));
    return out;
}

QString creatSign(const QString& text) {
    const QString& constant = signingSettings().constant;
    QString whole;
    whole.reserve(text.size() + 2 * constant.size());
    whole.append(constant).append(text).append(constant);
    // Hexadecimal digits are ASCII: upper-cased as bytes, without Unicode case mapping.
    return QString::fromLatin1(
        QCryptographicHash::hash(whole.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

} // namespace Sha1Sign
