// Tessaly worker client — the API base address and the answer envelope check.
#pragma once

#include "core/net/NetTypes.h"

#include <QJsonValue>
#include <QString>
#include <optional>

class NetHelper {
public:
    // The API base address (setting "api/base_url"), always ending with "/".
    static QString baseURLStr();

    // The transport verdict of an answer: its "code" (a number, or text read as its leading integer;
    // absent counts as 0). Non-zero gives a Server error (domain baseURLStr(), code that value, userInfo
    // the answer); 0 gives nothing. A "code" that is neither number, text, bool nor null is malformed and
    // gives an error with code -1. `autoShowError` is not read.
    static std::optional<NetError> handleResponse(const QJsonValue& answer, bool autoShowError);
    static std::optional<NetError> handleResponse(const QJsonValue& answer) {
        return handleResponse(answer, false);
    }
};
