// Tessaly worker client — the API manager: one typed call per common server operation.
#include "core/net/QXNetAPIManager.h"

#include "core/model/QXUser.h"
#include "core/net/Hashes.h"
#include "core/net/NetHelper.h"
#include "core/net/QXNetAPIClient.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "platform/foundation/Config.h"
#include "platform/net/UrlSession.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUrl>
#include <utility>

// Declared without a level, so this category's debug messages are enabled by default, including
// the finance answer-size line.
Q_LOGGING_CATEGORY(lcApiManager, "tessaly.net.manager")

namespace {

// Every manager call that goes through here is a signed GET on the shared client. That client adds
// its own overlay, and it sends each path listed in changesServerState at most once.
void get(const QString& path, const QVariantMap& params, QXNetCompletion completion) {
    QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(path, params, QXNetAPIClient::Get,
                                                               std::move(completion));
}

// The manager's own overlay: up before the request, down when its answer (or failure) arrives.
QXNetCompletion withOverlay(QXNetCompletion completion) {
    // The overlay shows while the argument is built, before get sends the request. The completion
    // is called without an emptiness test, which works because every caller passes a wrapper
    // lambda and never an empty function.
    const HUDShowing hud = showHUD();
    return [hud, completion = std::move(completion)](const QJsonValue& answer,
                                                     const std::optional<NetError>& error) {
        hiddenHUD(hud);
        completion(answer, error);
    };
}

// An answer that arrived but cannot be read where the caller looks.
NetError unreadable(const QString& what) {
    NetError error;
    error.kind = NetError::Kind::Json;
    error.domain = "plat.net.response";
    error.message = what;
    return error;
}

// The error a completion reports when the client gave no answer object (it always gives an error then).
NetError failureOf(const std::optional<NetError>& error) {
    return error ? *error : unreadable("no answer object");
}

// The records of a list key: empty when absent, nullopt when it is no list or one of its rows cannot be read.
template <class R> std::optional<QList<R>> checkedList(const QJsonValue& value) {
    // An absent or null key is an empty list and not a failure, so a server that leaves out an
    // empty list still gives a success.
    if (value.isUndefined() || value.isNull())
        return QList<R>();
    return R::listFromJsonChecked(value);
}

// When the key is null, the whole answer object is the record, as in request_HomeMessage.
// Otherwise the record is the object under that key.
template <class R>
QXNetCompletion recordFrom(const QString& key, QXNetAPIManager::RecordCompletion<R> completion) {
    return [key, completion = std::move(completion)](const QJsonValue& answer,
                                                     const std::optional<NetError>& error) {
        if (!completion)
            return;
        // The client sets an error whenever there is no answer object. The object test still
        // guards, and failureOf makes up a Json error if one is missing.
        if (error || !answer.isObject()) {
            completion(std::nullopt, failureOf(error));
            return;
        }
        const QJsonObject object = answer.toObject();
        const QJsonValue value = key.isNull() ? QJsonValue(object) : object.value(key);
        // A missing or null record is reported as (nullopt, nullopt): nothing to show, but no
        // failure. Callers must tell this case apart from an error.
        if (value.isUndefined() || value.isNull()) {
            completion(std::nullopt, std::nullopt);
            return;
        }
        // A record whose values cannot be taken would show blank: it is a failure.
        std::optional<R> record = value.isObject() ? R::fromJsonChecked(value.toObject()) : std::nullopt;
        // For a value that is not an object, or one that fromJsonChecked rejects, the result is a
        // Json error. Its message is "ORDER cannot be read" for key "ORDER", or "answer cannot be
        // read" when the key is null.
        if (!record) {
            completion(std::nullopt,
                       unreadable((key.isNull() ? QStringLiteral("answer") : key) + " cannot be read"));
            return;
        }
        completion(std::move(record), std::nullopt);
    };
}

// On any failure the list is empty and the error is set. A success always carries the whole parsed
// list.
template <class R>
QXNetCompletion listFrom(const QString& key, QXNetAPIManager::ListCompletion<R> completion) {
    return [key, completion = std::move(completion)](const QJsonValue& answer,
                                                     const std::optional<NetError>& error) {
        if (!completion)
            return;
        if (error || !answer.isObject()) {
            completion({}, failureOf(error));
            return;
        }
        std::optional<QList<R>> list = checkedList<R>(answer.toObject().value(key));
        if (!list) {
            completion({}, unreadable(key + " cannot be read"));
            return;
        }
        completion(std::move(*list), std::nullopt);
    };
}

// What both order lists send: worker, paging, and each filter unless it is at its sentinel.
QVariantMap orderListParams(const QString& workerId, qint64 curPage, qint64 pageSize, quint64 orderState,
                            quint64 orderType, const char* countyKey, qint64 countyId) {
    // Worker and paging always go out. Each filter is added only when it differs from its manager
    // sentinel. The county field's name is chosen by the caller, because the two list operations
    // name it differently.
    QVariantMap params{{"workerId", workerId}, {"currPage", curPage}, {"pageSize", pageSize}};
    if (orderState != QXNetAPIManager::kAnyState)
        params.insert("state", orderState);
    if (orderType != QXNetAPIManager::kAnyType)
        params.insert("orderType", orderType);
    if (countyId != QXNetAPIManager::kAnyCounty)
        params.insert(countyKey, countyId);
    return params;
}

// The emptiness test runs when the answer arrives, so an empty completion passed in becomes a
// callable no-op and is never invoked.
QXNetCompletion passThrough(QXNetCompletion completion) {
    return
        [completion = std::move(completion)](const QJsonValue& answer, const std::optional<NetError>& error) {
            if (completion)
                completion(answer, error);
        };
}

// The finance platform: a form-encoded POST on a connection of its own, no signature, no envelope.
void financePost(const QUrl& url, const QVariantMap& params, QXNetCompletion completion) {
    // This request does not use the shared client, so this overlay is its only one. No signature
    // fields are added and no "code" envelope check runs: a non-zero "code" arrives as a success.
    const HUDShowing hud = showHUD();
    plat::UrlRequest request;
    request.request = QNetworkRequest(url);
    request.request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.method = "POST";
    request.body = QXHelper::getFormDataStringWithDictParams(params).toUtf8();
    // It uses the same time-out and answer cap settings as the signed JSON requests.
    request.timeoutMs = NetHelper::requestTimeoutMs();
    request.maxAnswerBytes = NetHelper::maxJsonAnswerBytes();
    plat::UrlSession::upload(request, [hud, completion = std::move(completion)](
                                          const QByteArray& data, int, const std::optional<NetError>& error) {
        hiddenHUD(hud);
        if (!completion)
            return;
        if (error) {
            completion(QJsonValue(QJsonValue::Undefined), error);
            return;
        }
        qCDebug(lcApiManager) << "finance platform answered" << data.size() << "bytes";
        // Only the JSON shape is checked. An empty body or non-object JSON gives the Json error
        // from unreadableAnswerError.
        const QJsonValue answer = NetHelper::objectAnswer(data);
        if (answer.isUndefined())
            completion(answer, NetHelper::unreadableAnswerError(data));
        else
            completion(answer, std::nullopt);
    });
}

// Every trailing "/" is removed, so "base//" becomes "base" and a path appended with a leading "/"
// yields exactly one separator.
QString financeBase() {
    QString base = config::value("finance/base_url");
    while (base.endsWith('/'))
        base.chop(1);
    return base;
}

} // namespace

// A function-local static: it is built on the first call and shared afterwards.
QXNetAPIManager& QXNetAPIManager::sharedManager() {
    static QXNetAPIManager manager;
    return manager;
}

// The record is the whole answer object, which is why the key passed is null. The worker id comes
// from the shared user at call time.
void QXNetAPIManager::request_HomeMessage(RecordCompletion<HomeMessage> completion) {
    get("home/index", {{"workerId", QXUser::sharedUser().uid}},
        withOverlay(recordFrom<HomeMessage>(QString(), std::move(completion))));
}

void QXNetAPIManager::request_CommonOrderList(const QString& workerId, qint64 curPage, qint64 pageSize,
                                              quint64 orderState, quint64 orderType, qint64 countyId,
                                              ListCompletion<Order> completion) {
    // A null id returns before anything is sent, and the completion is never called. An empty but
    // non-null id is still sent.
    if (workerId.isNull())
        return;
    // The common list sends the county as "getCountyId", and request_MyOrderList sends it as
    // "countyId".
    const QVariantMap params =
        orderListParams(workerId, curPage, pageSize, orderState, orderType, "getCountyId", countyId);
    get("home/toOrders", params, withOverlay(listFrom<Order>("ORDER_LIST", std::move(completion))));
}

void QXNetAPIManager::request_MyOrderList(const QString& workerId, qint64 curPage, qint64 pageSize,
                                          quint64 orderState, quint64 orderType, const QString& title,
                                          double lessThanVolume, double atLeastWages, qint64 countyId,
                                          ListCompletion<Order> completion) {
    if (workerId.isNull())
        return;
    QVariantMap params =
        orderListParams(workerId, curPage, pageSize, orderState, orderType, "countyId", countyId);
    // Title, volume and wages are optional filters: null text and kNoLimit leave them out of the
    // request.
    if (!title.isNull())
        params.insert("title", title);
    if (lessThanVolume != kNoLimit)
        params.insert("volume", lessThanVolume);
    if (atLeastWages != kNoLimit)
        params.insert("wages", atLeastWages);
    get("center/toOrders", params, withOverlay(listFrom<Order>("ORDER_LIST", std::move(completion))));
}

void QXNetAPIManager::request_OrderDetail(const QString& orderId, RecordCompletion<Order> completion) {
    if (orderId.isNull())
        return;
    get("center/orderDetails", {{"orderId", orderId}},
        withOverlay(recordFrom<Order>("ORDER", std::move(completion))));
}

// "center/cancelOrder" is one of the client's state-changing paths, so it is sent at most once and
// never retried.
void QXNetAPIManager::request_CancelOrder(const QString& workerId, const QString& orderId,
                                          AnswerCompletion completion) {
    if (workerId.isNull() || orderId.isNull())
        return;
    get("center/cancelOrder", {{"workerId", workerId}, {"orderId", orderId}},
        withOverlay(passThrough(std::move(completion))));
}

void QXNetAPIManager::request_UpdateCargoTime(const QString& workerId, const QString& orderId,
                                              ResultCompletion completion) {
    if (workerId.isNull() || orderId.isNull())
        return;
    get("center/updateCargoTime", {{"workerId", workerId}, {"orderId", orderId}},
        withOverlay([completion = std::move(completion)](const QJsonValue& answer, const Error& error) {
            if (!completion)
                return;
            // Failure yields (nullopt, error). Success yields a number even when RESULT is absent,
            // because the literal 0 converts to an engaged optional holding 0.
            if (error || !answer.isObject()) {
                completion(std::nullopt, failureOf(error));
                return;
            }
            const QJsonObject object = answer.toObject();
            // A RESULT that is present but cannot be read is a failure here, not a zero.
            if (QXHelper::outcomeUnreadable(object, QStringLiteral("RESULT"))) {
                completion(std::nullopt, unreadable("RESULT cannot be read"));
                return;
            }
            completion(object.contains("RESULT") ? std::optional<qint64>(QXHelper::validResult(object)) : 0,
                       std::nullopt);
        }));
}

// This call has no manager overlay. Only the client's loading overlay shows.
void QXNetAPIManager::reques_MoneyRecords(qint64 page, qint64 pageSize, const QString& userId,
                                          ListCompletion<MoneyRecord> completion) {
    if (userId.isNull())
        return;
    get("center/getMoneyRecords", {{"currPage", page}, {"pageSize", pageSize}, {"workerId", userId}},
        listFrom<MoneyRecord>("RECORD_LIST", std::move(completion)));
}

void QXNetAPIManager::request_RecordDetail(const QString& recordId,
                                           RecordCompletion<MoneyRecordDetail> completion) {
    get("center/getRecordDetail", {{"id", recordId}},
        withOverlay(recordFrom<MoneyRecordDetail>("RECORD", std::move(completion))));
}

// An unknown level, or a null placeId for cities or counties, sends nothing and never calls back.
void QXNetAPIManager::request_Places(int level, const QString& placeId, ListCompletion<Places> completion) {
    switch (level) {
    case kProvinces:
        get("common/getProvinces", {}, withOverlay(listFrom<Places>("PROVINCE_LIST", std::move(completion))));
        return;
    case kCities:
        if (placeId.isNull())
            return;
        get("common/getCities", {{"provinceId", placeId}},
            withOverlay(listFrom<Places>("CITY_LIST", std::move(completion))));
        return;
    case kCounties:
        if (placeId.isNull())
            return;
        get("common/getCounties", {{"cityId", placeId}},
            withOverlay(listFrom<Places>("COUNTY_LIST", std::move(completion))));
        return;
    default:
        return;
    }
}

// Neither call has a manager overlay. "common/getNoteMsg" is a state-changing path, so an SMS code
// request is sent at most once.
void QXNetAPIManager::request_IdentifierImage(AnswerCompletion completion) {
    get("common/getVcode", {}, passThrough(std::move(completion)));
}

void QXNetAPIManager::request_getPhoneIdentifier(const QVariantMap& params, AnswerCompletion completion) {
    get("common/getNoteMsg", params, passThrough(std::move(completion)));
}

void QXNetAPIManager::request_ValidPhone(const QString& phone, AnswerCompletion completion) {
    get("login/validatePhone", {{"phone", phone}}, withOverlay(passThrough(std::move(completion))));
}

void QXNetAPIManager::request_ValidUserName(const QString& name, AnswerCompletion completion) {
    get("login/validateUser", {{"name", name}}, withOverlay(passThrough(std::move(completion))));
}

// The trailing flag is not read. Any path can be sent, and a path that changesServerState lists
// still gets at-most-once delivery.
void QXNetAPIManager::requestQX(const QString& path, const QVariantMap& para, AnswerCompletion completion,
                                bool) {
    get(path, para, passThrough(std::move(completion)));
}

// "center/feedback" is state-changing, so it is sent at most once.
void QXNetAPIManager::request_FeedBack(const QString& workerId, const QString& content, quint64 feedBackType,
                                       AnswerCompletion completion) {
    get("center/feedback", {{"workerId", workerId}, {"content", content}, {"type", feedBackType}},
        withOverlay(passThrough(std::move(completion))));
}

// Both lists must be readable for a success. If either one fails, both come back empty with a
// single Json error. An absent list counts as empty.
void QXNetAPIManager::request_NoticeList(qint64 page, qint64 pageSize, NoticeListCompletion completion) {
    get("platform/getNoticeList", {{"currPage", page}, {"pageSize", pageSize}},
        [completion = std::move(completion)](const QJsonValue& answer, const Error& error) {
            if (!completion)
                return;
            if (error || !answer.isObject()) {
                completion({}, {}, failureOf(error));
                return;
            }
            const QJsonObject object = answer.toObject();
            std::optional<QList<MessageItem>> banners =
                checkedList<MessageItem>(object.value("CAROUSEL_LIST"));
            std::optional<QList<MessageItem>> notices = checkedList<MessageItem>(object.value("NOTIC_LIST"));
            if (!banners || !notices) {
                completion({}, {}, unreadable("a notice list cannot be read"));
                return;
            }
            completion(std::move(*banners), std::move(*notices), std::nullopt);
        });
}

void QXNetAPIManager::request_NoticeDetail(const QString& noticeId,
                                           RecordCompletion<MessageDetail> completion) {
    get("platform/getNoticeDetail", {{"id", noticeId}},
        recordFrom<MessageDetail>("NOTIC_DETAIL", std::move(completion)));
}

// The record sits under the key "object". No manager overlay is shown.
void QXNetAPIManager::request_GoodsWith(qint64 orderId, RecordCompletion<getRaisaGoodsModel> completion) {
    get("center/getRaiseGoodsInfoByOrderId", {{"orderId", orderId}},
        recordFrom<getRaisaGoodsModel>("object", std::move(completion)));
}

// "center/raiseGoodsDone" is state-changing, so it is sent at most once.
void QXNetAPIManager::request_FinishGoodsWith(qint64 orderId, qint64 workerId, AnswerCompletion completion) {
    get("center/raiseGoodsDone", {{"orderId", orderId}, {"workerId", workerId}},
        passThrough(std::move(completion)));
}

void QXNetAPIManager::requestUserCheck(const QString& path, const QVariantMap& para,
                                       AnswerCompletion completion) {
    // The path is appended directly to the trimmed finance base, with no signature fields and no
    // escaping.
    financePost(QUrl(financeBase() + path), para, std::move(completion));
}

void QXNetAPIManager::requstRovkPublicInterface(const QString& path, const QVariantMap& para,
                                                AnswerCompletion completion) {
    // One timestamp feeds both the token and the "timestamp" field, so the server can rebuild the
    // same digest. insert replaces any caller entries named user_name, token or timestamp.
    const QString seconds = QString::number(QDateTime::currentSecsSinceEpoch());
    const QString userName = QXUser::sharedUser().uName;
    QVariantMap params = para;
    params.insert("user_name", userName);
    params.insert("token", rovkToken(config::value("finance/salt"), seconds, userName));
    params.insert("timestamp", seconds);
    financePost(QUrl(financeBase() + "/rovkws/public/" + path), params, std::move(completion));
}

// The text hashed is salt, "timestamp", seconds, "user_name", user name, then salt again. With
// seconds "100" and user "ann" the middle reads "timestamp100user_nameann". The result is 40
// upper-case hex digits.
QString QXNetAPIManager::rovkToken(const QString& salt, const QString& seconds, const QString& userName) {
    return Hashes::sha1(salt + "timestamp" + seconds + "user_name" + userName + salt).toUpper();
}
