// Tessaly worker client — the order and notice records: Order, HomeMessage, MessageItem, MessageDetail,
// getRaisaGoodsModel.
#pragma once

#include "core/model/RecordMapper.h"

#include <limits>

// One order ("ORDER_LIST" elements, "ORDER" of "center/orderDetails" and of "home/index").
struct Order : model::Record<Order> {
    // The all-states filter of the order lists; never sent by the server.
    static constexpr quint64 kStateAll = std::numeric_limits<quint64>::max(); // -1
    // The state with which the order hall, the map and a push open the detail before its answer.
    static constexpr quint64 kStateProvisional = std::numeric_limits<quint64>::max() - 1; // -2

    QString idStr;          // "ID", sent as "orderId"
    QString title;          // "TITLE"
    quint64 state = 0;      // "STATE"
    QString content;        // "COTENT"
    QString createTime;     // "CREATE_TIME", "yyyy-MM-dd HH:mm:ss"
    QString orderNo;        // "ORDER_NO"
    QString validityPeriod; // "VALIDITY_PERIOD", hours after createTime
    QString deliveryPeriod; // "DELIVERY_PERIOD"
    QString installPeriod;  // "INSTALL_PERIOD"
    QString getTime;        // "GET_TIME"
    QString orderImgUrl;    // "ORDER_IMG"
    QString wages;          // "WAGES", yuan
    quint64 kind = 0;       // "TYPE" (screens use `type`)
    QString provinceName;   // "PROVINCE_NAME"
    QString cityName;       // "CITY_NAME"
    QString countyName;     // "COUNTY_NAME"
    QString setContacts;    // "SET_CONTACTS", warehouse side
    QString setPhone;       // "SET_PHONE"
    QString setAddress;     // "SET_ADDRESS"
    QString setProvince;    // "SET_PROVINCE"
    QString setCity;        // "SET_CITY"
    QString setCounty;      // "SET_COUNTY"
    QString getContacts;    // "GET_CONTACTS", customer side
    QString getPhone;       // "GET_PHONE"
    QString getAddress;     // "GET_ADDRESS"
    QString getProvince;    // "GET_PROVINCE"
    QString getCity;        // "GET_CITY"
    QString getCounty;      // "GET_COUNTY"
    double addressLng = 0;  // "ADDRESS_LNG"
    double addressLat = 0;  // "ADDRESS_LAT"
    qint64 integral = 0;    // "INTEGRAL"
    qint64 floor = 0;       // "FLOOR": 0 lift, n > 0 no lift, floor n
    quint64 type = 0;       // "ORDER_TYPE", 0..4
    QString operateTime;    // "OPERATE_TIME"
    QString nowTime;        // "NOW_TIME"
    QString volume;         // "VOLUME", cubic metres

    static std::span<const model::Field<Order>> fields();
};

// A notice or banner entry ("MESSAGE_LIST", "CAROUSEL_LIST", "NOTIC_LIST").
struct MessageItem : model::Record<MessageItem> {
    QString idStr;      // "ID"
    QString title;      // "TITLE"
    QString imgUrl;     // "CAROUSEL"
    QString createTime; // "CREATE_TIME"

    static std::span<const model::Field<MessageItem>> fields();
};

// The whole "home/index" answer.
struct HomeMessage : model::Record<HomeMessage> {
    QString orderCount;               // "ORDER_CNT"
    QString wagesSum;                 // "WAGES_SUM"
    QList<MessageItem> MESSAGE_LIST;  // "MESSAGE_LIST"
    QList<MessageItem> CAROUSEL_LIST; // "CAROUSEL_LIST"
    std::optional<Order> order;       // "ORDER"; absent, or without "ID", means no offered order

    static std::span<const model::Field<HomeMessage>> fields();
};

// One notice ("NOTIC_DETAIL" of "platform/getNoticeDetail").
struct MessageDetail : model::Record<MessageDetail> {
    QString content;    // "CONTENT"
    QString title;      // "TITLE"
    QString name;       // "NAME"
    QString createTime; // "CREATE_TIME"
    QString imgUrl;     // "CAROUSEL"

    static std::span<const model::Field<MessageDetail>> fields();
};

// The goods of an order to be picked up ("object" of "center/getRaiseGoodsInfoByOrderId"); keys are
// the field names. Show the boxed numbers with model::numberText().
struct getRaisaGoodsModel : model::Record<getRaisaGoodsModel> {
    QString title;
    QString orderNo;
    QString address;
    QString content;
    QString orderImg;
    QString workUmobile;
    model::Number totalAmount;
    model::Number volume;
    QString workUrelname;
    model::Number orderId;
    QString workUid;

    static std::span<const model::Field<getRaisaGoodsModel>> fields();
};
