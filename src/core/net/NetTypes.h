// Tessaly worker client — the completion shape shared by the service client and the API manager.
#pragma once

#include "platform/net/NetError.h"

#include <QJsonValue>
#include <functional>
#include <optional>

using NetError = plat::NetError;

// Completion of a JSON request or an upload, always called later on the main thread.
// Exactly one of the two is set: `answer` (a JSON object) or `error`. An answer that is empty, not a JSON
// object, cut short, too large or late is an error, never an empty success; callers that test the answer
// for undefined see it undefined then.
using QXNetCompletion = std::function<void(const QJsonValue& answer, const std::optional<NetError>& error)>;
