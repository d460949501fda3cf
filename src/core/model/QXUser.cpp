// Tessaly worker client — the key tables of the worker's records and the current worker.
#include "core/model/QXUser.h"

using model::field;

// "ID" goes to `carId` and this record's "TYPE" to `carType`. "NSURANCE" and "CAR_COMPARTMENT"
// fill the 0/1 values `insuType` and `comType`.
std::span<const model::Field<CarMessage>> CarMessage::fields() {
    static const model::Field<CarMessage> table[] = {
        field<&CarMessage::carId>("ID"),
        field<&CarMessage::carType>("TYPE"),
        field<&CarMessage::length>("LENGTH"),
        field<&CarMessage::width>("WIDTH"),
        field<&CarMessage::height>("HEIGHT"),
        field<&CarMessage::load>("LOAD"),
        field<&CarMessage::licencePlate>("LICENCE_PLATE"),
        field<&CarMessage::carLicenceUrl>("CAR_LICENCE_URL"),
        field<&CarMessage::insuType>("NSURANCE"),
        field<&CarMessage::comType>("CAR_COMPARTMENT"),
        field<&CarMessage::carImgUrl>("CAR_IMG_URL"),
        field<&CarMessage::createTime>("CREATETIME"),
        field<&CarMessage::auditTime>("AUDITTIME"),
    };
    return table;
}

// "IS_APPROVE" fills `atype` and "MARGIN" fills `MARGIN`, while QXUser's table reads the same
// "MARGIN" key into `uMargin`.
std::span<const model::Field<WORKER>> WORKER::fields() {
    static const model::Field<WORKER> table[] = {
        field<&WORKER::uid>("ID"),
        field<&WORKER::phone>("PHONE"),
        field<&WORKER::uName>("NAME"),
        field<&WORKER::uNickName>("NICKNAME"),
        field<&WORKER::uHeadImage>("HEADIMGURL"),
        field<&WORKER::uReward>("REWARD"),
        field<&WORKER::uProvince>("PROVINCE"),
        field<&WORKER::uCity>("CITY"),
        field<&WORKER::uCounty>("COUNTY"),
        field<&WORKER::uSkill>("SKILL"),
        field<&WORKER::atype>("IS_APPROVE"),
        field<&WORKER::udrivingLicenceUrl>("DRIVING_LICENCE_URL"),
        field<&WORKER::AUTONYM>("AUTONYM"),
        field<&WORKER::CARD_ID>("CARD_ID"),
        field<&WORKER::CRAD_ID_URL>("CRAD_ID_URL"),
        field<&WORKER::MARGIN>("MARGIN"),
    };
    return table;
}

// The client-only fields (uPwd, useType, uMSG_COUNT, uCar_List, uWorker, needDeposit) have no key.
std::span<const model::Field<QXUser>> QXUser::fields() {
    // Only server keys are listed, so the client-only members are never filled by this table.
    // "CRAD_ID_URL" is read exactly as spelled here.
    static const model::Field<QXUser> table[] = {
        field<&QXUser::uid>("ID"),
        field<&QXUser::uName>("NAME"),
        field<&QXUser::uNickName>("NICKNAME"),
        field<&QXUser::uHeadImage>("HEADIMGURL"),
        field<&QXUser::phone>("PHONE"),
        field<&QXUser::uReward>("REWARD"),
        field<&QXUser::uProvince>("PROVINCE"),
        field<&QXUser::uMargin>("MARGIN"),
        field<&QXUser::uCity>("CITY"),
        field<&QXUser::uCounty>("COUNTY"),
        field<&QXUser::uSkill>("SKILL"),
        field<&QXUser::TOTAL_INCOME>("TOTAL_INCOME"),
        field<&QXUser::atype>("IS_APPROVE"),
        field<&QXUser::CITY_ID>("CITY_ID"),
        field<&QXUser::EVALUATE_COUNT>("EVALUATE_COUNT"),
        field<&QXUser::LEVEL>("LEVEL"),
        field<&QXUser::AUTONYM>("AUTONYM"),
        field<&QXUser::CARD_ID>("CARD_ID"),
        field<&QXUser::CRAD_ID_URL>("CRAD_ID_URL"),
        field<&QXUser::WAGES_SUM>("WAGES_SUM"),
    };
    return table;
}

namespace {

// QStringLiteral("") gives an empty but non-null QString, unlike a default QString. These two
// fields therefore start empty rather than null, and every other member keeps its in-class initial
// value.
QXUser freshUser() {
    QXUser user;
    user.uid = QStringLiteral("");
    user.CITY_ID = QStringLiteral("");
    return user;
}

} // namespace

QXUser& QXUser::sharedUser() {
    static QXUser user = freshUser(); // created once, thread-safe
    return user;
}

// A fresh record is assigned into the existing object rather than replacing it. References taken
// earlier from sharedUser() stay valid and now see the reset values, including the client-only
// password text, vehicle list and `uWorker`.
void QXUser::resetSharedUser() {
    sharedUser() = freshUser();
}

std::span<const model::Field<EVALUATE>> EVALUATE::fields() {
    static const model::Field<EVALUATE> table[] = {
        field<&EVALUATE::EVALUATE_COUNT>("EVALUATE_COUNT"),
        field<&EVALUATE::LEVEL>("LEVEL"),
    };
    return table;
}

// "MSG_COUNT" lands in QXUserDetail::uMSG_COUNT. QXUser's own table has no such key, so the
// "WORKER_INFO" record does not fill its `uMSG_COUNT` from that table.
std::span<const model::Field<QXUserDetail>> QXUserDetail::fields() {
    static const model::Field<QXUserDetail> table[] = {
        field<&QXUserDetail::uEvaluate>("EVALUATE"),
        field<&QXUserDetail::qxUser>("WORKER_INFO"),
        field<&QXUserDetail::uMSG_COUNT>("MSG_COUNT"),
    };
    return table;
}

// "WORKER" fills an optional WORKER and "CAR_LIST" a list of CarMessage. The worker key differs
// from QXUserDetail's "WORKER_INFO".
std::span<const model::Field<QXUserCar>> QXUserCar::fields() {
    static const model::Field<QXUserCar> table[] = {
        field<&QXUserCar::uWorker>("WORKER"),
        field<&QXUserCar::CAR_LIST>("CAR_LIST"),
    };
    return table;
}
