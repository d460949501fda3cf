// Tessaly worker client — sandbox operations of login, registration and passwords ("login/...").
#include "Passwords.h"
#include "Routes.h"
#include "Server.h"
#include "Store.h"

#include "core/net/ThreeDES.h"

#include <cstdio>

namespace sandbox {
namespace {

QJsonObject result(int value) {
    return ok({{"RESULT", value}});
}

// The deposit the service asks of a newly registered worker once the real name is submitted.
const char* const kNewWorkerDeposit = "300.00";

// The first worker whose `key` holds `value`, or nullptr.
QJsonObject* workerWith(Store& store, const char* key, const QString& value) {
    for (QJsonObject& w : store.workers)
        if (w.value(key).toString() == value)
            return &w;
    return nullptr;
}

// "RESULT" 1 when some worker's `key` already holds the parameter of the same role, 0 when it is free.
QJsonObject takenResult(const QVariantMap& params, const char* paramName, const char* key) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    return result(workerWith(store, key, param(params, paramName)) ? 1 : 0);
}

// Passwords travel as their Triple-DES text; the store keeps a salted hash of the password it hides.
bool passwordMatches(const QJsonObject& worker, const QString& cipherText) {
    return !cipherText.isEmpty() && passwords::matches(worker, ThreeDES::decrypt3DES(cipherText));
}

// Stores the password of a cipher text: "RESULT" 0, or 1 when the text does not decrypt.
QJsonObject setPassword(QJsonObject& worker, const QString& cipherText) {
    const QString plain = ThreeDES::decrypt3DES(cipherText);
    if (plain.isEmpty())
        return result(1);
    passwords::set(worker, plain);
    return result(0);
}

void setPlace(Store& store, QJsonObject& worker, const QVariantMap& params) {
    const QString provinceId = param(params, "provinceId"), cityId = param(params, "cityId"),
                  countyId = param(params, "countyId");
    worker.insert("PROVINCE_ID", provinceId);
    worker.insert("CITY_ID", cityId);
    worker.insert("COUNTY_ID", countyId);
    worker.insert("PROVINCE", store.placeName(store.provinces, provinceId));
    worker.insert("CITY", store.placeName(store.cities, cityId));
    worker.insert("COUNTY", store.placeName(store.counties, countyId));
}

} // namespace

// 0 logged in ("USER_MSG"), 1 unknown account or wrong password, 2 account closed.
QJsonObject loginIndex(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QJsonObject* worker = store.workerByAccount(param(params, "name"));
    if (!worker || !passwordMatches(*worker, param(params, "passwd")))
        return ok({{"RESULT", 1}, {"RES_ENC_STR", "用户名或密码错误"}});
    if (worker->value("ACCOUNT_STATE").toInt() == 0)
        return ok({{"RESULT", 2}, {"RES_ENC_STR", "账号已停用"}});
    return ok({{"RESULT", 0}, {"RES_ENC_STR", ""}, {"USER_MSG", store.publicWorker(*worker)}});
}

QJsonObject loginLogState(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QString workerId = param(params, "workerId");
    if (!store.workerById(workerId))
        return result(1);
    const QString device = param(params, "device");
    store.loginStates.insert(workerId, param(params, "state").toInt());
    if (param(params, "state") == "0") {
        // Logged out: the device no longer belongs to this worker, so its pushes stop reaching it.
        store.loginDevices.remove(workerId);
        if (store.lastLoginWorker == workerId)
            store.lastLoginWorker.clear();
        return result(0);
    }
    // A device serves one worker at a time: whoever logs in on it takes it from the one before.
    if (!device.isEmpty())
        for (auto it = store.loginDevices.begin(); it != store.loginDevices.end();)
            it =
                (it.value() == device && it.key() != workerId) ? store.loginDevices.erase(it) : std::next(it);
    store.loginDevices.insert(workerId, device);
    if (param(params, "state") == "1")
        store.lastLoginWorker = workerId;
    return result(0);
}

// 1 the number is registered, 0 it is free.
QJsonObject loginValidatePhone(const QVariantMap& params) {
    return takenResult(params, "phone", "PHONE");
}

// 1 the name is taken, 0 it is free.
QJsonObject loginValidateUser(const QVariantMap& params) {
    return takenResult(params, "name", "NAME");
}

// 0 reset, 1 wrong SMS code (or none sent to the number, or unknown number).
QJsonObject loginResetPwd(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QString phone = param(params, "phone");
    QJsonObject* worker = workerWith(store, "PHONE", phone);
    const QString sent = store.smsCodes.value(phone);
    if (!worker || sent.isEmpty() || param(params, "noteMsg") != sent)
        return result(1);
    return setPassword(*worker, param(params, "newPwd"));
}

// 0 changed, 2 the old password is wrong, 1 failed.
QJsonObject loginModifyPwd(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QJsonObject* worker = store.workerById(param(params, "workerId"));
    if (!worker)
        return result(1);
    if (!passwordMatches(*worker, param(params, "oldPwd")))
        return result(2);
    return setPassword(*worker, param(params, "newPwd"));
}

// 0 registered with "WORKER_ID"; 1 the phone or name is taken, a field is missing, or the phone's SMS
// code was never checked.
QJsonObject loginRegisterWorker(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QString phone = param(params, "phone"), name = param(params, "name");
    const QString plain = ThreeDES::decrypt3DES(param(params, "passwd"));
    if (phone.isEmpty() || plain.isEmpty() || !store.smsVerified.value(phone))
        return result(1);
    for (const QJsonObject& w : store.workers)
        if (w.value("PHONE").toString() == phone || (!name.isEmpty() && w.value("NAME").toString() == name))
            return result(1);
    QJsonObject worker{{"ID", store.nextId("workers")},
                       {"NAME", name.isEmpty() ? phone : name},
                       {"PHONE", phone},
                       {passwords::kHashKey, passwords::hash(plain)},
                       {"NICKNAME", param(params, "nickname")},
                       {"HEADIMGURL", ""},
                       {"REWARD", "0.00"},
                       {"MARGIN", "0.00"},
                       {"IS_APPROVE", 3},
                       {"SKILL", param(params, "skill").isEmpty() ? "-1" : param(params, "skill")},
                       {"LEVEL", "1"},
                       {"EVALUATE_COUNT", "0"},
                       {"TOTAL_INCOME", "0.00"},
                       {"AUTONYM", ""},
                       {"CARD_ID", ""},
                       {"CRAD_ID_URL", ""},
                       {"DRIVING_LICENCE_URL", ""},
                       {"ACCOUNT_STATE", 1},
                       {"DEPOSIT_MONEY", kNewWorkerDeposit},
                       {"NEED_DEPOSIT", "Y"}};
    setPlace(store, worker, params);
    store.workers.append(worker);
    // The id the approval of its real name asks for (the phone's tail stays out: it is the SMS code).
    std::fprintf(stderr, "[register] new worker %s (user name %s, phone %s********)\n",
                 qPrintable(worker.value("ID").toString()), qPrintable(worker.value("NAME").toString()),
                 qPrintable(phone.left(3)));
    return ok({{"RESULT", 0}, {"WORKER_ID", worker.value("ID")}});
}

QJsonObject loginCompleteWorker(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QJsonObject* worker = store.workerById(param(params, "workerId"));
    if (!worker || param(params, "skill").isEmpty())
        return result(1);
    worker->insert("SKILL", param(params, "skill"));
    setPlace(store, *worker, params);
    return result(0);
}

QJsonObject loginGetWorkerAuth(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QJsonObject* worker = store.workerById(param(params, "workerId"));
    if (!worker)
        return ok({{"CODE", 1}});
    return ok({{"CODE", 0},
               {"AUTOYM", worker->value("AUTONYM")},
               {"CARD_ID", worker->value("CARD_ID")},
               {"CRAD_ID_URL", store.publicUrl(worker->value("CRAD_ID_URL").toString())}});
}

QJsonObject loginGetWorkerAppove(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QJsonObject* worker = store.workerById(param(params, "workerId"));
    if (!worker)
        return ok({{"CODE", 1}});
    return ok({{"CODE", 0},
               {"APPROVE_STATE", worker->value("IS_APPROVE").toInt()},
               {"NEED_DEPOSIT", worker->value("NEED_DEPOSIT").toString()}});
}

namespace {

const Registration routes([] {
    Server::json("login/index", [](const Request& r) { return loginIndex(r.params); });
    Server::json("login/logState", [](const Request& r) { return loginLogState(r.params); });
    Server::json("login/validatePhone", [](const Request& r) { return loginValidatePhone(r.params); });
    Server::json("login/validateUser", [](const Request& r) { return loginValidateUser(r.params); });
    Server::json("login/resetPwd", [](const Request& r) { return loginResetPwd(r.params); });
    Server::json("login/modifyPwd", [](const Request& r) { return loginModifyPwd(r.params); });
    Server::json("login/registerWorker", [](const Request& r) { return loginRegisterWorker(r.params); });
    Server::json("login/completeWorker", [](const Request& r) { return loginCompleteWorker(r.params); });
    Server::json("login/getWorkerAuth", [](const Request& r) { return loginGetWorkerAuth(r.params); });
    Server::json("login/getWorkerAppove", [](const Request& r) { return loginGetWorkerAppove(r.params); });
});

} // namespace
} // namespace sandbox
