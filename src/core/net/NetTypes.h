// Tessaly worker client — the completion shape shared by the service client and the API manager.
#pragma once

#include "platform/net/NetError.h"

#include <QJsonValue>
#include <functional>
#include <optional>

using NetError = plat::NetError;

// Completion of a JSON request or an upload, always called later on the main thread.
// Exactly one of the two is set: `answer` (a defined QJsonValue, normally an object) or `error`.
// The one exception is "nil, nil": answer.isUndefined() and no error, for an empty 2xx body of a JSON
// request or an upload answer that is not JSON; callers treat it as a failure.
using QXNetCompletion = std::function<void(const QJsonValue& answer, const std::optional<NetError>& error)>;
