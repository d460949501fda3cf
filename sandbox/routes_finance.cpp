// Tessaly worker client — sandbox stand-in of the finance platform's web page, where withdrawals are made
// (the client's "提现" opens it when no finance app is installed).
#include "Routes.h"
#include "Server.h"

namespace sandbox {
namespace {

const Registration routes([] {
    Server::page("finance", [](const Request&) {
        return RawResponse{
            200,
            QStringLiteral(
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                "content=\"width=device-width\"><title>提现</title></head><body "
                "style=\"font-family:sans-serif;padding:12px\"><h3>财务平台</h3><p>在这里申请提现。"
                "</p></body></html>")
                .toUtf8(),
            "text/html; charset=utf-8"};
    });
});

} // namespace
} // namespace sandbox
