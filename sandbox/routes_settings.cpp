// Tessaly worker client — sandbox pages of the "我的" tab's corner: the about page, the finance platform's
// page where withdrawals are made (the client's "提现" opens it when no finance app is installed), the
// store's version lookup, and the stored feedback and login states for tests and scripts.
#include "Routes.h"
#include "Server.h"
#include "Store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace sandbox {
namespace {

QByteArray simplePage(const QString& title, const QString& heading, const QString& body) {
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                          "content=\"width=device-width\"><title>%1</title></head><body "
                          "style=\"font-family:sans-serif;padding:12px\"><h3>%2</h3><p>%3</p></body></html>")
        .arg(title.toHtmlEscaped(), heading.toHtmlEscaped(), body.toHtmlEscaped())
        .toUtf8();
}

const Registration routes([] {
    Server::page("common/getAbout", [](const Request&) {
        return RawResponse{200,
                           simplePage(QStringLiteral("Tessaly"), QStringLiteral("关于 Tessaly"),
                                      QStringLiteral("Tessaly 为家具配送安装师傅提供接单、提货与完工服务。")),
                           "text/html; charset=utf-8"};
    });
    Server::page("finance", [](const Request&) {
        return RawResponse{200,
                           simplePage(QStringLiteral("提现"), QStringLiteral("财务平台"),
                                      QStringLiteral("在这里申请提现。")),
                           "text/html; charset=utf-8"};
    });
    // The store's lookup of the client (the settings screen's version check).
    Server::page("store/lookup", [](const Request&) {
        const QJsonObject app{{"version", QStringLiteral("1.0")},
                              {"trackName", QStringLiteral("Tessaly师傅")},
                              {"trackViewUrl", QStringLiteral("https://store.tessaly.example/app/tessaly")}};
        return RawResponse{200,
                           QJsonDocument(QJsonObject{{"resultCount", 1}, {"results", QJsonArray{app}}})
                               .toJson(QJsonDocument::Compact),
                           "application/json"};
    });
    // "/__admin/login-state?workerId=N": the "state" the worker's client last reported (absent: none yet)
    // and the device bound to the worker for pushes.
    Server::admin("login-state", [](const Request& r) {
        Store& store = Store::instance();
        Store::Lock lock(store);
        const QString id = r.params.value("workerId").toString();
        QJsonObject out{{"workerId", id}};
        if (store.loginStates.contains(id))
            out.insert("state", store.loginStates.value(id));
        // The device whose pushes reach this worker (absent once the worker logged out).
        if (store.loginDevices.contains(id))
            out.insert("device", store.loginDevices.value(id));
        return RawResponse{200, QJsonDocument(out).toJson(QJsonDocument::Compact), "application/json"};
    });
    // "/__admin/feedback": every suggestion sent, oldest first.
    Server::admin("feedback", [](const Request&) {
        Store& store = Store::instance();
        Store::Lock lock(store);
        QJsonArray list;
        for (const QJsonObject& f : store.feedback)
            list.append(f);
        return RawResponse{200, QJsonDocument(QJsonObject{{"feedback", list}}).toJson(QJsonDocument::Compact),
                           "application/json"};
    });
});

} // namespace
} // namespace sandbox
