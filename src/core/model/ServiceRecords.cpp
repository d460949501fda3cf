// Tessaly worker client — the key tables of the money, message, place, help and upgrade records.
#include "core/model/ServiceRecords.h"

using model::field;

// The table is a function-local static, built once on first call, and the returned span points
// into it for the rest of the run. keyIndexOf<MoneyRecord> builds its key index from it once, so a
// row's position here is the index that a server key maps to. "TYPE" feeds a quint64: a text "1"
// reads as 1, -1 reads as the largest value, and a missing TYPE leaves 0.
std::span<const model::Field<MoneyRecord>> MoneyRecord::fields() {
    static const model::Field<MoneyRecord> table[] = {
        field<&MoneyRecord::recordId>("ID"),
        field<&MoneyRecord::money>("MONEY"),
        field<&MoneyRecord::transactionTime>("TRANSACTION_TIME"),
        field<&MoneyRecord::remainder>("REMAINDER"),
        field<&MoneyRecord::type>("TYPE"),
    };
    return table;
}

// Every field here is text, so a JSON number 12.5 under "MONEY" arrives as "12.5" and true as "1".
// A list or object under any key leaves that field empty and makes fromJsonChecked give nullopt.
std::span<const model::Field<MoneyRecordDetail>> MoneyRecordDetail::fields() {
    static const model::Field<MoneyRecordDetail> table[] = {
        field<&MoneyRecordDetail::title>("TITLE"),
        field<&MoneyRecordDetail::money>("MONEY"),
        field<&MoneyRecordDetail::deductMoney>("DEDUCT_MONEY"),
        field<&MoneyRecordDetail::transactionNote>("TRANSACTION_NOTE"),
        field<&MoneyRecordDetail::orderCode>("ORDER_CODE"),
        field<&MoneyRecordDetail::transactionTime>("TRANSACTION_TIME"),
        field<&MoneyRecordDetail::remainder>("REMAINDER"),
    };
    return table;
}

// TYPE is numeric here, so "3" and 3 both read as 3 and "abc" reads as 0.
std::span<const model::Field<QXMessage>> QXMessage::fields() {
    static const model::Field<QXMessage> table[] = {
        field<&QXMessage::ID>("ID"),
        field<&QXMessage::TITLE>("TITLE"),
        field<&QXMessage::TYPE>("TYPE"),
        field<&QXMessage::CREATE_TIME>("CREATE_TIME"),
    };
    return table;
}

// TYPE and STATUS are text in this record, so a numeric 2 from the server reads as "2", the
// spelling the header's values compare against.
std::span<const model::Field<QXMessageDetail>> QXMessageDetail::fields() {
    static const model::Field<QXMessageDetail> table[] = {
        field<&QXMessageDetail::ID>("ID"),
        field<&QXMessageDetail::TITLE>("TITLE"),
        field<&QXMessageDetail::CONTENT>("CONTENT"),
        field<&QXMessageDetail::TYPE>("TYPE"),
        field<&QXMessageDetail::CREATE_TIME>("CREATE_TIME"),
        field<&QXMessageDetail::STATUS>("STATUS"),
    };
    return table;
}

std::span<const model::Field<Places>> Places::fields() {
    static const model::Field<Places> table[] = {
        field<&Places::idStr>("ID"),
        field<&Places::name>("NAME"),
    };
    return table;
}

// typeName has no row, so the mapper never writes it; it stays empty until the help screen sets
// it. "CREATE_TIME" fills creatTime.
std::span<const model::Field<Help>> Help::fields() {
    static const model::Field<Help> table[] = {
        field<&Help::idStr>("ID"),
        field<&Help::question>("QUESTION"),
        field<&Help::answer>("ANSWER"),
        field<&Help::creatTime>("CREATE_TIME"),
    };
    return table;
}

// FLAG and UPGRADE stay text; a numeric 0 arrives as "0", and the caller turns it back with
// leadingInteger.
std::span<const model::Field<UpgradeMessage>> UpgradeMessage::fields() {
    static const model::Field<UpgradeMessage> table[] = {
        field<&UpgradeMessage::FLAG>("FLAG"), field<&UpgradeMessage::VERSION_CODE>("VERSION_CODE"),
        field<&UpgradeMessage::NAME>("NAME"), field<&UpgradeMessage::UPGRADE>("UPGRADE"),
        field<&UpgradeMessage::URL>("URL"),   field<&UpgradeMessage::DESCRIPTION>("DESCRIPTION"),
    };
    return table;
}
