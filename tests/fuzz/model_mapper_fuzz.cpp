// Tessaly tests — libFuzzer target: arbitrary bytes as a server answer through the record mapper.
#include "core/model/OrderRecords.h"
#include "core/model/QXUser.h"
#include "core/model/ServiceRecords.h"
#include "core/util/Money.h"

#include <QJsonDocument>

// Each input goes through the readers twice, first as UTF-8 text for the number and money readers
// and then, if it parses as JSON, as an object or array for the record mappers; every result is
// discarded, so only a crash or sanitizer report counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // fromRawData wraps libFuzzer's buffer without copying it, so these bytes must not be kept
    // past this call.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    (void)model::leadingNumber(text);
    (void)model::leadingInteger(text);
    (void)money::fixed(money::readAmount(text), 2, money::Rounding::TowardZero);

    // Malformed JSON gives a document that is neither object nor array, so both branches are
    // skipped and only the text readers ran.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject()) {
        const QJsonObject object = doc.object();
        (void)HomeMessage::fromJson(object);
        (void)QXUserCar::fromJson(object);
        (void)QXUserDetail::fromJson(object);
        (void)getRaisaGoodsModel::fromJson(object);
        (void)Order::listFromJson(object.value("ORDER_LIST"));
    } else if (doc.isArray()) {
        (void)Order::listFromJson(doc.array());
        (void)CarMessage::listFromJson(doc.array());
    }
    return 0;
}
