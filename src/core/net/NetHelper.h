// Tessaly worker client — the API base address and the answer envelope check.
#pragma once

#include "core/net/NetTypes.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>

class NetHelper {
public:
    // The API base address (setting "api/base_url"), always ending with "/".
    static QString baseURLStr();

    // Bounds of every request, from the settings (a value that is not a positive number gives the default):
    // the time-out over the whole JSON request ("net/timeout_ms") and upload ("net/upload_timeout_ms"),
    // the size cap of a JSON answer ("net/json_max_bytes"), and the time-out and size cap of a picture
    // download ("net/image_timeout_ms", "net/image_max_bytes").
    static int requestTimeoutMs();
    static int uploadTimeoutMs();
    static qint64 maxJsonAnswerBytes();
    static int imageTimeoutMs();
    static qint64 maxImageBytes();

    // The answer of an upload or a form post: the JSON object `data` holds, else undefined (empty, not
    // JSON, or JSON that is not an object).
    static QJsonValue objectAnswer(const QByteArray& data);
    // The error for such an unreadable answer (kind Json, domain "plat.net.response").
    static NetError unreadableAnswerError(const QByteArray& data);

    // The transport verdict of an answer: its "code" (a number, or text read as its leading integer;
    // absent counts as 0). Non-zero gives a Server error (domain baseURLStr(), code that value, userInfo
    // the answer); 0 gives nothing. A "code" that is neither number, text, bool nor null is malformed and
    // gives an error with code -1. `autoShowError` is not read.
    static std::optional<NetError> handleResponse(const QJsonValue& answer, bool autoShowError);
    static std::optional<NetError> handleResponse(const QJsonValue& answer) {
        return handleResponse(answer, false);
    }
};
