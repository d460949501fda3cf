// Tessaly worker client — a push payload as a record: what it names and whether it can be routed.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// A payload is a JSON object: "flag" (0 an order, 1 a personal message; absent counts as 0), "id", "title"
// and "content". Keys are matched after trimming white space and lower-casing.
class PushMessage {
public:
    static constexpr quint64 kOrder = 0;
    static constexpr quint64 kMessage = 1;

    PushMessage() = default;
    // Reads a parsed payload object. Valid (dataValid) when "flag" is absent, 0 or 1 (a number, or a text
    // holding one) and "id" is a non-empty text or a number (read as its decimal text), with "title" and
    // "content" present (a JSON null counts as present). Anything else in "flag" makes it invalid and
    // leaves the other keys unread.
    explicit PushMessage(const QJsonObject& userInfo);

    // The object of a payload's bytes, or nullopt when they hold no JSON object. `quoted` (a system
    // notification's body): when the bytes as they are hold none, single quotes are read as double
    // quotes, so {'flag':'1',...} still reads while an apostrophe in a well-formed body stays one.
    static std::optional<QJsonObject> payloadObject(const QByteArray& bytes, bool quoted);

    quint64 type = kOrder;
    QString idStr;
    QString title;
    QString content;
    bool dataValid = false;
    bool isNeedHandle = true; // until it has been routed once

    // Same kind, validity, handling state and (for a kind that is known) the same id, title and content.
    bool equalToOtherPushMessage(const PushMessage& other) const;
};
