// Tessaly tests — the records: their key tables, the current worker and the picked place.
#include "core/model/OrderRecords.h"
#include "core/model/PlaceData.h"
#include "core/model/QXUser.h"
#include "core/model/ServiceRecords.h"
#include "core/model/UserImage.h"

#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Unlike the mapper tests' parse, this one is silent: invalid JSON just gives an empty object.
QJsonObject parse(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// Checks that a record type's field table has the given number of entries, each with a non-empty
// key that is unique within the table and a reader.
template <class R> void expectTable(const char* name, qsizetype entries) {
    SCOPED_TRACE(name);
    const auto fields = R::fields();
    EXPECT_EQ(qsizetype(fields.size()), entries);
    QSet<QString> keys;
    for (const auto& f : fields) {
        EXPECT_FALSE(f.key.isEmpty());
        EXPECT_FALSE(keys.contains(f.key)) << f.key.data();
        keys.insert(f.key);
        EXPECT_NE(f.read, nullptr);
    }
}

// The counts pin each table's size, so a key added or removed without updating its count shows
// here.
TEST(Records, EachTableHasOneKeyPerServerField) {
    expectTable<Order>("Order", 36);
    expectTable<MessageItem>("MessageItem", 4);
    expectTable<HomeMessage>("HomeMessage", 5);
    expectTable<MessageDetail>("MessageDetail", 5);
    expectTable<getRaisaGoodsModel>("getRaisaGoodsModel", 11);
    expectTable<QXUser>("QXUser", 20);
    expectTable<QXUserDetail>("QXUserDetail", 3);
    expectTable<EVALUATE>("EVALUATE", 2);
    expectTable<WORKER>("WORKER", 16);
    expectTable<QXUserCar>("QXUserCar", 2);
    expectTable<CarMessage>("CarMessage", 13);
    expectTable<MoneyRecord>("MoneyRecord", 5);
    expectTable<MoneyRecordDetail>("MoneyRecordDetail", 7);
    expectTable<QXMessage>("QXMessage", 4);
    expectTable<QXMessageDetail>("QXMessageDetail", 6);
    expectTable<Places>("Places", 2);
    expectTable<Help>("Help", 4);
    expectTable<UpgradeMessage>("UpgradeMessage", 6);
}

// Each key gets its own value, so a key read into the wrong field shows. COTENT is read into
// content, TYPE into kind and ORDER_TYPE into type. The numbers 48 and 120.5 become texts, and the
// text "31.25" becomes a double.
TEST(Records, OrderReadsEveryKeyOfItsMap) {
    // Every key of the map with a value of its own, so a key read into the wrong field shows.
    const Order o = Order::fromJson(parse(R"({
        "ID":"7","TITLE":"沙发","STATE":1,"COTENT":"ct","CREATE_TIME":"2026-12-01 10:00:00","ORDER_NO":"N1",
        "VALIDITY_PERIOD":48,"DELIVERY_PERIOD":"d","INSTALL_PERIOD":"i","GET_TIME":"g","ORDER_IMG":"u",
        "WAGES":120.5,"TYPE":9,"PROVINCE_NAME":"p","CITY_NAME":"c2","COUNTY_NAME":"k","SET_CONTACTS":"sc",
        "SET_PHONE":"sp","SET_ADDRESS":"sa","SET_PROVINCE":"spr","SET_CITY":"sci","SET_COUNTY":"sco",
        "GET_CONTACTS":"gc","GET_PHONE":"gp","GET_ADDRESS":"ga","GET_PROVINCE":"gpr","GET_CITY":"gci",
        "GET_COUNTY":"gco","ADDRESS_LNG":121.5,"ADDRESS_LAT":"31.25","INTEGRAL":-3,"FLOOR":"6",
        "ORDER_TYPE":"4","OPERATE_TIME":"o","NOW_TIME":"n","VOLUME":1.2})"));
    EXPECT_EQ(o.idStr, "7");
    EXPECT_EQ(o.title, "沙发");
    EXPECT_EQ(o.state, 1u);
    EXPECT_EQ(o.content, "ct");
    EXPECT_EQ(o.createTime, "2026-12-01 10:00:00");
    EXPECT_EQ(o.orderNo, "N1");
    EXPECT_EQ(o.validityPeriod, "48");
    EXPECT_EQ(o.deliveryPeriod, "d");
    EXPECT_EQ(o.installPeriod, "i");
    EXPECT_EQ(o.getTime, "g");
    EXPECT_EQ(o.orderImgUrl, "u");
    EXPECT_EQ(o.wages, "120.5");
    EXPECT_EQ(o.kind, 9u);
    EXPECT_EQ(o.provinceName, "p");
    EXPECT_EQ(o.cityName, "c2");
    EXPECT_EQ(o.countyName, "k");
    EXPECT_EQ(o.setContacts, "sc");
    EXPECT_EQ(o.setPhone, "sp");
    EXPECT_EQ(o.setAddress, "sa");
    EXPECT_EQ(o.setProvince, "spr");
    EXPECT_EQ(o.setCity, "sci");
    EXPECT_EQ(o.setCounty, "sco");
    EXPECT_EQ(o.getContacts, "gc");
    EXPECT_EQ(o.getPhone, "gp");
    EXPECT_EQ(o.getAddress, "ga");
    EXPECT_EQ(o.getProvince, "gpr");
    EXPECT_EQ(o.getCity, "gci");
    EXPECT_EQ(o.getCounty, "gco");
    EXPECT_DOUBLE_EQ(o.addressLng, 121.5);
    EXPECT_DOUBLE_EQ(o.addressLat, 31.25);
    EXPECT_EQ(o.integral, -3);
    EXPECT_EQ(o.floor, 6);
    EXPECT_EQ(o.type, 4u);
    EXPECT_EQ(o.operateTime, "o");
    EXPECT_EQ(o.nowTime, "n");
    EXPECT_EQ(o.volume, "1.2");
    // 36 keys above, 36 fields in the table: none is left unchecked.
    EXPECT_EQ(Order::fields().size(), 36u);
}

TEST(Records, WorkerAnswers) {
    // WORKER is read as a nested user. The text "2" in IS_APPROVE gives atype 2, NSURANCE gives
    // insuType, CAR_COMPARTMENT gives comType, and LOAD 1.5 gives the text "1.5".
    const auto car = QXUserCar::fromJson(parse(R"({
        "WORKER": {"ID": 9, "IS_APPROVE": "2", "DRIVING_LICENCE_URL": "http://h/l.png", "MARGIN": 500},
        "CAR_LIST": [{"ID": 1, "TYPE": 3, "NSURANCE": 1, "CAR_COMPARTMENT": "1", "LICENCE_PLATE": "沪A1"},
                     {"ID": 2, "LOAD": 1.5}]})"));
    ASSERT_TRUE(car.uWorker.has_value());
    EXPECT_EQ(car.uWorker->uid, "9");
    EXPECT_EQ(car.uWorker->atype, 2u);
    EXPECT_EQ(car.uWorker->MARGIN, "500");
    ASSERT_EQ(car.CAR_LIST.size(), 2);
    EXPECT_EQ(car.CAR_LIST[0].insuType, 1u);
    EXPECT_EQ(car.CAR_LIST[0].comType, 1u);
    EXPECT_EQ(car.CAR_LIST[1].load, "1.5");

    // The vehicle form edits a copy; the listed vehicle stays as it was.
    CarMessage copy = car.CAR_LIST[0];
    // TYPE of a car item is read into carType.
    EXPECT_EQ(copy.carType, 3u);
    copy.licencePlate = "京B2";
    EXPECT_EQ(car.CAR_LIST[0].licencePlate, "沪A1");

    const auto detail =
        QXUserDetail::fromJson(parse(R"({"MSG_COUNT": 3, "WORKER_INFO": {"ID": "5", "SKILL": 2}})"));
    // Without an EVALUATE key, uEvaluate stays absent. WORKER_INFO is read into qxUser, and the
    // number SKILL becomes the text "2".
    EXPECT_FALSE(detail.uEvaluate.has_value());
    EXPECT_EQ(detail.uMSG_COUNT, "3");
    ASSERT_TRUE(detail.qxUser.has_value());
    EXPECT_EQ(detail.qxUser->uSkill, "2");
    EXPECT_EQ(QXUserDetail::fromJson(parse(R"({"EVALUATE": {"EVALUATE_COUNT": 4, "LEVEL": "5"}})"))
                  .uEvaluate->LEVEL,
              "5");

    const auto user =
        QXUser::fromJson(parse(R"({"ID":1,"IS_APPROVE":"2","CITY_ID":310100,"NEED_DEPOSIT":"Y"})"));
    // CITY_ID 310100 is kept as its digits. uPwd is null because the answer has no key for it.
    EXPECT_EQ(user.atype, 2u);
    EXPECT_EQ(user.CITY_ID, "310100");
    EXPECT_FALSE(user.needDeposit); // set by the screen, never by the mapper
    EXPECT_TRUE(user.uPwd.isNull());
}

// sharedUser returns the same object on every call, and resetSharedUser resets it in place. A held
// reference therefore sees the reset: uid and CITY_ID become empty but not null, uName null,
// numbers 0, and the car list is cleared.
TEST(Records, TheCurrentWorkerIsOneRecordStartingEmpty) {
    QXUser& first = QXUser::sharedUser();
    EXPECT_EQ(&first, &QXUser::sharedUser());
    QXUser::resetSharedUser();
    EXPECT_TRUE(first.uid.isEmpty());
    EXPECT_FALSE(first.uid.isNull());
    EXPECT_FALSE(first.CITY_ID.isNull());
    EXPECT_TRUE(first.uName.isNull());
    EXPECT_EQ(first.atype, 0u);
    EXPECT_EQ(first.useType, 0u);
    EXPECT_FALSE(first.needDeposit);
    EXPECT_FALSE(first.uWorker.has_value());

    first.uid = "42";
    first.uCar_List.append(CarMessage{});
    EXPECT_EQ(QXUser::sharedUser().uid, "42");
    QXUser::resetSharedUser();
    EXPECT_EQ(QXUser::sharedUser().uid, "");
    EXPECT_TRUE(QXUser::sharedUser().uCar_List.isEmpty());
}

TEST(Records, OtherAnswers) {
    // MONEY is kept as text with its sign, and a missing TYPE gives 0.
    const auto money = MoneyRecord::fromJson(parse(R"({"ID":3,"MONEY":"-20.00","TYPE":1,"REMAINDER":80})"));
    EXPECT_EQ(money.type, 1u);
    EXPECT_TRUE(money.money.startsWith('-'));
    EXPECT_EQ(money.remainder, "80");
    EXPECT_EQ(MoneyRecord::fromJson(parse(R"({"MONEY":"5"})")).type, 0u);

    // QXMessageDetail keeps TYPE and STATUS as texts, while QXMessage reads its TYPE as a number,
    // so "1" gives 1.
    const auto message = QXMessageDetail::fromJson(parse(R"({"TYPE":2,"STATUS":"1","ID":8})"));
    EXPECT_EQ(message.TYPE, "2");
    EXPECT_EQ(message.STATUS, "1");
    EXPECT_EQ(QXMessage::fromJson(parse(R"({"TYPE":"1"})")).TYPE, 1u);

    const auto help =
        Help::fromJson(parse(R"({"ID":1,"QUESTION":"q","ANSWER":"a","CREATE_TIME":"t","TYPE_NAME":"x"})"));
    // CREATE_TIME is read into creatTime. TYPE_NAME is not in Help's four-key table, so typeName
    // stays null.
    EXPECT_EQ(help.creatTime, "t");
    EXPECT_TRUE(help.typeName.isNull());

    const auto upgrade =
        UpgradeMessage::fromJson(parse(R"({"FLAG":0,"UPGRADE":"1","DESCRIPTION":"新版本"})"));
    EXPECT_EQ(upgrade.FLAG, "0");
    // UPGRADE is stored as text and turned into a number with leadingInteger.
    EXPECT_EQ(model::leadingInteger(upgrade.UPGRADE), 1);
    EXPECT_TRUE(upgrade.URL.isNull());
    EXPECT_EQ(model::leadingInteger(UpgradeMessage{}.FLAG), 0); // a missing FLAG counts as 0

    const auto detail =
        MoneyRecordDetail::fromJson(parse(R"({"ORDER_CODE":20161213001,"DEDUCT_MONEY":0.5})"));
    // 20161213001 is past the 32-bit range but comes back with all its digits.
    EXPECT_EQ(detail.orderCode, "20161213001");
    EXPECT_EQ(detail.deductMoney, "0.5");
}

TEST(Records, PlaceDataAndPhotoSlots) {
    // shareInstance returns one object, and clearData sets its fields back to null QStrings.
    PlaceData& place = PlaceData::shareInstance();
    EXPECT_EQ(&place, &PlaceData::shareInstance());
    place.provinceId = "31";
    place.countryName = "黄浦区";
    place.clearData();
    EXPECT_TRUE(PlaceData::shareInstance().provinceId.isNull());
    EXPECT_TRUE(PlaceData::shareInstance().countryName.isNull());

    // A UserImage built with true keeps isNew, its image and empty name texts; a default one has
    // isNew false.
    const UserImage slot(true, QImage(4, 4, QImage::Format_RGB32), "", "");
    EXPECT_TRUE(slot.isNew);
    EXPECT_EQ(slot.image.width(), 4);
    EXPECT_TRUE(slot.imageName.isEmpty());
    EXPECT_FALSE(UserImage().isNew);
}

TEST(Records, LeadingIntegerReadsLikeTheCLibrary) {
    struct Case {
        const char* text;
        qint64 expected;
    };
    // Leading white space and one sign are taken, then digits up to the first non-digit: "12.9"
    // gives 12 and "\t 5 6" gives 5. The result saturates at the qint64 bounds, and a text with no
    // digits gives 0.
    const Case cases[] = {{"2", 2},      {" -7x", -7},
                          {"+3", 3},     {"abc", 0},
                          {"", 0},       {"12.9", 12},
                          {"-", 0},      {"99999999999999999999", INT64_MAX},
                          {"\t 5 6", 5}, {"-99999999999999999999", INT64_MIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(model::leadingInteger(QString::fromUtf8(c.text)), c.expected);
    }
}

} // namespace
