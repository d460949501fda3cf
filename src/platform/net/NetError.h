// Tessaly worker client — the error value that every network operation reports.
#pragma once

#include <QJsonObject>
#include <QString>

namespace plat {

// What went wrong with a request. `domain` and `code` identify it the way the callers expect:
//  - Transport/Timeout: domain "plat.net", code the QNetworkReply::NetworkError value;
//  - Status: domain "plat.net.status", code the HTTP status;
//  - ContentType / Json: domain "plat.net.response", code 0 (Json also for an empty answer and for one
//    that is not a JSON object);
//  - TooLarge: domain "plat.net", code QNetworkReply::OperationCanceledError: the answer passed its size
//    cap and the request was ended;
//  - Server (the answer's own non-zero "code"): domain the base address, code that value, userInfo the
//  answer.
struct NetError {
    enum class Kind { Transport, Timeout, Status, ContentType, Json, Server, TooLarge };
    Kind kind = Kind::Transport;
    QString domain;
    int code = 0;
    QString message;      // a developer-facing description; never shown as is, never holds parameters
    int httpStatus = 0;   // the HTTP status when an answer arrived, else 0
    QJsonObject userInfo; // the whole answer for Kind::Server
};

} // namespace plat
