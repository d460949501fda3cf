// Tessaly worker client — the worker's records and the current worker: QXUser, QXUserDetail, EVALUATE,
// WORKER, QXUserCar, CarMessage.
#pragma once

#include "core/model/RecordMapper.h"

// One vehicle ("CAR_LIST" elements). A copy is a deep copy: the vehicle form edits a copy, so leaving
// the form without saving leaves the listed vehicle unchanged.
struct CarMessage : model::Record<CarMessage> {
    QString carId;         // "ID", sent as "id" when the vehicle is updated
    quint64 carType = 0;   // "TYPE", 0..4 (QXHelper::textByCarType)
    QString length;        // "LENGTH", metres
    QString width;         // "WIDTH"
    QString height;        // "HEIGHT"
    QString load;          // "LOAD", tonnes
    QString licencePlate;  // "LICENCE_PLATE"
    QString carLicenceUrl; // "CAR_LICENCE_URL"
    quint64 insuType = 0;  // "NSURANCE": 0 none, 1 insured
    quint64 comType = 0;   // "CAR_COMPARTMENT": 0 open, 1 box
    QString carImgUrl;     // "CAR_IMG_URL"
    QString createTime;    // "CREATETIME"
    QString auditTime;     // "AUDITTIME"

    static std::span<const model::Field<CarMessage>> fields();
};

// The worker's full record of "center/userInfo".
struct WORKER : model::Record<WORKER> {
    QString uid;                // "ID"
    QString phone;              // "PHONE"
    QString uName;              // "NAME"
    QString uNickName;          // "NICKNAME"
    QString uHeadImage;         // "HEADIMGURL"
    QString uReward;            // "REWARD"
    QString uProvince;          // "PROVINCE"
    QString uCity;              // "CITY"
    QString uCounty;            // "COUNTY"
    QString uSkill;             // "SKILL"
    quint64 atype = 0;          // "IS_APPROVE"
    QString udrivingLicenceUrl; // "DRIVING_LICENCE_URL"
    QString AUTONYM;            // "AUTONYM"
    QString CARD_ID;            // "CARD_ID"
    QString CRAD_ID_URL;        // "CRAD_ID_URL"
    QString MARGIN;             // "MARGIN"

    static std::span<const model::Field<WORKER>> fields();
};

// The worker record of the login ("USER_MSG") and summary ("WORKER_INFO") answers, and through
// sharedUser() the current worker.
//
// Skill (`uSkill`): "0".."4" the order types, "5" the default team, "-1" no skill chosen yet.
// Approval (`atype`): 0 in review, 1 verified, 2 verification failed, 3 (or anything else) not verified.
struct QXUser : model::Record<QXUser> {
    QString uid;                   // "ID", sent as "workerId"; non-empty means logged in
    QString phone;                 // "PHONE"
    QString uName;                 // "NAME"
    QString uPwd;                  // client: the password's Triple-DES text
    quint64 useType = 0;           // client: 0 registration, 1 password recovery
    QString uNickName;             // "NICKNAME"
    QString uHeadImage;            // "HEADIMGURL"
    QString uReward;               // "REWARD"
    QString uProvince;             // "PROVINCE"
    QString uCity;                 // "CITY"
    QString uCounty;               // "COUNTY"
    QString uSkill;                // "SKILL"
    QString uMargin;               // "MARGIN"
    QString uMSG_COUNT;            // client: "MSG_COUNT" of "center/index"
    QString EVALUATE_COUNT;        // "EVALUATE_COUNT"
    QString LEVEL;                 // "LEVEL"
    quint64 atype = 0;             // "IS_APPROVE"
    QString TOTAL_INCOME;          // "TOTAL_INCOME"
    QList<CarMessage> uCar_List;   // client: vehicles of "center/userInfo"
    std::optional<WORKER> uWorker; // client: the full record of "center/userInfo"
    QString WAGES_SUM;             // "WAGES_SUM"
    QString CITY_ID;               // "CITY_ID", the service city
    QString AUTONYM;               // "AUTONYM"
    QString CARD_ID;               // "CARD_ID"
    QString CRAD_ID_URL;           // "CRAD_ID_URL"
    bool needDeposit = false;      // client: "NEED_DEPOSIT" equal to "Y"

    static std::span<const model::Field<QXUser>> fields();

    // The current worker: created on first use with `uid` and `CITY_ID` empty (not null) and every
    // other field at its initial value; the same record for the whole process. Main thread only.
    static QXUser& sharedUser();
    // Puts the current worker back to those first-use values (a different worker logs in).
    static void resetSharedUser();
};

// The evaluation summary of "center/index".
struct EVALUATE : model::Record<EVALUATE> {
    QString EVALUATE_COUNT; // "EVALUATE_COUNT"
    QString LEVEL;          // "LEVEL"

    static std::span<const model::Field<EVALUATE>> fields();
};

// The whole "center/index" answer.
struct QXUserDetail : model::Record<QXUserDetail> {
    std::optional<EVALUATE> uEvaluate; // "EVALUATE"
    std::optional<QXUser> qxUser;      // "WORKER_INFO"
    QString uMSG_COUNT;                // "MSG_COUNT"

    static std::span<const model::Field<QXUserDetail>> fields();
};

// The whole "center/userInfo" answer.
struct QXUserCar : model::Record<QXUserCar> {
    std::optional<WORKER> uWorker; // "WORKER"
    QList<CarMessage> CAR_LIST;    // "CAR_LIST"

    static std::span<const model::Field<QXUserCar>> fields();
};
