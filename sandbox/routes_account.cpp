// Tessaly worker client — sandbox operations of the worker's account: real-name submission, profile and
// avatar, driving licence, vehicles and their photos, the approval of a submitted real-name, and the
// uploaded pictures served back.
#include "Passwords.h"
#include "Routes.h"
#include "Server.h"
#include "Store.h"

#include <QHash>
#include <QJsonDocument>
#include <cstdio>

namespace sandbox {
namespace {

// Uploaded pictures by name ("u100123.jpg"), served at "uploads?name=<name>". Touched only inside
// handlers, which the server runs one at a time.
QHash<QString, Store::Upload>& uploads() {
    return Store::instance().uploads;
}

// Keeps an uploaded picture and gives the relative address it is served at.
QString keepUpload(Store& store, const Request::File& file) {
    const bool png = file.bytes.startsWith("\x89PNG");
    // Never the name of a picture already kept: it would replace another worker's.
    QString name;
    do
        name = QStringLiteral("u%1.%2").arg(store.nextId("upload"), png ? "png" : "jpg");
    while (uploads().contains(name));
    uploads().insert(name, {file.bytes, png ? "image/png" : "image/jpeg"});
    return QStringLiteral("uploads?name=") + name;
}

// The first non-empty file part called `name`, or nullptr.
const Request::File* fileNamed(const Request& r, const QString& name) {
    for (const Request::File& f : r.files)
        if (f.name == name && !f.bytes.isEmpty())
            return &f;
    return nullptr;
}

QJsonObject outcome(int value) {
    // The profile, licence and vehicle operations are read by "RESULT" on some screens and "CODE" on
    // others: both carry the same outcome.
    return ok({{"RESULT", value}, {"CODE", value}});
}

double amount(const QJsonValue& v) {
    return v.isDouble() ? v.toDouble() : v.toString().toDouble();
}

// "center/authentication": legal name, card number and the photo holding the card ("cardIdUrl"). The
// worker then waits for review (IS_APPROVE 0); a worker the service asks a deposit of ("DEPOSIT_MONEY")
// who has none yet is told to pay it.
QJsonObject centerAuthentication(const Request& r) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QJsonObject* worker = store.workerById(r.param("workerId"));
    const Request::File* photo = fileNamed(r, "cardIdUrl");
    if (!worker || !photo || r.param("autonym").isEmpty() || r.param("cardId").isEmpty())
        return ok({{"RESULT", 1}});
    worker->insert("AUTONYM", r.param("autonym"));
    worker->insert("CARD_ID", r.param("cardId"));
    worker->insert("CRAD_ID_URL", keepUpload(store, *photo));
    worker->insert("IS_APPROVE", 0);
    const double due = amount(worker->value("DEPOSIT_MONEY"));
    const bool needDeposit = due > 0 && amount(worker->value("MARGIN")) <= 0;
    worker->insert("NEED_DEPOSIT", needDeposit ? "Y" : "N");
    std::fprintf(
        stderr,
        "[review] worker %s sent its real name for review: POST /__admin/approve?workerId=%s&state=1 "
        "(or phone=...) with the header %s\n",
        qPrintable(worker->value("ID").toString()), qPrintable(worker->value("ID").toString()), kAdminHeader);
    return ok({{"RESULT", 0}, {"NEED_DEPOSIT", needDeposit ? "Y" : "N"}, {"DEPOSIT_MONEY", due}});
}

// "login/modifyWorker": the avatar ("headImgUrl"), the driving licence ("drivingLicenceUrl"), the
// nickname and the service area, whichever the request carries. The default team changes nothing (1).
QJsonObject loginModifyWorker(const Request& r) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QJsonObject* worker = store.workerById(r.param("workerId"));
    if (!worker)
        return outcome(2);
    if (worker->value("SKILL").toString() == "5")
        return outcome(1);
    if (const Request::File* head = fileNamed(r, "headImgUrl"))
        worker->insert("HEADIMGURL", keepUpload(store, *head));
    if (const Request::File* licence = fileNamed(r, "drivingLicenceUrl"))
        worker->insert("DRIVING_LICENCE_URL", keepUpload(store, *licence));
    if (!r.param("nickname").isEmpty())
        worker->insert("NICKNAME", r.param("nickname"));
    if (r.has("provinceId") && r.has("cityId") && r.has("countyId")) {
        const QString province = r.param("provinceId"), city = r.param("cityId"),
                      county = r.param("countyId");
        if (store.placeName(store.counties, county).isEmpty())
            return outcome(2);
        worker->insert("PROVINCE_ID", province);
        worker->insert("CITY_ID", city);
        worker->insert("COUNTY_ID", county);
        worker->insert("PROVINCE", store.placeName(store.provinces, province));
        worker->insert("CITY", store.placeName(store.cities, city));
        worker->insert("COUNTY", store.placeName(store.counties, county));
    }
    return outcome(0);
}

// "center/carInfo": with "workerId" a new vehicle (its photos may come along); with "id" an update of
// that vehicle by whatever fields and photos the request carries (the photo page sends only photos).
QJsonObject centerCarInfo(const Request& r) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QJsonObject* car = nullptr;
    QJsonObject added;
    if (r.has("id")) {
        for (QJsonObject& c : store.cars)
            if (c.value("ID").toString() == r.param("id"))
                car = &c;
        if (!car)
            return outcome(1);
    } else {
        if (!store.workerById(r.param("workerId")) || r.param("licencePlate").trimmed().isEmpty())
            return outcome(1);
        added = {{"ID", store.nextId("car")},     {"WORKER_ID", r.param("workerId")},
                 {"CREATETIME", store.nowText()}, {"AUDITTIME", ""},
                 {"CAR_LICENCE_URL", ""},         {"CAR_IMG_URL", ""}};
        car = &added;
    }
    const QList<QPair<const char*, const char*>> texts = {{"licencePlate", "LICENCE_PLATE"},
                                                          {"length", "LENGTH"},
                                                          {"width", "WIDTH"},
                                                          {"height", "HEIGHT"},
                                                          {"load", "LOAD"}};
    for (const auto& [param, key] : texts)
        if (r.has(param))
            car->insert(key, r.param(param));
    const QList<QPair<const char*, const char*>> numbers = {
        {"type", "TYPE"}, {"nsurance", "NSURANCE"}, {"carCompartment", "CAR_COMPARTMENT"}};
    for (const auto& [param, key] : numbers)
        if (r.has(param))
            car->insert(key, r.param(param).toInt());
    if (const Request::File* licence = fileNamed(r, "carLicenceUrl"))
        car->insert("CAR_LICENCE_URL", keepUpload(store, *licence));
    if (const Request::File* photo = fileNamed(r, "carImgUrl"))
        car->insert("CAR_IMG_URL", keepUpload(store, *photo));
    const QString id = car->value("ID").toString();
    if (!added.isEmpty())
        store.cars.append(added);
    QJsonObject answer = outcome(0);
    answer.insert("ID", id);
    return answer;
}

RawResponse jsonResponse(const QJsonObject& object, int status = 200) {
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json"};
}

const Registration routes([] {
    Server::multipart("center/authentication", centerAuthentication);
    Server::multipart("login/modifyWorker", loginModifyWorker);
    Server::multipart("center/carInfo", centerCarInfo);
    // Pictures workers uploaded, at the addresses the operations answer.
    Server::page("uploads", [](const Request& r) {
        const auto it = uploads().constFind(r.param("name"));
        if (it == uploads().constEnd())
            return RawResponse{404, "not found", "text/plain"};
        return RawResponse{200, it->bytes, it->contentType};
    });
    // "/__admin/approve?workerId=N&state=1" (or "phone=P" for the worker of that phone number): the review
    // of a submitted real-name (1 verified, 2 refused).
    Server::admin("approve", [](const Request& r) {
        Store& store = Store::instance();
        Store::Lock lock(store);
        QJsonObject* worker = r.has("workerId") ? store.workerById(r.param("workerId")) : nullptr;
        if (!r.has("workerId") && !r.param("phone").isEmpty())
            for (QJsonObject& w : store.workers)
                if (w.value("PHONE").toString() == r.param("phone"))
                    worker = &w;
        if (!worker)
            return jsonResponse({{"error", "no such worker"}}, 404);
        const int state = r.has("state") ? r.param("state").toInt() : 1;
        if (state != 1 && state != 2)
            return jsonResponse({{"error", "state is 1 (verified) or 2 (refused)"}}, 400);
        worker->insert("IS_APPROVE", state);
        return jsonResponse({{"workerId", worker->value("ID")}, {"IS_APPROVE", state}});
    });
    // "/__admin/worker?workerId=N": the stored worker, internal keys included (not its password).
    Server::admin("worker", [](const Request& r) {
        Store& store = Store::instance();
        Store::Lock lock(store);
        const QJsonObject* worker = store.workerById(r.param("workerId"));
        if (!worker)
            return jsonResponse({{"error", "no such worker"}}, 404);
        return jsonResponse(passwords::withoutPassword(*worker));
    });
});

} // namespace
} // namespace sandbox
