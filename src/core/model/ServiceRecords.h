// Tessaly worker client — the remaining server records: money movements, personal messages, places,
// help questions and the upgrade answer.
#pragma once

#include "core/model/RecordMapper.h"

// An element of "RECORD_LIST" of "center/getMoneyRecords".
struct MoneyRecord : model::Record<MoneyRecord> {
    QString recordId;        // "ID"
    QString money;           // "MONEY", signed amount; a leading "-" is money going out
    QString transactionTime; // "TRANSACTION_TIME"
    QString remainder;       // "REMAINDER"
    quint64 type = 0;        // "TYPE": 1 order completed, anything else a withdrawal

    static std::span<const model::Field<MoneyRecord>> fields();
};

// The "RECORD" object of "center/getRecordDetail".
struct MoneyRecordDetail : model::Record<MoneyRecordDetail> {
    QString title;           // "TITLE"
    QString money;           // "MONEY"
    QString deductMoney;     // "DEDUCT_MONEY"
    QString transactionNote; // "TRANSACTION_NOTE"
    QString orderCode;       // "ORDER_CODE"
    QString transactionTime; // "TRANSACTION_TIME"
    QString remainder;       // "REMAINDER"

    static std::span<const model::Field<MoneyRecordDetail>> fields();
};

// An element of "MSG_LIST" of "center/userMsgs".
struct QXMessage : model::Record<QXMessage> {
    QString ID;
    QString TITLE;
    quint64 TYPE = 0; // QXHelper::textByMessageType
    QString CREATE_TIME;

    static std::span<const model::Field<QXMessage>> fields();
};

// The "MSG_DETAIL" object of "center/userMsgDetail".
struct QXMessageDetail : model::Record<QXMessageDetail> {
    QString ID;
    QString TITLE;
    QString CONTENT;
    QString TYPE; // "2": a binding request the worker answers
    QString CREATE_TIME;
    QString STATUS; // binding request: "0" pending, "1" agreed, "2" refused

    static std::span<const model::Field<QXMessageDetail>> fields();
};

// One province, city or county.
struct Places : model::Record<Places> {
    QString idStr; // "ID"
    QString name;  // "NAME"

    static std::span<const model::Field<Places>> fields();
};

// One question of "center/getHelp" ("QUESTIONS" of each "DATA" group).
struct Help : model::Record<Help> {
    QString idStr;     // "ID"
    QString question;  // "QUESTION"
    QString answer;    // "ANSWER"
    QString creatTime; // "CREATE_TIME"
    QString typeName;  // client: the group's "TYPE_NAME", set by the help screen

    static std::span<const model::Field<Help>> fields();
};

// The whole "common/clientVersion" answer; every field is text, keys are the field names.
// Read FLAG and UPGRADE with model::leadingInteger() (a missing FLAG counts as 0).
struct UpgradeMessage : model::Record<UpgradeMessage> {
    QString FLAG; // 0: an upgrade is offered
    QString VERSION_CODE;
    QString NAME;
    QString UPGRADE; // 1: compulsory
    QString URL;
    QString DESCRIPTION; // the alert's message

    static std::span<const model::Field<UpgradeMessage>> fields();
};
