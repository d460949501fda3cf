// Tessaly tests — calls to the sandbox as the client makes them: signed API requests, admin views.
#pragma once

#include "core/net/QXNetAPIClient.h"
#include "core/net/ThreeDES.h"
#include "support/SandboxProcess.h"
#include "support/Wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace sandboxcalls {

// A signed GET through the client's own service client; the answer object (empty on failure).
inline QJsonObject call(const QString& path, const QVariantMap& params = {}) {
    QJsonValue answer;
    bool done = false;
    QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(path, params, QXNetAPIClient::Get,
                                                               [&](const QJsonValue& a, const auto&) {
                                                                   answer = a;
                                                                   done = true;
                                                               });
    EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, testsupport::machineTime(10000)))
        << qPrintable(path);
    return answer.toObject();
}

inline int result(const QJsonObject& answer) {
    return answer.value("RESULT").toInt(-1);
}

// "login/index" with the password as the client ciphers it; its "RESULT".
inline int logIn(const QString& account, const QString& password) {
    return result(call("login/index", {{"name", account}, {"passwd", ThreeDES::encrypt3DES(password)}}));
}

// An admin view of the sandbox, read as JSON.
inline QJsonObject admin(const testsupport::SandboxProcess& sandbox, const QString& what) {
    QByteArray body;
    EXPECT_EQ(sandbox.admin("GET", what, &body), 200) << qPrintable(what);
    return QJsonDocument::fromJson(body).object();
}

} // namespace sandboxcalls
