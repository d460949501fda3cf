// Tessaly worker client — the request signature ("reqEncStr" over all parameters and "reqTime").
#include "core/net/Sha1Sign.h"

#include "core/config/Config.h"
#include "core/net/Hashes.h"
#include "platform/net/HttpSessionManager.h"

#include <QDateTime>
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
    QVariantMap working;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        working.insert(it.key(), plat::parameterText(it.value()));
    working.insert("unique", signingSettings().unique);
    working.insert("reqTime", reqTime);
    return creatSign(sortDictionaryByKeyAscend(working));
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
    return Hashes::sha1(constant + text + constant).toUpper();
}

} // namespace Sha1Sign
