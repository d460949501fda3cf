// Tessaly tests — the record mapper: conversions, nesting and hostile answers.
#include "core/model/OrderRecords.h"
#include "core/model/QXUser.h"
#include "core/model/ServiceRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

// A JSON parse error fails the current test and prints the text. It still returns, giving an empty
// object when the document is not an object.
QJsonObject parse(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.constData();
    return doc.object();
}

// Maps {"<key>": <json>} into an Order.
Order orderWith(const char* key, const char* json) {
    // The key is pasted in without escaping, so only plain keys work here.
    return Order::fromJson(parse(QByteArray("{\"") + key + "\":" + json + "}"));
}

// Texts are taken as they are. Numbers become their shortest decimal: 1e3 gives "1000" and 1e21
// gives all 22 digits. 9007199254740993 is 2^53+1, past a double's exact integers, yet its digits
// come back unchanged. true becomes "1". null, objects and arrays leave the field as a null
// QString.
TEST(RecordMapper, TextFieldsTakeTextsAndNumbersAsShortestDecimals) {
    struct Case {
        const char* json;
        QString expected; // null QString: left at its initial value
    };
    const Case cases[] = {
        {"\"A-17\"", "A-17"},
        {"\"\"", ""},
        {"1024", "1024"},
        {"12.5", "12.5"},
        {"0.1", "0.1"},
        {"-3", "-3"},
        {"1e3", "1000"},
        {"1e21", "1000000000000000000000"},
        {"9007199254740993", "9007199254740993"},
        {"0.30000000000000004", "0.30000000000000004"},
        {"true", "1"},
        {"null", QString()},
        {"{\"a\":1}", QString()},
        {"[1,2]", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const QString got = orderWith("ID", c.json).idStr;
        EXPECT_EQ(got, c.expected);
        // QString treats null and empty as equal, so this extra check is what separates a field
        // left unset from "".
        EXPECT_EQ(got.isNull(), c.expected.isNull());
    }
    EXPECT_TRUE(Order::fromJson(QJsonObject()).idStr.isNull());
}

// STATE is unsigned and FLOOR is signed; both drop the fraction toward zero (3.7 gives 3, "-2.9层"
// gives -2). Texts are read by the number they begin with. A text past the range saturates
// ("1e400" gives the largest quint64), but the JSON number 1e300 reads as 0. For ADDRESS_LNG, NaN,
// inf and "1e400" all read as 0.
TEST(RecordMapper, NumberFieldsTakeNumbersAndTheNumberATextBeginsWith) {
    struct Case {
        const char* key;
        const char* json;
        double expected;
    };
    const Case cases[] = {
        {"STATE", "3", 3},
        {"STATE", "\"3\"", 3},
        {"STATE", "\" 7 \"", 7},
        {"STATE", "3.7", 3},
        {"STATE", "\"1e3\"", 1000},
        {"STATE", "\"abc\"", 0},
        {"STATE", "\"3abc\"", 3},
        {"STATE", "\"12.9\"", 12},
        {"STATE", "\"99999999999999999999\"", 18446744073709551615.0},
        {"STATE", "\"1e400\"", 18446744073709551615.0},
        {"STATE", "\"inf\"", 0},
        {"STATE", "{}", 0},
        {"STATE", "[]", 0},
        {"STATE", "null", 0},
        {"STATE", "1e300", 0},
        {"FLOOR", "-4", -4},
        {"FLOOR", "\"12\"", 12},
        {"FLOOR", "\"-0\"", 0},
        {"FLOOR", "\"3楼\"", 3},
        {"FLOOR", "\" 1,200\"", 1},
        {"FLOOR", "\"-2.9层\"", -2},
        {"FLOOR", "\"三楼\"", 0},
        {"FLOOR", "\"99999999999999999999\"", 9223372036854775807.0},
        {"FLOOR", "\"-1e30\"", -9223372036854775808.0},
        {"ADDRESS_LNG", "121.4737", 121.4737},
        {"ADDRESS_LNG", "\"31.2304\"", 31.2304},
        {"ADDRESS_LNG", "\"NaN\"", 0},
        {"ADDRESS_LNG", "\"inf\"", 0},
        {"ADDRESS_LNG", "\"121.47°E\"", 121.47},
        {"ADDRESS_LNG", "\"1e400\"", 0},
        {"ADDRESS_LNG", "[1]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.json);
        const Order o = orderWith(c.key, c.json);
        // Each field is compared as a double. 18446744073709551615 rounds to 2^64 on both sides,
        // so EXPECT_DOUBLE_EQ still matches.
        const double got = QByteArray(c.key) == "STATE"   ? double(o.state)
                           : QByteArray(c.key) == "FLOOR" ? double(o.floor)
                                                          : o.addressLng;
        EXPECT_DOUBLE_EQ(got, c.expected);
    }
}

// Negative states wrap as 64-bit two's complement. -1 equals the largest quint64, which is
// kStateAll, and -2 is kStateProvisional. 2^63 is kept exactly.
TEST(RecordMapper, UnsignedStatesKeepMinusOneAndMinusTwo) {
    EXPECT_EQ(orderWith("STATE", "-1").state, Order::kStateAll);
    EXPECT_EQ(orderWith("STATE", "\"-1\"").state, Order::kStateAll);
    EXPECT_EQ(orderWith("STATE", "-2").state, Order::kStateProvisional);
    EXPECT_EQ(orderWith("STATE", "\"18446744073709551615\"").state, Order::kStateAll);
    EXPECT_EQ(orderWith("STATE", "9223372036854775808").state, quint64(1) << 63);
}

// A boxed number stays absent unless a readable value arrives. The text "5" gives 5. An object
// leaves orderId absent, and numberText of an absent value is a null QString. The number 7 in a
// text field becomes "7".
TEST(RecordMapper, BoxedNumbersAreAbsentUntilSent) {
    const auto goods = getRaisaGoodsModel::fromJson(
        parse(R"({"totalAmount":"5","volume":2.5,"orderId":{"x":1},"title":7})"));
    ASSERT_TRUE(goods.totalAmount.has_value());
    EXPECT_EQ(*goods.totalAmount, 5);
    EXPECT_EQ(model::numberText(goods.totalAmount), "5");
    EXPECT_EQ(model::numberText(goods.volume), "2.5");
    EXPECT_FALSE(goods.orderId.has_value());
    EXPECT_TRUE(model::numberText(goods.orderId).isNull());
    EXPECT_EQ(goods.title, "7");
    EXPECT_TRUE(goods.address.isNull());
}

// Nested records and list items are read by their own type's table. Unknown keys such as EXTRA are
// ignored. MESSAGE_LIST keeps only its two objects and drops 5, "text", null and [].
TEST(RecordMapper, NestedRecordsAndListsFollowTheirOwnTables) {
    const auto home = HomeMessage::fromJson(parse(R"({
        "ORDER_CNT": 12, "WAGES_SUM": "88.5",
        "CAROUSEL_LIST": [{"ID": 1, "CAROUSEL": "http://h/a.png", "EXTRA": [1, 2]},
                          {"ID": "2", "CAROUSEL": "http://h/b.png"}],
        "MESSAGE_LIST": [{"TITLE": "t"}, 5, "text", null, [], {"TITLE": "u"}],
        "ORDER": {"ID": 1024, "STATE": "3", "ORDER_TYPE": 2}})"));
    EXPECT_EQ(home.orderCount, "12");
    EXPECT_EQ(home.wagesSum, "88.5");
    ASSERT_EQ(home.CAROUSEL_LIST.size(), 2);
    EXPECT_EQ(home.CAROUSEL_LIST[0].idStr, "1");
    EXPECT_EQ(home.CAROUSEL_LIST[1].imgUrl, "http://h/b.png");
    ASSERT_EQ(home.MESSAGE_LIST.size(), 2); // the non-object elements are skipped
    EXPECT_EQ(home.MESSAGE_LIST[1].title, "u");
    ASSERT_TRUE(home.order.has_value());
    EXPECT_EQ(home.order->idStr, "1024");
    EXPECT_EQ(home.order->state, 3u);
    EXPECT_EQ(home.order->type, 2u);
    EXPECT_EQ(home.order->floor, 0); // absent: the building has a lift

    // When a key has the wrong shape, the nested record is absent and the lists are empty; no
    // error is raised.
    const auto bare =
        HomeMessage::fromJson(parse(R"({"ORDER": [1], "CAROUSEL_LIST": "x", "MESSAGE_LIST": {}})"));
    EXPECT_FALSE(bare.order.has_value());
    EXPECT_TRUE(bare.CAROUSEL_LIST.isEmpty());
    EXPECT_TRUE(bare.MESSAGE_LIST.isEmpty());
    EXPECT_FALSE(HomeMessage::fromJson(QJsonObject()).order.has_value());
}

// Elements that are not objects are dropped, and an object without ID gives a null idStr.
// fromJsonValue accepts only objects, and listFromJson accepts only arrays.
TEST(RecordMapper, ListHelpersSkipWhatIsNotAnObject) {
    const QJsonArray array =
        QJsonDocument::fromJson(R"([{"ID":1,"NAME":"a"}, 3, null, {"NAME":"b"}])").array();
    const QList<Places> places = Places::listFromJson(array);
    ASSERT_EQ(places.size(), 2);
    EXPECT_EQ(places[0].idStr, "1");
    EXPECT_TRUE(places[1].idStr.isNull());
    EXPECT_TRUE(model::listFromJson<Places>(QJsonValue("not a list")).isEmpty());
    EXPECT_FALSE(model::fromJsonValue<Places>(QJsonValue(3)).has_value());
    EXPECT_EQ(model::fromJsonValue<Places>(QJsonObject{{"NAME", "c"}})->name, "c");
}

// Each object is read on its own. orders[1] gets no title or state carried over from orders[0],
// and key order or extra keys do not matter.
TEST(RecordMapper, ObjectsWithDifferentKeysInOneListEachReadTheirOwn) {
    // Consecutive objects whose keys differ in number and position.
    const QJsonArray array = QJsonDocument::fromJson(R"([
        {"ID": 1, "TITLE": "a", "STATE": 2},
        {"FLOOR": 2, "ID": 3},
        {"AAA": 0, "ID": "4", "TITLE": "b", "ZZZ": 1},
        {"TITLE": 5, "ID": 6, "STATE": "7"},
        {}])")
                                 .array();
    const QList<Order> orders = Order::listFromJson(array);
    ASSERT_EQ(orders.size(), 5);
    EXPECT_EQ(orders[0].idStr, "1");
    EXPECT_EQ(orders[0].title, "a");
    EXPECT_EQ(orders[0].state, 2u);
    EXPECT_EQ(orders[1].idStr, "3");
    EXPECT_EQ(orders[1].floor, 2);
    EXPECT_TRUE(orders[1].title.isNull());
    EXPECT_EQ(orders[1].state, 0u);
    EXPECT_EQ(orders[2].idStr, "4");
    EXPECT_EQ(orders[2].title, "b");
    EXPECT_EQ(orders[2].floor, 0);
    EXPECT_EQ(orders[3].title, "5");
    EXPECT_EQ(orders[3].state, 7u);
    EXPECT_TRUE(orders[4].idStr.isNull());

    // An object with very many keys, then an ordinary one again.
    QJsonObject wide;
    // A 5000-key object shows the lookup still finds ID, and the plain object after it shows
    // nothing is left over from the wide one.
    for (int i = 0; i < 5000; ++i)
        wide.insert(QString("K%1").arg(i), i);
    wide.insert("ID", 77);
    EXPECT_EQ(Order::fromJson(wide).idStr, "77");
    EXPECT_EQ(Order::fromJson(QJsonObject{{"ID", 78}}).idStr, "78");
}

TEST(RecordMapper, HostileAnswersNeverBreakIt) {
    // A huge list of mixed elements.
    QJsonArray huge;
    // Every third index, 0, 3, …, 99999, is an object, which makes 33334. The last object is 99999
    // because 99999 % 3 == 0.
    for (int i = 0; i < 100000; ++i)
        huge.append(i % 3 == 0 ? QJsonValue(QJsonObject{{"ID", i}}) : QJsonValue(i));
    const auto orders = model::listFromJson<Order>(huge);
    EXPECT_EQ(orders.size(), 33334);
    EXPECT_EQ(orders.last().idStr, "99999");

    // Deep nesting where a text, a record and a list are expected.
    QByteArray deep;
    // Builds 500 levels of [{"ID": … }] around a 1. Where a text is expected (ID, ORDER_CNT) the
    // field stays null, and where a record is expected (ORDER) it stays absent. MESSAGE_LIST wraps
    // the value in one more array.
    for (int i = 0; i < 500; ++i)
        deep += "[{\"ID\":";
    deep += "1";
    for (int i = 0; i < 500; ++i)
        deep += "}]";
    const QJsonObject hostile =
        parse("{\"ID\":" + deep + ",\"ORDER\":" + deep + ",\"CAROUSEL_LIST\":" + deep +
              ",\"MESSAGE_LIST\":[" + deep + "],\"ORDER_CNT\":{\"a\":" + deep + "}}");
    const auto home = HomeMessage::fromJson(hostile);
    EXPECT_FALSE(home.order.has_value());
    EXPECT_TRUE(home.orderCount.isNull());
    ASSERT_EQ(home.CAROUSEL_LIST.size(), 1); // one object whose "ID" is yet another list
    EXPECT_TRUE(home.CAROUSEL_LIST[0].idStr.isNull());
    EXPECT_TRUE(home.MESSAGE_LIST.isEmpty()); // its one element is a list, not an object

    // Every key of every kind in one object: nothing throws, wrong kinds stay initial.
    const auto user = QXUser::fromJson(parse(
        R"({"ID":{},"NAME":[],"IS_APPROVE":{"v":2},"CITY_ID":false,"PHONE":"\u0000","LEVEL":1.5e308})"));
    // Wrong kinds leave fields at their initial value: the object ID and the array NAME give null,
    // and IS_APPROVE gives 0. CITY_ID false becomes "0", and the lone U+0000 in PHONE is kept as
    // one character.
    EXPECT_TRUE(user.uid.isNull());
    EXPECT_TRUE(user.uName.isNull());
    EXPECT_EQ(user.atype, 0u);
    EXPECT_EQ(user.CITY_ID, "0");
    EXPECT_EQ(user.phone.size(), 1);
    EXPECT_FALSE(user.LEVEL.isEmpty());
}

TEST(RecordMapper, CheckedReadersRefuseValuesTheFieldsCannotTake) {
    struct Case {
        const char* json;
        bool readable;
    };
    // The checked reader fails only when a known key holds a kind its field cannot take: an array
    // or object, or a JSON number out of range (STATE 1e30). null, blank texts and unknown keys
    // are fine. A text in a number field always reads, as the number it begins with.
    const Case cases[] = {
        {R"({"ID":"7","STATE":3,"ORDER_TYPE":"2","ADDRESS_LAT":"31.5","TITLE":12})", true},
        {R"({"ID":null,"STATE":null})", true},
        {R"({"STATE":"","ADDRESS_LNG":"  "})", true}, // a blank number reads as absent
        {R"({"UNKNOWN":[1],"OTHER":{"a":1}})", true}, // keys no field reads are ignored
        {"{}", true},
        {R"({"ID":["7"]})", false},
        {R"({"TITLE":{"value":"a"}})", false},
        {R"({"STATE":{"value":3}})", false},
        {R"({"STATE":1e30})", false},
        {R"({"ADDRESS_LAT":[31.5]})", false},
        {R"({"FLOOR":{"value":3}})", false},
        {R"({"FLOOR":[3]})", false},
        // A text in a number field is always read, by the number it begins with.
        {R"({"FLOOR":"3楼"})", true},
        {R"({"FLOOR":"三楼"})", true},
        {R"({"STATE":"待提货"})", true},
        {R"({"ADDRESS_LNG":"1,200","ADDRESS_LAT":"1e400"})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const QJsonObject object = parse(c.json);
        EXPECT_EQ(Order::fromJsonChecked(object).has_value(), c.readable);
        // The plain reader still gives a record, with what it could take.
        Order::fromJson(object);
        // The plain reader's result is thrown away; the call only has to return. Each case also
        // goes second in a list after a good record, so one bad record fails the whole list.
        const auto list = Order::listFromJsonChecked(QJsonArray{QJsonObject{{"ID", "1"}}, object});
        EXPECT_EQ(list.has_value(), c.readable);
        if (list) {
            EXPECT_EQ(list->size(), 2);
        }
    }
    // Lists: anything but a list of objects, and a nested record or list that cannot be read.
    EXPECT_EQ(Order::listFromJsonChecked(QJsonArray{}).value().size(), 0);
    // An empty array reads as zero records. Anything that is not an array, or an array holding a
    // non-object, fails. A nested record or list item that fails makes its parent fail too, even
    // though the plain reader would simply leave those fields empty.
    EXPECT_FALSE(Order::listFromJsonChecked(QJsonValue("x")).has_value());
    EXPECT_FALSE(Order::listFromJsonChecked(QJsonArray{QJsonObject{}, 3}).has_value());
    EXPECT_TRUE(HomeMessage::fromJsonChecked(parse(R"({"ORDER":{"ID":5},"MESSAGE_LIST":[{"TITLE":"a"}]})")));
    EXPECT_FALSE(HomeMessage::fromJsonChecked(parse(R"({"ORDER":{"STATE":[1]}})")));
    EXPECT_FALSE(HomeMessage::fromJsonChecked(parse(R"({"ORDER":"5"})")));
    EXPECT_FALSE(HomeMessage::fromJsonChecked(parse(R"({"MESSAGE_LIST":[{"TITLE":["a"]}]})")));
    EXPECT_FALSE(HomeMessage::fromJsonChecked(parse(R"({"MESSAGE_LIST":{"TITLE":"a"}})")));
}

TEST(RecordMapper, LeadingNumberReadsATextAsTheCLibraryDoes) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double expected; // NaN: not a number
    };
    // The longest valid prefix is read. "5.e" and "2e+" stop before an exponent that has no
    // digits, and "0x1A" reads only its 0. 1e-30 times e330 gives 1e300, 1e29 times e-330 gives
    // 1e-301, 1e-44 times e400 overflows to inf, and 1e-400 underflows to 0. "in" is too short for
    // inf and reads as 0.
    const Case cases[] = {
        {"3", 3},
        {"3楼", 3},
        {"1,200", 1},
        {"  \t-12.5元", -12.5},
        {"+.5", 0.5},
        {"5.", 5},
        {"5.e", 5},
        {"1e3x", 1000},
        {"1E-2", 0.01},
        {"2e", 2},
        {"2e+", 2},
        {"-0", 0},
        {".", 0},
        {"-", 0},
        {"e5", 0},
        {"abc", 0},
        {"", 0},
        {"三楼", 0},
        {"0x1A", 0},
        {"\u00a0 7", 0}, // only the C library's white space is skipped
        {"1e400", inf},
        {"-1e400", -inf},
        {"0.000000000000000000000000000001e330", 1e300},
        {"100000000000000000000000000000e-330", 1e-301},
        {"1e-400", 0},
        {"1e99999999999999999999", inf},
        {"0.00000000000000000000000000000000000000000001e400", inf},
        {"inf", inf},
        {"-Infinity", -inf},
        {"INFx", inf},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"NaN(1)", std::numeric_limits<double>::quiet_NaN()},
        {"in", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // UTF-8 decoding is needed because several cases hold Chinese characters or U+00A0.
        const double got = model::leadingNumber(QString::fromUtf8(c.text));
        // NaN never equals itself, so it is checked with isnan instead.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << got;
        else
            EXPECT_DOUBLE_EQ(got, c.expected);
    }
}

// The integer fields read digit texts exactly, not through a double. "9223372036854775807层" is the
// qint64 maximum, and one past it saturates. For STATE, "18446744073709551614单" wraps to
// kStateProvisional, "-1.5" truncates to -1 and so kStateAll, and "1e19" fits since it is below
// 2^64.
TEST(RecordMapper, IntegerFieldsReadLargeTextsExactlyAndSaturate) {
    EXPECT_EQ(orderWith("FLOOR", "\"9223372036854775807层\"").floor, std::numeric_limits<qint64>::max());
    EXPECT_EQ(orderWith("FLOOR", "\"9223372036854775808\"").floor, std::numeric_limits<qint64>::max());
    EXPECT_EQ(orderWith("FLOOR", "\"-99999999999999999999\"").floor, std::numeric_limits<qint64>::min());
    EXPECT_EQ(orderWith("FLOOR", "\"1e300\"").floor, std::numeric_limits<qint64>::max());
    EXPECT_EQ(orderWith("STATE", "\"18446744073709551614单\"").state, Order::kStateProvisional);
    EXPECT_EQ(orderWith("STATE", "\"-2\"").state, Order::kStateProvisional);
    EXPECT_EQ(orderWith("STATE", "\"-1.5\"").state, Order::kStateAll);
    EXPECT_EQ(orderWith("STATE", "\"1e19\"").state, 10000000000000000000ull);
    EXPECT_EQ(orderWith("STATE", "\"99999999999999999999\"").state, std::numeric_limits<quint64>::max());
}

TEST(RecordMapper, BoxedNumbersReadTheNumberATextBeginsWith) {
    const auto goods =
        getRaisaGoodsModel::fromJsonChecked(parse(R"({"totalAmount":"5件","volume":"abc","orderId":" "})"));
    // "5件" reads 5, and "abc" reads a present 0, unlike a blank text. The checked reader still
    // refuses an array.
    ASSERT_TRUE(goods.has_value());
    EXPECT_EQ(model::numberText(goods->totalAmount), "5");
    EXPECT_EQ(model::numberText(goods->volume), "0");
    EXPECT_FALSE(goods->orderId.has_value()) << "a blank text is no number at all";
    EXPECT_FALSE(getRaisaGoodsModel::fromJsonChecked(parse(R"({"volume":["1"]})")).has_value());
}

TEST(RecordMapper, AnOddFloorTextNoLongerFailsItsList) {
    // Floor texts with trailing characters read by their leading number, so the list is accepted.
    // "3楼" gives 3, and "1,200" gives 1 because the comma ends the number.
    const auto orders = Order::listFromJsonChecked(QJsonDocument::fromJson(R"([
        {"ID": "1", "FLOOR": "3楼", "STATE": 0},
        {"ID": "2", "FLOOR": "1,200", "STATE": "1"},
        {"ID": "3", "FLOOR": 4}])")
                                                       .array());
    ASSERT_TRUE(orders.has_value());
    ASSERT_EQ(orders->size(), 3);
    EXPECT_EQ(orders->at(0).floor, 3);
    EXPECT_EQ(orders->at(1).floor, 1);
    EXPECT_EQ(orders->at(1).state, 1u);
    EXPECT_EQ(orders->at(2).floor, 4);
}

TEST(RecordMapper, WholeNumbersFromOutsideNeverTruncateOrSaturate) {
    struct Case {
        const char* json; // the value of "v"
        std::optional<qint64> expected;
    };
    // wholeNumber gives a value only when it is exact. A JSON number must be integral and within
    // qint64, so 1024.0 passes while 0.9 and 2^63 do not. A text is read by its leading integer
    // but gives nothing on overflow instead of saturating. Texts with no digits, booleans, null,
    // arrays and objects give nothing.
    const Case cases[] = {
        {"0", 0},
        {"-3", -3},
        {"1024.0", 1024},
        {"9007199254740993", 9007199254740993},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"1e19", std::nullopt},
        {"-1e300", std::nullopt},
        {"0.9", std::nullopt},
        {"-0.5", std::nullopt},
        {"\"77abc\"", 77},
        {"\" -12\"", -12},
        {"\"9223372036854775807\"", std::numeric_limits<qint64>::max()},
        {"\"-9223372036854775808\"", std::numeric_limits<qint64>::min()},
        {"\"9223372036854775808\"", std::nullopt},
        {"\"99999999999999999999\"", std::nullopt},
        {"\"abc\"", std::nullopt},
        {"\"\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[1]", std::nullopt},
        {"{\"value\":1}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(model::wholeNumber(parse(QByteArray("{\"v\":") + c.json + "}").value("v")), c.expected);
    }
}

} // namespace
