// Tessaly worker client — sandbox operations shared by several screens ("common/...").
#include "Passwords.h"
#include "Routes.h"
#include "Server.h"
#include "Store.h"

#include "core/net/ThreeDES.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRandomGenerator>
#include <QUuid>
#include <cstdio>
#include <optional>

namespace sandbox {
namespace {

QJsonObject result(int value) {
    return ok({{"RESULT", value}});
}

// The places of one level whose parent key holds `parentId` (all of them for a null parent key).
QJsonArray placesOf(const QJsonArray& table, const char* parentKey, const QString& parentId) {
    QJsonArray out;
    for (const QJsonValue& v : table) {
        const QJsonObject place = v.toObject();
        if (parentKey && place.value(parentKey).toString() != parentId)
            continue;
        out.append(QJsonObject{{"ID", place.value("ID")}, {"NAME", place.value("NAME")}});
    }
    return out;
}

// An amount of money in whole cents, read as a server reads a decimal text: digits, then optionally a point
// and one or two digits. Nothing else passes: no sign, blanks, exponent, "inf" or "nan", no third decimal
// (a payment of "300.004" is not one of "300.00"), and at most 13 digits before the point, so the cents
// always fit.
std::optional<qint64> centsOf(QStringView text) {
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.left(point);
    const QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    const auto digits = [](QStringView part) {
        for (QChar c : part)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    if (whole.isEmpty() || whole.size() > 13 || !digits(whole))
        return std::nullopt;
    if (point >= 0 && (fraction.isEmpty() || fraction.size() > 2 || !digits(fraction)))
        return std::nullopt;
    qint64 cents = 0;
    for (QChar c : whole)
        cents = cents * 10 + (c.unicode() - u'0');
    cents *= 100;
    if (!fraction.isEmpty())
        cents += (fraction.at(0).unicode() - u'0') * 10 +
                 (fraction.size() > 1 ? fraction.at(1).unicode() - u'0' : 0);
    return cents;
}

// A stored amount ("DEPOSIT_MONEY", "MARGIN"): a text as above, or a JSON number by its shortest decimal
// form (300 and 300.5 pass; a number with a third decimal does not).
std::optional<qint64> storedCents(const QJsonValue& v) {
    if (v.isDouble())
        return centsOf(QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest));
    return centsOf(v.toString());
}

QString moneyText(qint64 cents) {
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QJsonObject commonGetProvinces(const QVariantMap&) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    return ok({{"RESULT", 0}, {"PROVINCE_LIST", placesOf(store.provinces, nullptr, {})}});
}

QJsonObject commonGetCities(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    return ok(
        {{"RESULT", 0}, {"CITY_LIST", placesOf(store.cities, "PROVINCE_ID", param(params, "provinceId"))}});
}

QJsonObject commonGetCounties(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    return ok({{"RESULT", 0}, {"COUNTY_LIST", placesOf(store.counties, "CITY_ID", param(params, "cityId"))}});
}

// A captcha: four characters and the "UUID" that the SMS request names it by.
QJsonObject commonGetVcode(const QVariantMap&) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    static const QString alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    for (int i = 0; i < 4; ++i)
        code += alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size())));
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    store.captchas.insert(uuid, code);
    return ok({{"CODE", 0}, {"VCODE", code}, {"UUID", uuid}});
}

// Sends the SMS code of a phone (its last four digits in the sandbox): 0 sent, 1 refused (the captcha does
// not match its "uuid", or the number is missing).
QJsonObject commonGetNoteMsg(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QString phone = param(params, "phone");
    const QString expected = store.captchas.value(param(params, "uuid"));
    if (phone.size() < 4 || expected.isEmpty() ||
        expected.compare(param(params, "vcode"), Qt::CaseInsensitive) != 0)
        return result(1);
    // Only the operator prefix: the code is the number's last four digits, so the tail stays out.
    store.smsCodes.insert(phone, Store::phoneCode(phone));
    std::fprintf(stderr, "[sms] code sent to %s********\n", qPrintable(phone.left(3)));
    return result(0);
}

// Checks the SMS code of a phone: 0 right, 1 wrong or never sent. A right code lets the phone register.
QJsonObject commonCheckNoteMsg(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QString phone = param(params, "phone");
    const QString sent = store.smsCodes.value(phone);
    if (sent.isEmpty() || param(params, "noteMsg") != sent)
        return result(1);
    store.smsVerified.insert(phone, true);
    return result(0);
}

// Deposit payment: "RESULT" 1 paid; 0 refused with a "MESSAGE". The payment password is the login one.
// Only the deposit the service asked for is taken, and only once: a deposit already paid, or an amount
// other than the one asked for (to the cent, written as a plain decimal), is refused. Every payment taken is
// kept in the store's payments.
QJsonObject commonToPay(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QJsonObject* worker = store.workerById(param(params, "workerId"));
    if (!worker)
        return ok({{"RESULT", 0}, {"MESSAGE", "用户不存在"}});
    if (!passwords::matches(*worker, ThreeDES::decrypt3DES(param(params, "payPwd"))))
        return ok({{"RESULT", 0}, {"MESSAGE", "支付密码错误"}});
    const qint64 due = storedCents(worker->value("DEPOSIT_MONEY")).value_or(0);
    const qint64 margin = storedCents(worker->value("MARGIN")).value_or(0);
    if (due <= 0 || worker->value("NEED_DEPOSIT").toString() != "Y" || margin >= due)
        return ok({{"RESULT", 0}, {"MESSAGE", "保证金已缴纳，无需重复支付"}});
    // Compared in whole cents: the text the client sent must name the deposit exactly.
    if (centsOf(param(params, "money")) != due)
        return ok({{"RESULT", 0}, {"MESSAGE", "支付金额与保证金不符"}});
    worker->insert("MARGIN", moneyText(margin + due));
    worker->insert("NEED_DEPOSIT", "N");
    store.payments.append(
        {{"WORKER_ID", worker->value("ID")}, {"MONEY", moneyText(due)}, {"TIME", store.nowText()}});
    return ok({{"RESULT", 1}, {"MESSAGE", "保证金支付成功"}});
}

namespace {

const Registration routes([] {
    Server::json("common/getProvinces", [](const Request& r) { return commonGetProvinces(r.params); });
    Server::json("common/getCities", [](const Request& r) { return commonGetCities(r.params); });
    Server::json("common/getCounties", [](const Request& r) { return commonGetCounties(r.params); });
    Server::json("common/getVcode", [](const Request& r) { return commonGetVcode(r.params); });
    Server::json("common/getNoteMsg", [](const Request& r) { return commonGetNoteMsg(r.params); });
    Server::json("common/checkNoteMsg", [](const Request& r) { return commonCheckNoteMsg(r.params); });
    Server::json("common/toPay", [](const Request& r) { return commonToPay(r.params); });
    // "/__admin/payments?workerId=N": the deposits taken (of one worker, or of all), oldest first.
    Server::admin("payments", [](const Request& r) {
        Store& store = Store::instance();
        Store::Lock lock(store);
        QJsonArray list;
        for (const QJsonObject& p : store.payments)
            if (!r.has("workerId") || p.value("WORKER_ID").toString() == r.param("workerId"))
                list.append(p);
        return RawResponse{200, QJsonDocument(QJsonObject{{"payments", list}}).toJson(QJsonDocument::Compact),
                           "application/json"};
    });
});

} // namespace
} // namespace sandbox
