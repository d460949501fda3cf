// Tessaly worker client — the API base address and the answer envelope check.
#include "core/net/NetHelper.h"

#include "platform/foundation/Config.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <limits>

namespace {

// The leading integer of a text, as a number text reads when it is asked for its integer value:
// leading blanks, an optional sign, digits; anything else ends it; no digits gives 0.
int leadingInteger(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > std::numeric_limits<int>::max()) {
            value = qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
            break;
        }
    }
    return int(negative ? -value : value);
}

qint64 readPositiveSetting(const char* key) {
    bool ok = false;
    const qint64 value = config::value(QLatin1String(key)).trimmed().toLongLong(&ok);
    if (ok && value > 0)
        return value;
    return config::defaultValue(QLatin1String(key)).toLongLong();
}

// Asked for by every request; reading one looks at the environment and checks the config file. Held per
// thread (the sandbox's server threads ask too) and read again only after a setting changed.
qint64 positiveSetting(const char* key) {
    struct Held {
        quint64 readAt = 0;
        qint64 value = 0;
    };
    thread_local QHash<const void*, Held> held; // by the key literal's address
    Held& h = held[key];
    const quint64 now = config::generation();
    if (h.readAt != now) {
        h.value = readPositiveSetting(key);
        h.readAt = now;
    }
    return h.value;
}

int positiveMs(const char* key) {
    return int(std::min<qint64>(positiveSetting(key), std::numeric_limits<int>::max()));
}

} // namespace

int NetHelper::requestTimeoutMs() {
    return positiveMs("net/timeout_ms");
}

int NetHelper::uploadTimeoutMs() {
    return positiveMs("net/upload_timeout_ms");
}

qint64 NetHelper::maxJsonAnswerBytes() {
    return positiveSetting("net/json_max_bytes");
}

int NetHelper::imageTimeoutMs() {
    return positiveMs("net/image_timeout_ms");
}

qint64 NetHelper::maxImageBytes() {
    return positiveSetting("net/image_max_bytes");
}

QJsonValue NetHelper::objectAnswer(const QByteArray& data) {
    const QJsonDocument document = QJsonDocument::fromJson(data);
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(QJsonValue::Undefined);
}

NetError NetHelper::unreadableAnswerError(const QByteArray& data) {
    NetError error;
    error.kind = NetError::Kind::Json;
    error.domain = "plat.net.response";
    error.message =
        data.isEmpty() ? QStringLiteral("empty answer") : QStringLiteral("answer is not a JSON object");
    return error;
}

QString NetHelper::baseURLStr() {
    QString base = config::value("api/base_url");
    if (!base.endsWith('/'))
        base += '/';
    return base;
}

std::optional<NetError> NetHelper::handleResponse(const QJsonValue& answer, bool autoShowError) {
    Q_UNUSED(autoShowError);
    if (!answer.isObject())
        return std::nullopt;
    const QJsonObject object = answer.toObject();
    const QJsonValue codeValue = object.value("code");
    int code = 0;
    switch (codeValue.type()) {
    case QJsonValue::Double:
        code = int(qBound(double(std::numeric_limits<int>::min()), codeValue.toDouble(),
                          double(std::numeric_limits<int>::max())));
        break;
    case QJsonValue::String:
        code = leadingInteger(codeValue.toString());
        break;
    case QJsonValue::Bool:
        code = codeValue.toBool() ? 1 : 0;
        break;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    case QJsonValue::Array:
    case QJsonValue::Object:
        // An envelope whose verdict cannot be read is not a success.
        code = -1;
        break;
    }
    if (code == 0)
        return std::nullopt;
    NetError error;
    error.kind = NetError::Kind::Server;
    error.domain = baseURLStr();
    error.code = code;
    error.message = QString("server answered code %1").arg(code);
    error.userInfo = object;
    return error;
}
