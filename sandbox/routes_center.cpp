// Tessaly worker client — sandbox operations of the worker's own area ("center/...").
#include "QrImages.h"
#include "Routes.h"
#include "Server.h"
#include "Store.h"

#include <QDateTime>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace sandbox {
namespace {

// The account counts as closed when ACCOUNT_STATE reads as 0, and a missing or non-numeric value
// also reads as 0, so a worker without that key is treated as closed by every order operation.
bool isClosed(const QJsonObject& worker) {
    return worker.value("ACCOUNT_STATE").toInt() == 0;
}

// An empty worker id never owns anything, so a request without "workerId" cannot match the orders
// that have no worker yet, whose WORKER_ID is empty as well.
bool ownedBy(const QJsonObject& order, const QString& workerId) {
    return !workerId.isEmpty() && order.value("WORKER_ID").toString() == workerId;
}

QJsonObject result(int value) {
    return ok({{"RESULT", value}});
}

// States 0 and 7 both await pick-up. The operations here move an order from 6 to 0 when it is
// grabbed, from 0 or 7 to 1 when it is picked up, from 1 to 2 when completion photos are uploaded,
// and from 0 or 7 to 5 when it is cancelled.
bool awaitsPickUp(const QJsonObject& order) {
    const int state = order.value("STATE").toInt();
    return state == 0 || state == 7;
}

// Moves an order to `state`, stamping `timeKey` with the current time.
void moveOrder(Store& store, QJsonObject& order, int state, const char* timeKey) {
    // STATE and the time key are written together, so the time always belongs to the latest move.
    // Each caller names its own key: GET_TIME for a pick-up, OPERATE_TIME for the other moves.
    order.insert("STATE", state);
    order.insert(timeKey, store.nowText());
}

// The outcome that refuses an order operation before it starts: 1 when the order or the worker is
// unknown, `closedOutcome` when the worker's account is closed; nullopt when the operation may go on.
std::optional<QJsonObject> refusal(const QJsonObject* order, const QJsonObject* worker, int closedOutcome) {
    // A missing order or worker is checked before the closed account, because isClosed needs a
    // worker to read. Callers pick the closed outcome themselves: 5 for a grab or a pick-up, 2 for
    // the completion upload.
    if (!order || !worker)
        return result(1);
    if (isClosed(*worker))
        return result(closedOutcome);
    return std::nullopt;
}

// `rows` is taken by value, so the caller's list keeps its order. The times are compared as text,
// so the result is newest first only as far as the time text sorts in time order. The sort is
// stable, so rows with equal times keep their store order.
QList<QJsonObject> newestFirst(QList<QJsonObject> rows, const char* timeKey) {
    std::stable_sort(rows.begin(), rows.end(), [timeKey](const QJsonObject& a, const QJsonObject& b) {
        return a.value(timeKey).toString() > b.value(timeKey).toString();
    });
    return rows;
}

} // namespace

// The dashboard of a worker: the public view of the worker, the count of ratings and the level,
// and the number of unread messages. CODE 1 means the worker is unknown.
QJsonObject centerIndex(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QJsonObject* worker = store.workerById(param(params, "workerId"));
    if (!worker)
        return ok({{"CODE", 1}});
    // A message with no READ value counts as unread, because toInt reads it as 0. Reading a
    // message through centerUserMsgDetail sets READ to 1, which lowers this count.
    int unread = 0;
    for (const QJsonObject& m : store.messages)
        if (m.value("WORKER_ID").toString() == worker->value("ID").toString() && m.value("READ").toInt() == 0)
            ++unread;
    return ok({{"CODE", 0},
               {"WORKER_INFO", store.publicWorker(*worker)},
               {"EVALUATE", QJsonObject{{"EVALUATE_COUNT", worker->value("EVALUATE_COUNT")},
                                        {"LEVEL", worker->value("LEVEL")}}},
               {"MSG_COUNT", QString::number(unread)}});
}

QJsonObject centerToOrders(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QString workerId = param(params, "workerId");
    QList<QJsonObject> rows;
    for (const QJsonObject& o : store.orders) {
        // Only the worker's own orders are listed, so a request with no worker id lists nothing.
        if (!ownedBy(o, workerId))
            continue;
        const int state = o.value("STATE").toInt();
        // Each filter applies only when its parameter is present. With state=0, an order in state
        // 7 is kept as well as one in state 0.
        if (params.contains("state")) {
            const int wanted = param(params, "state").toInt();
            // "待提货" covers both states that await pick-up.
            if (!(state == wanted || (wanted == 0 && state == 7)))
                continue;
        }
        if (params.contains("orderType") &&
            o.value("ORDER_TYPE").toInt() != param(params, "orderType").toInt())
            continue;
        // The title filter is a case-sensitive substring match, so an empty title keeps every
        // order.
        if (params.contains("title") && !o.value("TITLE").toString().contains(param(params, "title")))
            continue;
        // The volume filter keeps only orders strictly smaller than the given volume. For example,
        // volume=10 keeps an order of 9.5 and drops one of 10. Volumes are stored as text, and
        // text that is not a number reads as 0.
        if (params.contains("volume") &&
            o.value("VOLUME").toString().toDouble() >= param(params, "volume").toDouble())
            continue;
        // The wages filter keeps orders paying at least the given amount. For example, wages=200
        // keeps 200 and drops 199.
        if (params.contains("wages") &&
            o.value("WAGES").toString().toDouble() < param(params, "wages").toDouble())
            continue;
        if (params.contains("countyId") && o.value("COUNTY_ID").toString() != param(params, "countyId"))
            continue;
        rows.append(store.publicOrder(o));
    }
    // Orders are sorted by creation time before paging, so each page is a slice of the
    // newest-first list.
    rows = newestFirst(rows, "CREATE_TIME");
    return ok({{"RESULT", 0}, {"ORDER_LIST", page(rows, params)}});
}

QJsonObject centerOrderDetails(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    // Any known order is shown in its public form, whoever the caller is, and no worker is
    // checked.
    const QJsonObject* order = store.orderById(param(params, "orderId"));
    if (!order)
        return result(1);
    return ok({{"RESULT", 0}, {"ORDER", store.publicOrder(*order)}});
}

// Outcomes: 0 grabbed, 1 failed (unknown order or worker, or another worker's grab of the order came in
// first), 2 already grabbed, 3 not verified, 4 expired, 5 account closed, 6 skill does not match, 7 default
// team. An order with a "RIVAL_ID" (the demo's contested orders, "/__admin/rival") goes to that worker a
// moment before any other worker's grab arrives.
QJsonObject centerGrabOrder(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QJsonObject* order = store.orderById(param(params, "orderId"));
    const QJsonObject* worker = store.workerById(param(params, "workerId"));
    // The checks run in the order of the outcome list. A closed account (5) is reported before a
    // missing verification (3), and a default-team worker (7) before a taken order (2), so a
    // worker who fails several checks sees the first one.
    if (auto refused = refusal(order, worker, 5))
        return *refused;
    if (worker->value("IS_APPROVE").toInt() != 1)
        return result(3);
    const QString skill = worker->value("SKILL").toString();
    if (skill == "5")
        return result(7);
    // An order can be grabbed only while it is in state 6 with no worker. Once any grab succeeds,
    // including a rival's, a later grab answers 2.
    if (order->value("STATE").toInt() != 6 || !order->value("WORKER_ID").toString().isEmpty())
        return result(2);
    // Expiry is checked after the availability check, so an order that is both taken and expired
    // answers 2, not 4.
    if (Store::secondsLeft(*order, QDateTime::currentDateTime()) <= 0)
        return result(4);
    if (!skillAllowsOrder(skill, order->value("ORDER_TYPE").toInt()))
        return result(6);
    const QString rival = order->value("RIVAL_ID").toString();
    // RIVAL_ID is removed before it is used, so the contest happens at most once. For example, if
    // the order names rival "7" and worker "3" grabs it, the order goes to 7 and worker 3 gets 1.
    // A second grab by 3 then sees WORKER_ID set and gets 2.
    order->remove("RIVAL_ID");
    // When the rival is the grabbing worker, or names no stored worker, the grab goes ahead as a
    // normal one.
    if (!rival.isEmpty() && rival != worker->value("ID").toString() && store.workerById(rival)) {
        order->insert("WORKER_ID", rival);
        // The rival is given state 0 and an OPERATE_TIME, like a normal grab, but no pick-up photo
        // and no message.
        moveOrder(store, *order, 0, "OPERATE_TIME");
        std::fprintf(stderr, "[grab] order %s: worker %s grabbed it a moment before worker %s\n",
                     qPrintable(order->value("ID").toString()), qPrintable(rival),
                     qPrintable(worker->value("ID").toString()));
        return result(1);
    }
    order->insert("WORKER_ID", worker->value("ID").toString());
    moveOrder(store, *order, 0, "OPERATE_TIME");
    // The order id is passed as a number. An id that is not numeric text becomes 0 here.
    writePickupPhoto(order->value("ID").toString().toLongLong());
    // The customer learns the completion code of the order now.
    std::fprintf(stderr, "[sms] customer of order %s: completion code %s\n",
                 qPrintable(order->value("ID").toString()),
                 qPrintable(Store::customerCode(order->value("ID").toString())));
    // The success message is type 1, a plain message, so it shows under type=1 in centerUserMsgs
    // and adds to the unread count of centerIndex.
    store.addMessage(
        worker->value("ID").toString(), 1, "抢单成功",
        QString("订单%1已抢单成功，请及时到仓库提货。").arg(order->value("ORDER_NO").toString()));
    return result(0);
}

// Pick-up at the detail. 0 done, 1 refused (not this worker's order or not awaiting pick-up), 5 closed.
QJsonObject centerUpdateCargoTime(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QJsonObject* order = store.orderById(param(params, "orderId"));
    const QJsonObject* worker = store.workerById(param(params, "workerId"));
    if (auto refused = refusal(order, worker, 5))
        return *refused;
    // Ownership is checked against the stored worker's ID, not the request's text. An order
    // already picked up, or in any other state, gives 1.
    if (!ownedBy(*order, worker->value("ID").toString()) || !awaitsPickUp(*order))
        return result(1);
    moveOrder(store, *order, 1, "GET_TIME");
    return result(0);
}

// 0 cancelled, 1 refused, 2 the goods were already picked up.
QJsonObject centerCancelOrder(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QJsonObject* order = store.orderById(param(params, "orderId"));
    const QString workerId = param(params, "workerId");
    if (!order || !ownedBy(*order, workerId))
        return result(1);
    // State 1 is checked before awaitsPickUp, so goods already picked up answer 2, not the general
    // refusal 1. Orders in state 2 or later still answer 1.
    if (order->value("STATE").toInt() == 1)
        return result(2);
    if (!awaitsPickUp(*order))
        return result(1);
    moveOrder(store, *order, 5, "OPERATE_TIME");
    return result(0);
}

// The customer's code of an order: 0 right, 1 wrong.
QJsonObject centerCheckNoteMsg(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QJsonObject* order = store.orderById(param(params, "orderId"));
    if (!order)
        return result(1);
    // The code is computed from the order id alone, by the same function the grab prints, so it
    // matches only when noteMsg equals that text exactly.
    return result(param(params, "noteMsg") == Store::customerCode(order->value("ID").toString()) ? 0 : 1);
}

// Completion upload: 0 done (the order awaits review), 2 account closed, 1 anything else (wrong order or
// state, fewer than 2 or more than 9 photos).
QJsonObject centerFinishOrder(const QVariantMap& fields, const QList<UploadedFile>& files) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QJsonObject* order = store.orderById(fields.value("orderId").toString());
    const QJsonObject* worker = store.workerById(fields.value("workerId").toString());
    if (auto refused = refusal(order, worker, 2))
        return *refused;
    QList<QByteArray> photos;
    // Only non-empty parts named "finishImgUrls" count. Other parts are ignored rather than
    // refused.
    for (const UploadedFile& f : files)
        if (f.name == "finishImgUrls" && !f.bytes.isEmpty())
            photos.append(f.bytes);
    if (!ownedBy(*order, worker->value("ID").toString()) || order->value("STATE").toInt() != 1)
        return result(1);
    // Between 2 and 9 photos are accepted. For example, 1 or 10 photos answer 1 and leave the
    // order in state 1.
    if (photos.size() < 2 || photos.size() > 9)
        return result(1);
    // The photos are stored under the order id, and a second upload for the same order replaces
    // them. Since only state 1 is accepted and success moves the order to 2, a second upload
    // normally cannot succeed.
    store.finishPhotos.insert(order->value("ID").toString(), photos);
    moveOrder(store, *order, 2, "OPERATE_TIME");
    return result(0);
}

QJsonObject centerGetRaiseGoodsInfo(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QJsonObject* order = store.orderById(param(params, "orderId"));
    if (!order)
        return ok({{"flag", 1}, {"message", "订单不存在"}});
    // An order with no worker, or with an unknown one, still answers, with an empty phone and
    // name.
    const QJsonObject* worker = store.workerById(order->value("WORKER_ID").toString());
    // The address joins city, county and street with no separator. The volume and the order id are
    // turned into numbers, where other answers carry them as text.
    QJsonObject goods{{"title", order->value("TITLE")},
                      {"orderNo", order->value("ORDER_NO")},
                      {"address", order->value("SET_CITY").toString() +
                                      order->value("SET_COUNTY").toString() +
                                      order->value("SET_ADDRESS").toString()},
                      {"content", order->value("COTENT")},
                      {"orderImg", store.publicUrl(order->value("ORDER_IMG").toString())},
                      {"totalAmount", order->value("TOTAL_AMOUNT")},
                      {"volume", order->value("VOLUME").toString().toDouble()},
                      {"orderId", order->value("ID").toString().toLongLong()},
                      {"workUid", order->value("WORKER_ID")},
                      {"workUmobile", worker ? worker->value("PHONE").toString() : QString()},
                      {"workUrelname", worker ? worker->value("AUTONYM").toString() : QString()}};
    return ok({{"flag", 0}, {"message", ""}, {"object", goods}});
}

// The QR pick-up: "flag" 0 done, else refused with a "message".
QJsonObject centerRaiseGoodsDone(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QJsonObject* order = store.orderById(param(params, "orderId"));
    const QJsonObject* worker = store.workerById(param(params, "workerId"));
    if (!order)
        return ok({{"flag", 1}, {"message", "订单不存在"}});
    if (!worker)
        return ok({{"flag", 1}, {"message", "师傅不存在"}});
    // The checks follow the same order as centerUpdateCargoTime and make the same move. The
    // difference is that each refusal carries its own message.
    if (isClosed(*worker))
        return ok({{"flag", 1}, {"message", "师傅账号已关闭不能进行订单操作"}});
    if (!ownedBy(*order, worker->value("ID").toString()))
        return ok({{"flag", 1}, {"message", "不是您的订单"}});
    // Any order not awaiting pick-up gets the message that its goods were already picked up. This
    // includes an order that was cancelled, finished or not yet grabbed.
    if (!awaitsPickUp(*order))
        return ok({{"flag", 1}, {"message", "订单已提货"}});
    moveOrder(store, *order, 1, "GET_TIME");
    return ok({{"flag", 0}, {"message", "提货成功"}});
}

QJsonObject centerGetMoneyRecords(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QString workerId = param(params, "workerId");
    QList<QJsonObject> rows;
    // The `!workerId.isEmpty()` test stops a request without a worker from listing the records
    // that have no worker id.
    for (const QJsonObject& r : store.moneyRecords)
        if (r.value("WORKER_ID").toString() == workerId && !workerId.isEmpty())
            rows.append({{"ID", r.value("ID")},
                         {"MONEY", r.value("MONEY")},
                         {"TRANSACTION_TIME", r.value("TRANSACTION_TIME")},
                         {"REMAINDER", r.value("REMAINDER")},
                         {"TYPE", r.value("TYPE")}});
    // Records are sorted by transaction time, newest first, and then paged. Each row carries only
    // five fields, and the detail adds the rest.
    return ok({{"RESULT", 0}, {"RECORD_LIST", page(newestFirst(rows, "TRANSACTION_TIME"), params)}});
}

QJsonObject centerGetRecordDetail(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QString id = param(params, "id");
    // The first record with that id is returned. The record's owner is not compared with any
    // worker.
    for (const QJsonObject& r : store.moneyRecords)
        if (r.value("ID").toString() == id)
            return ok({{"RESULT", 0},
                       {"RECORD", QJsonObject{{"TITLE", r.value("TITLE")},
                                              {"MONEY", r.value("MONEY")},
                                              {"DEDUCT_MONEY", r.value("DEDUCT_MONEY")},
                                              {"TRANSACTION_NOTE", r.value("TRANSACTION_NOTE")},
                                              {"ORDER_CODE", r.value("ORDER_CODE")},
                                              {"TRANSACTION_TIME", r.value("TRANSACTION_TIME")},
                                              {"REMAINDER", r.value("REMAINDER")}}}});
    return result(1);
}

QJsonObject centerFeedback(const QVariantMap& params) {
    // Content made only of whitespace is refused before the store is locked, and nothing is
    // stored.
    if (param(params, "content").trimmed().isEmpty())
        return ok({{"CODE", 1}});
    Store& store = Store::instance();
    Store::Lock lock(store);
    store.feedback.append({{"WORKER_ID", param(params, "workerId")},
                           {"CONTENT", param(params, "content")},
                           {"TYPE", param(params, "type")}});
    return ok({{"CODE", 0}});
}

QJsonObject centerUserInfo(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QJsonObject* worker = store.workerById(param(params, "workerId"));
    if (!worker)
        return ok({{"CODE", 1}});
    QJsonArray cars;
    for (const QJsonObject& c : store.cars)
        if (c.value("WORKER_ID") == worker->value("ID")) {
            QJsonObject car = c;
            car.remove("WORKER_ID");
            // The stored addresses are relative, such as "uploads?name=…". publicUrl is applied to
            // each photo address, and the WORKER_ID key is dropped from the answer.
            car.insert("CAR_LICENCE_URL", store.publicUrl(c.value("CAR_LICENCE_URL").toString()));
            car.insert("CAR_IMG_URL", store.publicUrl(c.value("CAR_IMG_URL").toString()));
            cars.append(car);
        }
    return ok({{"CODE", 0}, {"WORKER", store.publicWorker(*worker)}, {"CAR_LIST", cars}});
}

QJsonObject centerUserMsgs(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QString workerId = param(params, "workerId");
    if (!store.workerById(workerId))
        return ok({{"CODE", 1}});
    QList<QJsonObject> rows;
    for (const QJsonObject& m : store.messages) {
        if (m.value("WORKER_ID").toString() != workerId)
            continue;
        const int type = m.value("TYPE").toInt();
        // "type" 1 asks for messages, 2 for reminders (everything that is not a plain message).
        if (params.contains("type") && ((param(params, "type") == "1") != (type == 1)))
            continue;
        rows.append({{"ID", m.value("ID")},
                     {"TITLE", m.value("TITLE")},
                     {"TYPE", type},
                     {"CREATE_TIME", m.value("CREATE_TIME")}});
    }
    return ok({{"CODE", 0}, {"MSG_LIST", page(newestFirst(rows, "CREATE_TIME"), params)}});
}

QJsonObject centerDeleteUserMsg(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    // One id, or several as "{id1,id2}".
    QString id = param(params, "id");
    // For example, "{3,5}" becomes "3,5" and then ["3","5"]. A single id with no braces goes
    // through the same split.
    if (id.startsWith('{') && id.endsWith('}'))
        id = id.mid(1, id.size() - 2);
    const QStringList ids = id.split(',', Qt::SkipEmptyParts);
    const qsizetype before = store.messages.size();
    store.messages.removeIf([&](const QJsonObject& m) { return ids.contains(m.value("ID").toString()); });
    // The answer is 0 when at least one message was removed. It is 1 when none matched, including
    // when the id is empty.
    return result(store.messages.size() < before ? 0 : 1);
}

QJsonObject centerUserMsgDetail(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QJsonObject* m = store.messageById(param(params, "id"));
    // A message can be read only through its own worker's id. An unknown id and someone else's
    // message both give CODE 1.
    if (!m || m->value("WORKER_ID").toString() != param(params, "workerId"))
        return ok({{"CODE", 1}});
    // Opening the detail marks the message read. The type is returned as text here, though the
    // list returns it as a number.
    m->insert("READ", 1);
    return ok({{"CODE", 0},
               {"MSG_DETAIL", QJsonObject{{"ID", m->value("ID")},
                                          {"TITLE", m->value("TITLE")},
                                          {"CONTENT", m->value("CONTENT")},
                                          {"TYPE", QString::number(m->value("TYPE").toInt())},
                                          {"CREATE_TIME", m->value("CREATE_TIME")},
                                          {"STATUS", m->value("STATUS")}}}});
}

// The answer to the pending binding request of a worker: "flag" 1 agreed, 2 refused, else a "message".
QJsonObject centerBindConfirm(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QString status = param(params, "status");
    // Any status other than "1" or "2" is refused before the messages are searched.
    if (status != "1" && status != "2")
        return ok({{"flag", 0}, {"message", "参数错误"}});
    // Only the first pending binding request of the worker is answered: a type-2 message with
    // STATUS "0". Another pending request stays at "0" for the next call. The flag repeats the
    // status, so 1 means agreed and 2 means refused.
    for (QJsonObject& m : store.messages)
        if (m.value("WORKER_ID").toString() == param(params, "workerId") && m.value("TYPE").toInt() == 2 &&
            m.value("STATUS").toString() == "0") {
            m.insert("STATUS", status);
            return ok({{"flag", status.toInt()}, {"message", status == "1" ? "已同意" : "已拒绝"}});
        }
    return ok({{"flag", 0}, {"message", "没有待处理的绑定请求"}});
}

// Deposit refund: 1 applied, 2 applied before, 3 orders still open, 0 nothing to refund.
QJsonObject centerToRefund(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QJsonObject* worker = store.workerById(param(params, "workerId"));
    // MARGIN is read as text. An unknown worker, or a margin of zero or below, answers 0 before
    // any other check.
    if (!worker || worker->value("MARGIN").toString().toDouble() <= 0)
        return result(0);
    if (worker->value("REFUND_APPLIED").toBool())
        return result(2);
    for (const QJsonObject& o : store.orders) {
        // Open orders are those awaiting pick-up (0 or 7) or picked up but not yet finished (1).
        // Orders in review, cancelled or finished do not stop a refund.
        if (ownedBy(o, worker->value("ID").toString()) && (awaitsPickUp(o) || o.value("STATE").toInt() == 1))
            return result(3);
    }
    // The flag is set only once all checks pass, so later calls answer 2. Nothing here clears it.
    worker->insert("REFUND_APPLIED", true);
    return result(1);
}

QJsonObject centerGetHelp(const QVariantMap&) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    return ok({{"CODE", 0}, {"DATA", store.help}});
}

namespace {

// Every path except the completion upload takes plain parameters. The completion upload is
// multipart because it carries the photos.
const Registration routes([] {
    Server::json("center/index", [](const Request& r) { return centerIndex(r.params); });
    Server::json("center/toOrders", [](const Request& r) { return centerToOrders(r.params); });
    Server::json("center/orderDetails", [](const Request& r) { return centerOrderDetails(r.params); });
    Server::json("center/grabOrder", [](const Request& r) { return centerGrabOrder(r.params); });
    Server::json("center/updateCargoTime", [](const Request& r) { return centerUpdateCargoTime(r.params); });
    Server::json("center/cancelOrder", [](const Request& r) { return centerCancelOrder(r.params); });
    Server::json("center/checkNoteMsg", [](const Request& r) { return centerCheckNoteMsg(r.params); });
    Server::json("center/getRaiseGoodsInfoByOrderId",
                 [](const Request& r) { return centerGetRaiseGoodsInfo(r.params); });
    Server::json("center/raiseGoodsDone", [](const Request& r) { return centerRaiseGoodsDone(r.params); });
    Server::json("center/getMoneyRecords", [](const Request& r) { return centerGetMoneyRecords(r.params); });
    Server::json("center/getRecordDetail", [](const Request& r) { return centerGetRecordDetail(r.params); });
    Server::json("center/feedback", [](const Request& r) { return centerFeedback(r.params); });
    Server::json("center/userInfo", [](const Request& r) { return centerUserInfo(r.params); });
    Server::json("center/userMsgs", [](const Request& r) { return centerUserMsgs(r.params); });
    Server::json("center/deleteUserMsg", [](const Request& r) { return centerDeleteUserMsg(r.params); });
    Server::json("center/userMsgDetail", [](const Request& r) { return centerUserMsgDetail(r.params); });
    Server::json("center/bindConfirm", [](const Request& r) { return centerBindConfirm(r.params); });
    Server::json("center/toRefund", [](const Request& r) { return centerToRefund(r.params); });
    Server::json("center/getHelp", [](const Request& r) { return centerGetHelp(r.params); });
    // The path is spelled "finshOrder", as the client calls it. Each request file part is copied
    // into an UploadedFile with its name, filename and bytes, so centerFinishOrder does not depend
    // on Request.
    Server::multipart("center/finshOrder", [](const Request& r) {
        QList<UploadedFile> files;
        for (const Request::File& f : r.files)
            files.append({f.name, f.filename, f.bytes});
        return centerFinishOrder(r.params, files);
    });
});

} // namespace
} // namespace sandbox
