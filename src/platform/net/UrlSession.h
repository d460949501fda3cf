// Tessaly worker client — one-off upload tasks, each on a connection of its own.
#pragma once

#include "platform/net/NetError.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <functional>
#include <optional>

namespace plat {

// A request with its method and body, as a request builder hands it over.
struct UrlRequest {
    QNetworkRequest request;
    QByteArray method = "GET";
    QByteArray body;
    int timeoutMs = 60000;                   // over the whole request, answer included
    qint64 maxAnswerBytes = 8 * 1024 * 1024; // the answer's size cap (<= 0: none)
};

namespace UrlSession {

// What an upload task ends with: the bytes that arrived (possibly empty), the HTTP status (0 when no
// answer arrived) and an error for a transport failure (refused, dropped, timed out, broken off after the
// headers) and for an answer past its size cap; with an error the data is empty. An HTTP error status is
// not a task error: its body arrives as data.
using UploadCompletion =
    std::function<void(const QByteArray& data, int status, const std::optional<NetError>& error)>;

// Sends `request` with its body, starts at once and calls `completion` later on the main thread (never
// inside this call). The request reaches the server at most once, on a connection of its own (see
// sendAtMostOnce()): a connection that closes before an answer fails it. Every upload goes through one
// network manager that the application object owns and that ends when the application quits (an upload
// still open then never calls back).
void upload(const UrlRequest& request, UploadCompletion completion);

} // namespace UrlSession
} // namespace plat
