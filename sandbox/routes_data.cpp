// Tessaly worker client — sandbox pictures and the loopback admin views of the demo state.
#include "Routes.h"
#include "Server.h"
#include "Store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#ifndef TESSALY_SANDBOX_DATA
#define TESSALY_SANDBOX_DATA "sandbox/data"
#endif

namespace sandbox {
namespace {

RawResponse jsonResponse(const QJsonObject& object, int status = 200) {
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json"};
}

const Registration routes([] {
    // Order, banner and profile pictures: "images/<file>" under the API prefix.
    const QDir images(QStringLiteral(TESSALY_SANDBOX_DATA "/images"));
    for (const QString& name : images.entryList({"*.jpg", "*.png"}, QDir::Files)) {
        const QString path = images.filePath(name);
        Server::page("images/" + name, [path](const Request&) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return RawResponse{404, "not found", "text/plain"};
            return RawResponse{200, file.readAll(), path.endsWith(".png") ? "image/png" : "image/jpeg"};
        });
    }
    // "/__admin/customer-code?orderId=N": the code the customer of order N received for its completion.
    Server::admin("customer-code", [](const Request& r) {
        const QString orderId = r.param("orderId");
        Store& store = Store::instance();
        Store::Lock lock(store);
        if (!store.orderById(orderId))
            return jsonResponse({{"error", "no such order"}}, 404);
        return jsonResponse({{"orderId", orderId}, {"code", Store::customerCode(orderId)}});
    });
    // "/__admin/order?orderId=N": the stored order, internal keys included ("STATE", "WORKER_ID"...).
    Server::admin("order", [](const Request& r) {
        Store& store = Store::instance();
        Store::Lock lock(store);
        const QJsonObject* order = store.orderById(r.param("orderId"));
        if (!order)
            return jsonResponse({{"error", "no such order"}}, 404);
        QJsonObject answer = *order;
        answer.insert("FINISH_PHOTOS", store.finishPhotos.value(r.param("orderId")).size());
        return jsonResponse(answer);
    });
    // "/__admin/qr?orderId=N": the text of the order's pick-up QR code, as the warehouse prints it.
    Server::admin("qr", [](const Request& r) {
        const QJsonObject payload{{"flag", 0},
                                  {"message", ""},
                                  {"object", QJsonObject{{"orderId", r.param("orderId").toLongLong()}}}};
        return jsonResponse(payload);
    });
    // "POST /__admin/rival?orderId=N[&workerId=M]": another worker (M, default 1006) gets open order N a
    // moment before the next worker's grab of it arrives, which is then answered 1. GET tells the order's
    // rival ("" when none).
    Server::admin("rival", [](const Request& r) {
        Store& store = Store::instance();
        Store::Lock lock(store);
        QJsonObject* order = store.orderById(r.param("orderId"));
        if (!order)
            return jsonResponse({{"error", "no such order"}}, 404);
        if (r.method == "POST") {
            const QString rival = r.has("workerId") ? r.param("workerId") : QStringLiteral("1006");
            if (!store.workerById(rival))
                return jsonResponse({{"error", "no such worker"}}, 404);
            if (order->value("STATE").toInt() != 6 || !order->value("WORKER_ID").toString().isEmpty())
                return jsonResponse({{"error", "the order is not open"}}, 409);
            order->insert("RIVAL_ID", rival);
        }
        return jsonResponse(
            {{"orderId", r.param("orderId")}, {"rival", order->value("RIVAL_ID").toString()}});
    });
    // "/__admin/reset": back to the seed, times counted from now.
    Server::admin("reset", [](const Request&) {
        QString error;
        if (!Store::instance().load(Store::defaultSeedPath(), QDateTime::currentDateTime(), &error))
            return jsonResponse({{"error", error}}, 500);
        return jsonResponse({{"reset", true}});
    });
});

} // namespace
} // namespace sandbox
