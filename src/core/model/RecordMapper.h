// Tessaly worker client — the one mapper that fills any server record from a JSON answer object.
#pragma once

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>
#include <span>
#include <type_traits>

// How a record takes part:
//
//   struct Places : model::Record<Places> {
//       QString idStr;
//       QString name;
//       static std::span<const model::Field<Places>> fields();   // the table, defined in the .cpp:
//   };
//   std::span<const model::Field<Places>> Places::fields() {
//       static const model::Field<Places> table[] = {
//           model::field<&Places::idStr>("ID"), model::field<&Places::name>("NAME")};
//       return table;
//   }
//
// and then, anywhere:
//   Places p = Places::fromJson(obj);                        // or model::fromJson<Places>(obj)
//   std::optional<Places> q = Places::fromJsonValue(value);  // nullopt unless value is an object
//   QList<Places> list = Places::listFromJson(array);        // or model::listFromJson<Places>(value)
//
// Conversions (the screens rely on them):
//   - text field:   a JSON text as is; a JSON number as its shortest decimal text (1024 -> "1024",
//                   12.5 -> "12.5"); true/false as "1"/"0".
//   - number field (quint64, qint64, double, bool, model::Number): a JSON number, or a JSON text read as
//                   the number it begins with, as the C library reads it ("3" and " 12.5 " as they spell,
//                   "3楼" as 3, "1,200" as 1, "abc" as 0; see leadingNumber). Integer fields truncate a
//                   fraction toward zero and saturate at their range; -1 in an unsigned field is its largest
//                   value. A text whose number no double holds ("1e400", "nan") reads 0: no screen can place
//                   or show it. A blank text reads as absent.
//   - record field (std::optional<R>): a JSON object, mapped by R's own table.
//   - list field (QList<R>): a JSON array; elements that are not objects are skipped.
// An absent key, a JSON null or a value of any other kind leaves the field at its initial value.
// The mapper never throws and never asserts on what the server sends.
//
// The checked readers (fromJsonChecked, listFromJsonChecked) give nullopt instead when a key that a field
// reads holds a value of a kind the field cannot take (a list or an object for a text or a number, a JSON
// number beyond an integer field's range, anything but an object for a record, anything but a list of
// objects for a list): an answer whose rows would be blank is a failure, not a blank page. Every text is
// of a kind a number field takes, so one odd text ("3楼") never fails a whole page.

namespace model {

// A boxed number that may be absent (nil until the server sends one).
using Number = std::optional<double>;

// The answer is read through Qt's CBOR view of the parsed JSON (it shares the parsed data and lets keys be
// compared without copying them out).
template <class R> struct Field {
    QLatin1StringView key;
    // Stores the value; false when it is of a kind the field cannot take (the field is then left as it was).
    bool (*read)(R& record, const QCborValue& value);
};

// The shortest decimal text that reads back as the same double (1024 -> "1024", 0.1 -> "0.1"),
// never in exponent form.
QString decimalText(double number);

// The text of a boxed number: null QString when absent, else decimalText().
QString numberText(const Number& number);

// The number a text begins with, as the C library's strtod reads it: leading white space, a sign, digits
// with at most one decimal point and an optional exponent, or the words "inf", "infinity" and "nan" in any
// case; whatever follows is ignored. "3楼" is 3, "1,200" is 1, "abc" and "" are 0, "1e400" is infinite and
// "1e-400" is 0. Only decimal is read: "0x1A" is 0.
double leadingNumber(QStringView text);

// The leading integer of a text, as a C library reads it: white space, an optional sign, digits;
// anything after them is ignored; 0 when there are none. Saturates at the qint64 range.
qint64 leadingInteger(QStringView text);

// A whole number from outside (a code's or an answer's id or flag): a JSON number that is finite, has no
// fraction and lies in the qint64 range, or a text whose leading integer (read as leadingInteger reads it)
// has at least one digit and fits the range; nullopt for anything else (no truncation, no saturation).
std::optional<qint64> wholeNumber(const QJsonValue& value);

namespace detail {

// A JSON number, true/false as 1/0, or the finite number a text begins with (0 when it has none or it is
// not finite); nullopt for any other kind.
std::optional<double> numericValue(const QCborValue& value);
// The same for integer fields: exact for integers that arrived as integers or texts of digits, a fraction
// truncated toward zero; a JSON number beyond the range is nullopt, a text's number saturates.
std::optional<qint64> integerValue(const QCborValue& value);

bool readInto(const QCborValue& value, QString& out);
bool readInto(const QCborValue& value, quint64& out);
bool readInto(const QCborValue& value, qint64& out);
bool readInto(const QCborValue& value, double& out);
bool readInto(const QCborValue& value, bool& out);
bool readInto(const QCborValue& value, Number& out);

// Fills the record; false when some value could not be taken (see the checked readers).
template <class R> bool mapInto(R& record, const QCborMap& object);

// A record's server keys -> the position of the field in its table that reads each one.
using KeyIndex = QHash<QString, int>;
KeyIndex makeKeyIndex(std::span<const QLatin1StringView> keys);

// The keys of the last object a record was read from, by position, with the field each one feeds.
// Answers of one kind list the same keys in the same order, so most keys are recognised by comparing
// them in place with the remembered one; only a new key is copied out and looked up.
struct KeyLayout {
    QList<std::pair<QCborValue, int>> entries;
};

template <class R> KeyLayout& keyLayoutOf() {
    thread_local KeyLayout layout;
    return layout;
}

int fieldAt(const KeyIndex& index, KeyLayout& layout, qsizetype position, const QCborValue& key);

template <class R> const KeyIndex& keyIndexOf() {
    static const KeyIndex index = [] {
        QList<QLatin1StringView> keys;
        for (const Field<R>& f : R::fields())
            keys.append(f.key);
        return makeKeyIndex(keys);
    }();
    return index;
}

template <class R>
bool readInto(const QCborValue& value, std::optional<R>& out) requires(!std::is_arithmetic_v<R>) {
    if (!value.isMap())
        return false;
    R record{};
    const bool readable = mapInto(record, value.toMap());
    out = std::move(record);
    return readable;
}

// The records of the array's objects; `readable` (when given) turns false at an element that is no object
// or an object with an unreadable value.
template <class R> QList<R> mapArray(const QCborArray& array, bool* readable = nullptr) {
    QList<R> list;
    list.reserve(array.size());
    for (auto it = array.constBegin(), end = array.constEnd(); it != end; ++it) {
        const QCborValueConstRef element = *it;
        if (element.isMap()) {
            if (!mapInto(list.emplace_back(), element.toMap()) && readable)
                *readable = false;
        } else if (readable) {
            *readable = false;
        }
    }
    return list;
}

template <class R> bool readInto(const QCborValue& value, QList<R>& out) {
    if (!value.isArray())
        return false;
    bool readable = true;
    out = mapArray<R>(value.toArray(), &readable);
    return readable;
}

template <class R> bool mapInto(R& record, const QCborMap& object) {
    bool readable = true;
    const auto fields = R::fields();
    const KeyIndex& index = keyIndexOf<R>();
    KeyLayout& layout = keyLayoutOf<R>();
    qsizetype position = 0;
    for (auto it = object.constBegin(), end = object.constEnd(); it != end; ++it, ++position) {
        const auto key = it.key();
        int at;
        if (position < layout.entries.size() && key == layout.entries[position].first)
            at = layout.entries[position].second;
        else
            at = fieldAt(index, layout, position, key);
        if (at < 0)
            continue;
        const QCborValue value = it.value();
        if (!value.isNull() && !fields[at].read(record, value))
            readable = false;
    }
    return readable;
}

template <auto Member> struct MemberOf;
template <class R, class T, T R::*M> struct MemberOf<M> {
    using Record = R;
    using Type = T;
};

} // namespace detail

// One row of a record's table: the member and the server key it is read from.
template <auto Member> constexpr auto field(const char* key) {
    using R = typename detail::MemberOf<Member>::Record;
    return Field<R>{QLatin1StringView(key), [](R& record, const QCborValue& value) {
                        return detail::readInto(value, record.*Member);
                    }};
}

// A record filled from one answer object (fields without a key in it keep their initial values).
template <class R> R fromJson(const QJsonObject& object) {
    R record{};
    detail::mapInto(record, QCborMap::fromJsonObject(object));
    return record;
}

// A record from a JSON value; nullopt unless the value is an object.
template <class R> std::optional<R> fromJsonValue(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    return fromJson<R>(value.toObject());
}

// The records of a JSON array, one per object element (other elements are skipped).
template <class R> QList<R> listFromJson(const QJsonArray& array) {
    return detail::mapArray<R>(QCborArray::fromJsonArray(array));
}

// The same from any JSON value: an empty list unless it is an array.
template <class R> QList<R> listFromJson(const QJsonValue& value) {
    return value.isArray() ? listFromJson<R>(value.toArray()) : QList<R>();
}

// The record of an answer object; nullopt when a value it reads cannot be taken (see above).
template <class R> std::optional<R> fromJsonChecked(const QJsonObject& object) {
    R record{};
    if (!detail::mapInto(record, QCborMap::fromJsonObject(object)))
        return std::nullopt;
    return record;
}

// The records of a JSON list; nullopt unless it is a list of objects whose values can all be taken.
template <class R> std::optional<QList<R>> listFromJsonChecked(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    bool readable = true;
    QList<R> list = detail::mapArray<R>(QCborArray::fromJsonArray(value.toArray()), &readable);
    if (!readable)
        return std::nullopt;
    return list;
}

// Base of every server record: gives it the fromJson family as static members.
template <class R> struct Record {
    static R fromJson(const QJsonObject& object) { return model::fromJson<R>(object); }
    static std::optional<R> fromJsonValue(const QJsonValue& value) { return model::fromJsonValue<R>(value); }
    static QList<R> listFromJson(const QJsonArray& array) { return model::listFromJson<R>(array); }
    static QList<R> listFromJson(const QJsonValue& value) { return model::listFromJson<R>(value); }
    static std::optional<R> fromJsonChecked(const QJsonObject& object) {
        return model::fromJsonChecked<R>(object);
    }
    static std::optional<QList<R>> listFromJsonChecked(const QJsonValue& value) {
        return model::listFromJsonChecked<R>(value);
    }
};

} // namespace model
