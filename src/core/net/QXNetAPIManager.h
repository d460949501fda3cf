// Tessaly worker client — the API manager: one typed call per common server operation.
#pragma once

#include "core/model/OrderRecords.h"
#include "core/model/ServiceRecords.h"
#include "core/net/NetTypes.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>
#include <functional>
#include <limits>
#include <optional>

// Every call sends a signed GET through QXNetAPIClient and calls its completion later, on the main
// thread, from the event loop. Where an argument is marked "guarded", a null one (a null QString,
// std::nullopt) sends nothing and the completion is never called.
//
// Completion shapes:
//   record   (record, nullopt) when an answer arrived (record nullopt when its key is missing),
//            (nullopt, error) when not, or when its key holds anything but an object;
//   list     (records, nullopt) or (empty, error); a missing key is an empty list, a key that holds
//            anything but a list an error;
//   answer   (answer, nullopt) or (undefined, error) -- the client's own QXNetCompletion;
//   pass-through: exactly what the client delivered.
class QXNetAPIManager {
public:
    using Error = std::optional<NetError>;
    using AnswerCompletion = QXNetCompletion; // (const QJsonValue& answer, const std::optional<NetError>&)
    template <class R>
    using RecordCompletion = std::function<void(const std::optional<R>& record, const Error& error)>;
    template <class R>
    using ListCompletion = std::function<void(const QList<R>& records, const Error& error)>;
    // Pick-up at the detail: the answer's "RESULT" as an integer (0 when missing), or nullopt and an error
    // (also for a "RESULT" that cannot be read, see QXHelper::outcomeUnreadable).
    using ResultCompletion = std::function<void(const std::optional<qint64>& result, const Error& error)>;
    // The notice list: (carousel, notices, nullopt) or (empty, empty, error).
    using NoticeListCompletion = std::function<void(const QList<MessageItem>& carousel,
                                                    const QList<MessageItem>& notices, const Error& error)>;

    // Sentinels: a list argument at its sentinel is left out of the request.
    static constexpr quint64 kAnyState = std::numeric_limits<quint64>::max(); // order state (-1)
    static constexpr quint64 kAnyType = std::numeric_limits<quint64>::max();  // order type (-1)
    static constexpr qint64 kAnyCounty = std::numeric_limits<qint64>::max();  // county id (NSIntegerMax)
    static constexpr double kNoLimit = 9223372036854775808.0;                 // volume / wage limit (2^63)

    // Place levels of request_Places.
    enum PlaceLevel { kProvinces = 0, kCities = 1, kCounties = 2 };

    static QXNetAPIManager& sharedManager();

    // "home/index" with "workerId" = the current worker's uid; the whole answer as a HomeMessage.
    void request_HomeMessage(RecordCompletion<HomeMessage> completion);

    // The order hall: "home/toOrders" with "workerId", "state", "orderType", "getCountyId" (each left out at
    // its sentinel), "currPage", "pageSize"; "ORDER_LIST" as Orders. Guarded: workerId.
    void request_CommonOrderList(const QString& workerId, qint64 curPage, qint64 pageSize, quint64 orderState,
                                 quint64 orderType, qint64 countyId, ListCompletion<Order> completion);

    // The worker's own orders: "center/toOrders" with "workerId", "state", "orderType", "title" (left out
    // when null), "volume", "wages", "countyId" (each left out at its sentinel), "currPage", "pageSize".
    // Guarded: workerId.
    void request_MyOrderList(const QString& workerId, qint64 curPage, qint64 pageSize, quint64 orderState,
                             quint64 orderType, const QString& title, double lessThanVolume,
                             double atLeastWages, qint64 countyId, ListCompletion<Order> completion);

    // "center/orderDetails" with "orderId"; "ORDER" as an Order. Guarded: orderId.
    void request_OrderDetail(const QString& orderId, RecordCompletion<Order> completion);

    // "center/cancelOrder" with "workerId", "orderId"; the whole answer. Guarded: both.
    void request_CancelOrder(const QString& workerId, const QString& orderId, AnswerCompletion completion);

    // "center/updateCargoTime" with "workerId", "orderId"; the answer's "RESULT". Guarded: both.
    void request_UpdateCargoTime(const QString& workerId, const QString& orderId,
                                 ResultCompletion completion);

    // "center/getMoneyRecords" with "currPage", "pageSize", "workerId"; "RECORD_LIST". Guarded: userId.
    void reques_MoneyRecords(qint64 page, qint64 pageSize, const QString& userId,
                             ListCompletion<MoneyRecord> completion);

    // "center/getRecordDetail" with "id"; "RECORD" as a MoneyRecordDetail.
    void request_RecordDetail(const QString& recordId, RecordCompletion<MoneyRecordDetail> completion);

    // Level 0 "common/getProvinces"; 1 "common/getCities" with "provinceId"; 2 "common/getCounties" with
    // "cityId"; "PROVINCE_LIST" / "CITY_LIST" / "COUNTY_LIST" as Places. Guarded: placeId unless level 0.
    // Any other level sends nothing.
    void request_Places(int level, const QString& placeId, ListCompletion<Places> completion);

    // "common/getVcode" (the captcha); pass-through.
    void request_IdentifierImage(AnswerCompletion completion);
    // "common/getNoteMsg" with the caller's parameters unchanged; pass-through.
    void request_getPhoneIdentifier(const QVariantMap& params, AnswerCompletion completion);
    // "login/validatePhone" with "phone"; the whole answer.
    void request_ValidPhone(const QString& phone, AnswerCompletion completion);
    // "login/validateUser" with "name"; the whole answer.
    void request_ValidUserName(const QString& name, AnswerCompletion completion);

    // Any operation: the given path and parameters; the whole answer. `showIndicator` is not read: the
    // client's overlay shows for every request.
    void requestQX(const QString& path, const QVariantMap& para, AnswerCompletion completion,
                   bool showIndicator = true);

    // "center/feedback" with "workerId", "content", "type"; the whole answer.
    void request_FeedBack(const QString& workerId, const QString& content, quint64 feedBackType,
                          AnswerCompletion completion);

    // "platform/getNoticeList" with "currPage", "pageSize"; "CAROUSEL_LIST" and "NOTIC_LIST".
    void request_NoticeList(qint64 page, qint64 pageSize, NoticeListCompletion completion);
    // "platform/getNoticeDetail" with "id"; "NOTIC_DETAIL" as a MessageDetail.
    void request_NoticeDetail(const QString& noticeId, RecordCompletion<MessageDetail> completion);

    // "center/getRaiseGoodsInfoByOrderId" with "orderId" (a number); "object" as a getRaisaGoodsModel.
    void request_GoodsWith(qint64 orderId, RecordCompletion<getRaisaGoodsModel> completion);
    // "center/raiseGoodsDone" with "orderId", "workerId" (numbers); pass-through.
    void request_FinishGoodsWith(qint64 orderId, qint64 workerId, AnswerCompletion completion);

    // Finance platform (settings "finance/base_url", "finance/salt"): a form-encoded POST without the request
    // signature and without the envelope check; the body's JSON object, or an error when it is none. The user
    // check posts to the platform address + path.
    void requestUserCheck(const QString& path, const QVariantMap& para, AnswerCompletion completion);
    // The public interface posts to <address>/rovkws/public/<path>, adding "user_name", "timestamp" and
    // "token" (upper-case SHA-1 of salt, "timestamp", seconds, "user_name", name, salt).
    void requstRovkPublicInterface(const QString& path, const QVariantMap& para, AnswerCompletion completion);

    // The public interface's token for a user name and a time in whole seconds since 1970.
    static QString rovkToken(const QString& salt, const QString& seconds, const QString& userName);

private:
    QXNetAPIManager() = default;
};
