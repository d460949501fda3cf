// Tessaly worker client — the key tables of the order and notice records.
#include "core/model/OrderRecords.h"

using model::field;

// Each entry pairs an Order member with the answer key it is read from. Keys are matched as exact,
// case-sensitive text, so each must be spelled as the server sends it, "COTENT" included. "TYPE"
// fills `kind` while "ORDER_TYPE" fills `type`, so swapping those two keys would silently swap the
// two numbers.
std::span<const model::Field<Order>> Order::fields() {
    // The function-local static array is built once, on the first call, and the language makes
    // that initialization thread-safe. The span returned by every later call points at the same
    // storage for the rest of the process.
    static const model::Field<Order> table[] = {
        field<&Order::idStr>("ID"),
        field<&Order::title>("TITLE"),
        field<&Order::state>("STATE"),
        field<&Order::content>("COTENT"),
        field<&Order::createTime>("CREATE_TIME"),
        field<&Order::orderNo>("ORDER_NO"),
        field<&Order::validityPeriod>("VALIDITY_PERIOD"),
        field<&Order::deliveryPeriod>("DELIVERY_PERIOD"),
        field<&Order::installPeriod>("INSTALL_PERIOD"),
        field<&Order::getTime>("GET_TIME"),
        field<&Order::orderImgUrl>("ORDER_IMG"),
        field<&Order::wages>("WAGES"),
        field<&Order::kind>("TYPE"),
        field<&Order::provinceName>("PROVINCE_NAME"),
        field<&Order::cityName>("CITY_NAME"),
        field<&Order::countyName>("COUNTY_NAME"),
        field<&Order::setContacts>("SET_CONTACTS"),
        field<&Order::setPhone>("SET_PHONE"),
        field<&Order::setAddress>("SET_ADDRESS"),
        field<&Order::setProvince>("SET_PROVINCE"),
        field<&Order::setCity>("SET_CITY"),
        field<&Order::setCounty>("SET_COUNTY"),
        field<&Order::getContacts>("GET_CONTACTS"),
        field<&Order::getPhone>("GET_PHONE"),
        field<&Order::getAddress>("GET_ADDRESS"),
        field<&Order::getProvince>("GET_PROVINCE"),
        field<&Order::getCity>("GET_CITY"),
        field<&Order::getCounty>("GET_COUNTY"),
        field<&Order::addressLng>("ADDRESS_LNG"),
        field<&Order::addressLat>("ADDRESS_LAT"),
        field<&Order::integral>("INTEGRAL"),
        field<&Order::floor>("FLOOR"),
        field<&Order::type>("ORDER_TYPE"),
        field<&Order::operateTime>("OPERATE_TIME"),
        field<&Order::nowTime>("NOW_TIME"),
        field<&Order::volume>("VOLUME"),
    };
    // The array converts to a span over all of its entries, so adding a key needs only a new line
    // in the table.
    return table;
}

// "CAROUSEL" fills `imgUrl`. HomeMessage holds both its notice list and its banner list as
// MessageItem records.
std::span<const model::Field<MessageItem>> MessageItem::fields() {
    static const model::Field<MessageItem> table[] = {
        field<&MessageItem::idStr>("ID"),
        field<&MessageItem::title>("TITLE"),
        field<&MessageItem::imgUrl>("CAROUSEL"),
        field<&MessageItem::createTime>("CREATE_TIME"),
    };
    return table;
}

// The two list members carry the same names as their keys. `order` is a std::optional, so it
// starts empty.
std::span<const model::Field<HomeMessage>> HomeMessage::fields() {
    static const model::Field<HomeMessage> table[] = {
        field<&HomeMessage::orderCount>("ORDER_CNT"),
        field<&HomeMessage::wagesSum>("WAGES_SUM"),
        field<&HomeMessage::MESSAGE_LIST>("MESSAGE_LIST"),
        field<&HomeMessage::CAROUSEL_LIST>("CAROUSEL_LIST"),
        field<&HomeMessage::order>("ORDER"),
    };
    return table;
}

// It reads the same title, time and "CAROUSEL" keys as MessageItem, plus "NAME" and a "CONTENT"
// key spelled in full, unlike Order's.
std::span<const model::Field<MessageDetail>> MessageDetail::fields() {
    static const model::Field<MessageDetail> table[] = {
        field<&MessageDetail::content>("CONTENT"), field<&MessageDetail::title>("TITLE"),
        field<&MessageDetail::name>("NAME"),       field<&MessageDetail::createTime>("CREATE_TIME"),
        field<&MessageDetail::imgUrl>("CAROUSEL"),
    };
    return table;
}

// These keys are camel-case and equal to the member names, unlike the upper-case tables above.
// Because matching is exact, an answer sending "TITLE" fills nothing here.
std::span<const model::Field<getRaisaGoodsModel>> getRaisaGoodsModel::fields() {
    static const model::Field<getRaisaGoodsModel> table[] = {
        field<&getRaisaGoodsModel::title>("title"),
        field<&getRaisaGoodsModel::orderNo>("orderNo"),
        field<&getRaisaGoodsModel::address>("address"),
        field<&getRaisaGoodsModel::content>("content"),
        field<&getRaisaGoodsModel::orderImg>("orderImg"),
        field<&getRaisaGoodsModel::workUmobile>("workUmobile"),
        field<&getRaisaGoodsModel::totalAmount>("totalAmount"),
        field<&getRaisaGoodsModel::volume>("volume"),
        field<&getRaisaGoodsModel::workUrelname>("workUrelname"),
        field<&getRaisaGoodsModel::orderId>("orderId"),
        field<&getRaisaGoodsModel::workUid>("workUid"),
    };
    return table;
}
