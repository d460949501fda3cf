// tessaly-sandbox — the bad-types fault's rewrite of an answer, also used by the tests' scripted server.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace sandbox {

// Every leaf of the answer in a wrong JSON type, to exercise the client's tolerance; "code" is left as
// it is so the answer still passes the envelope check and reaches the records.
inline QJsonValue wrongTypes(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Double:
        return QJsonObject{{"value", value}};
    case QJsonValue::String:
        return QJsonArray{value};
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array: {
        QJsonArray out;
        for (const QJsonValue& element : value.toArray())
            out.append(wrongTypes(element));
        return out;
    }
    case QJsonValue::Object: {
        QJsonObject out;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            out.insert(it.key(), it.key() == "code" ? it.value() : wrongTypes(it.value()));
        return out;
    }
    default:
        return value;
    }
}

} // namespace sandbox
