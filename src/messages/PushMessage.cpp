// Tessaly worker client — a push payload as a record.
#include "messages/PushMessage.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>

namespace {

// The payload's kind: nullopt when "flag" is neither absent nor a whole number (or a text of one).
std::optional<qint64> flagOf(const QJsonObject& object) {
    if (!object.contains("flag"))
        return 0;
    const QJsonValue flag = object.value("flag");
    if (flag.isDouble()) {
        const double v = flag.toDouble();
        if (std::floor(v) != v || std::abs(v) > 1e15)
            return std::nullopt;
        return qint64(v);
    }
    if (flag.isString()) {
        bool ok = false;
        const qint64 v = flag.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    return std::nullopt;
}

// "id" as text: a text as it is, a number as its decimal text; nullopt for null and every other kind.
std::optional<QString> idOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double v = value.toDouble();
        if (std::floor(v) == v && std::abs(v) < 9007199254740992.0)
            return QString::number(qint64(v));
        return QString::number(v, 'g', 17);
    }
    return std::nullopt;
}

// "title" and "content" are never shown: a text as it is, a number as its text, anything else empty.
QString textOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return QString("");
}

} // namespace

PushMessage::PushMessage(const QJsonObject& userInfo) {
    QJsonObject object;
    for (auto it = userInfo.begin(); it != userInfo.end(); ++it)
        object.insert(it.key().trimmed().toLower(), it.value());
    const std::optional<qint64> flag = flagOf(object);
    if (!flag || (*flag != qint64(kOrder) && *flag != qint64(kMessage))) {
        // Read as the unsigned kind it stands for; it is never routed.
        type = flag ? quint64(*flag) : quint64(2);
        return;
    }
    type = quint64(*flag);
    if (!object.contains("id") || !object.contains("title") || !object.contains("content"))
        return;
    const std::optional<QString> id = idOf(object.value("id"));
    title = textOf(object.value("title"));
    content = textOf(object.value("content"));
    if (!id || id->trimmed().isEmpty())
        return;
    idStr = *id;
    dataValid = true;
}

std::optional<QJsonObject> PushMessage::payloadObject(const QByteArray& bytes, bool quoted) {
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError && quoted) {
        QByteArray replaced = bytes;
        replaced.replace('\'', '"');
        doc = QJsonDocument::fromJson(replaced, &error);
    }
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

bool PushMessage::equalToOtherPushMessage(const PushMessage& other) const {
    if (type != other.type || dataValid != other.dataValid || isNeedHandle != other.isNeedHandle)
        return false;
    if (type > kMessage)
        return true;
    return idStr == other.idStr && content == other.content && title == other.title;
}
