// Tessaly worker client — sandbox operations of the home page and the order hall ("home/...").
#include "Routes.h"
#include "Server.h"
#include "Store.h"

#include <algorithm>

namespace sandbox {
namespace {

// Open orders a worker may see in the hall: state 6, still running, in the worker's service city when the
// worker is known; newest first.
QList<QJsonObject> openOrders(Store& store, const QString& workerId) {
    // One instant is read before the loop, so every order is judged against the same time: an
    // order whose Store::secondsLeft is zero or less has run out and leaves the hall.
    const QDateTime now = QDateTime::currentDateTime();
    const QJsonObject* worker = store.workerById(workerId);
    // An unknown worker, or one with no CITY_ID, leaves cityName empty, which turns the city test
    // off and shows open orders of every city. Orders are matched by city name, not id, because
    // they carry only "CITY_NAME".
    const QString cityId = worker ? worker->value("CITY_ID").toString() : QString();
    const QString cityName = cityId.isEmpty() ? QString() : store.placeName(store.cities, cityId);
    QList<QJsonObject> rows;
    for (const QJsonObject& o : store.orders) {
        if (o.value("STATE").toInt() != 6 || Store::secondsLeft(o, now) <= 0)
            continue;
        if (!cityName.isEmpty() && o.value("CITY_NAME").toString() != cityName)
            continue;
        rows.append(o);
    }
    // Newest first by comparing the "CREATE_TIME" texts, which orders them by time only while
    // every text has the same fixed-width form. The stable sort keeps store order among equal
    // times.
    std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("CREATE_TIME").toString() > b.value("CREATE_TIME").toString();
    });
    return rows;
}

// Skill "2" takes order types 0, 1 and 2; any other skill must be the decimal text of the type, so
// "1" fits only type 1.
bool skillFits(const QString& skill, int orderType) {
    if (skill == "2")
        return orderType == 0 || orderType == 1 || orderType == 2;
    return skill == QString::number(orderType);
}

} // namespace

QJsonObject homeIndex(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QString workerId = param(params, "workerId");
    // "ORDER_CNT" counts the whole hall the worker sees, not only the orders that fit the skill.
    const QList<QJsonObject> open = openOrders(store, workerId);
    QJsonObject answer;
    answer.insert("ORDER_CNT", QString::number(open.size()));
    double wages = 0;
    for (const QJsonObject& o : store.orders)
        if (o.value("WORKER_ID").toString() == workerId && !workerId.isEmpty()) {
            const int state = o.value("STATE").toInt();
            if (state == 2 || state == 3 || state == 4)
                wages += o.value("WAGES").toString().toDouble();
        }
    answer.insert("WAGES_SUM", QString::number(wages, 'f', 2));
    QJsonArray ticker, carousel;
    for (const QJsonObject& n : store.notices) {
        QJsonObject item{
            {"ID", n.value("ID")}, {"TITLE", n.value("TITLE")}, {"CREATE_TIME", n.value("CREATE_TIME")}};
        // The ticker takes the first five notices in store order; the carousel takes every notice
        // with a picture. The item is appended to the ticker before "CAROUSEL" is added, so ticker
        // items lack it.
        if (ticker.size() < 5)
            ticker.append(item);
        const QString picture = n.value("CAROUSEL").toString();
        if (!picture.isEmpty()) {
            item.insert("CAROUSEL", store.publicUrl(picture));
            carousel.append(item);
        }
    }
    answer.insert("MESSAGE_LIST", ticker);
    answer.insert("CAROUSEL_LIST", carousel);
    // The one order offered to this worker: the newest open one that matches the worker's skill.
    if (const QJsonObject* worker = store.workerById(workerId)) {
        const QString skill = worker->value("SKILL").toString();
        for (const QJsonObject& o : open)
            if (skillFits(skill, o.value("ORDER_TYPE").toInt())) {
                answer.insert("ORDER", store.publicOrder(o));
                break;
            }
    }
    return ok(answer);
}

QJsonObject homeToOrders(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QList<QJsonObject> rows;
    // Each filter applies only when its parameter is present. Every hall order is in state 6, so a
    // "state" of any other value leaves the list empty.
    for (const QJsonObject& o : openOrders(store, param(params, "workerId"))) {
        if (params.contains("orderType") &&
            o.value("ORDER_TYPE").toInt() != param(params, "orderType").toInt())
            continue;
        if (params.contains("getCountyId") && o.value("COUNTY_ID").toString() != param(params, "getCountyId"))
            continue;
        if (params.contains("state") && o.value("STATE").toInt() != param(params, "state").toInt())
            continue;
        rows.append(store.publicOrder(o));
    }
    return ok({{"RESULT", 0}, {"ORDER_LIST", page(rows, params)}});
}

// Skill matching for code outside this file, with the same rules as skillFits.
bool skillAllowsOrder(const QString& skill, int orderType) {
    return skillFits(skill, orderType);
}

namespace {

const Registration routes([] {
    Server::json("home/index", [](const Request& r) { return homeIndex(r.params); });
    Server::json("home/toOrders", [](const Request& r) { return homeToOrders(r.params); });
});

} // namespace
} // namespace sandbox
