// Tessaly tests — the sandbox's registration, recovery and password operations keep their state: who may
// register, what an SMS code unlocks, and which password logs in afterwards.
#include "core/net/QXNetAPIClient.h"
#include "core/net/ThreeDES.h"
#include "sandbox/SandboxCalls.h"
#include "support/SandboxProcess.h"
#include "support/Wait.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

using testsupport::SandboxProcess;
using testsupport::waitUntil;
using namespace sandboxcalls;

namespace {

// Sends the SMS of a phone with a fresh captcha: "RESULT" of "common/getNoteMsg".
int sendSms(const QString& phone, bool rightCaptcha = true) {
    // Fetches a fresh captcha for each SMS. Its UUID pairs the code with the answer sent below.
    const QJsonObject captcha = call("common/getVcode");
    QString vcode = captcha.value("VCODE").toString();
    if (!rightCaptcha)
        vcode = vcode == "AAAA" ? "BBBB" : "AAAA";
    // The code is sent in lower case, so the sandbox must compare it without regard to case.
    return result(call("common/getNoteMsg", {{"phone", phone},
                                             {"uuid", captcha.value("UUID").toString()},
                                             {"vcode", vcode.toLower()},
                                             {"type", "0"}}));
}

// One sandbox process is shared by the whole suite. It starts in SetUpTestSuite, is deleted in
// TearDownTestSuite, and is reset through the admin endpoint before each test, so registrations,
// passwords and payments do not leak between tests.
class SandboxRegisterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sandbox = new SandboxProcess(); }
    static void TearDownTestSuite() {
        delete sandbox;
        sandbox = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(sandbox->isRunning()) << sandbox->log().constData();
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(sandbox->rootUrl() + "__admin/reset")));
        // Waits for the reset to finish before the test body runs. A failure here stops the test.
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, testsupport::machineTime(5000)));
        reply->deleteLater();
    }
    static SandboxProcess* sandbox;
};
SandboxProcess* SandboxRegisterTest::sandbox = nullptr;

TEST_F(SandboxRegisterTest, RegistrationNeedsACheckedCodeAndTheNewWorkerLogsInAtOnce) {
    const QString phone = "13912345678";
    const QVariantMap worker{{"phone", phone},     {"nickname", "新师傅"},
                             {"name", "xinshifu"}, {"passwd", ThreeDES::encrypt3DES("abc123")},
                             {"skill", 1},         {"provinceId", "32"},
                             {"cityId", "3201"},   {"countyId", "320104"}};
    // The demo data already uses this number and the name "demo", so both checks answer 1. The new
    // phone and name answer 0.
    EXPECT_EQ(result(call("login/validatePhone", {{"phone", "13800000000"}})), 1)
        << "demo data: a taken number";
    EXPECT_EQ(result(call("login/validateUser", {{"name", "demo"}})), 1) << "demo data: a taken name";
    EXPECT_EQ(result(call("login/validatePhone", {{"phone", phone}})), 0);
    EXPECT_EQ(result(call("login/validateUser", {{"name", "xinshifu"}})), 0);

    EXPECT_EQ(sendSms(phone, false), 1) << "a wrong captcha sends nothing";
    // Before any SMS, even the code that works later is refused.
    EXPECT_EQ(result(call("common/checkNoteMsg", {{"phone", phone}, {"noteMsg", "5678"}})), 1)
        << "no code was sent yet";
    EXPECT_EQ(result(call("login/registerWorker", worker)), 1) << "no checked code";
    ASSERT_EQ(sendSms(phone), 0);
    // The codes the sandbox accepts in these tests are the phone's last four digits: 13912345678
    // gives 5678, so 0000 is refused.
    EXPECT_EQ(result(call("common/checkNoteMsg", {{"phone", phone}, {"noteMsg", "0000"}})), 1);
    EXPECT_EQ(result(call("common/checkNoteMsg", {{"phone", phone}, {"noteMsg", "5678"}})), 0);

    const QJsonObject registered = call("login/registerWorker", worker);
    ASSERT_EQ(result(registered), 0);
    EXPECT_FALSE(registered.value("WORKER_ID").toVariant().toString().isEmpty());
    // The new worker logs in at once with either the phone or the name. A different password is
    // refused.
    EXPECT_EQ(logIn(phone, "abc123"), 0);
    EXPECT_EQ(logIn("xinshifu", "abc123"), 0);
    EXPECT_EQ(logIn(phone, "123456"), 1);
    const QJsonObject user =
        call("login/index", {{"name", phone}, {"passwd", ThreeDES::encrypt3DES("abc123")}})
            .value("USER_MSG")
            .toObject();
    EXPECT_EQ(user.value("SKILL").toString(), "1");
    // The county name comes from county ID 320104 given at registration.
    EXPECT_EQ(user.value("COUNTY").toString(), "秦淮区");
    EXPECT_EQ(user.value("NICKNAME").toString(), "新师傅");

    EXPECT_EQ(result(call("login/validatePhone", {{"phone", phone}})), 1);
    // After registration the phone counts as taken, and a second registration with the same data
    // is refused.
    EXPECT_EQ(result(call("login/registerWorker", worker)), 1) << "registered once";

    const QByteArray log = sandbox->log();
    // The log shows only the first three digits of the phone. The SMS code and the plain password
    // must not appear in it.
    EXPECT_TRUE(log.contains("[sms] code sent to 139********"));
    EXPECT_FALSE(log.contains("5678")) << "no SMS code in the log";
    EXPECT_FALSE(log.contains("abc123"));
}

TEST_F(SandboxRegisterTest, ResetAndChangeHoldForTheNextLogin) {
    // The SMS code is the last four digits, 0005. Without a sent SMS, the right code is still
    // refused, and 0006 is refused after one.
    const QString phone = "13800000005"; // "fitter"
    EXPECT_EQ(
        result(call("login/resetPwd",
                    {{"phone", phone}, {"newPwd", ThreeDES::encrypt3DES("xyz789")}, {"noteMsg", "0005"}})),
        1)
        << "no code was sent";
    ASSERT_EQ(sendSms(phone), 0);
    EXPECT_EQ(
        result(call("login/resetPwd",
                    {{"phone", phone}, {"newPwd", ThreeDES::encrypt3DES("xyz789")}, {"noteMsg", "0006"}})),
        1);
    EXPECT_EQ(
        result(call("login/resetPwd",
                    {{"phone", phone}, {"newPwd", ThreeDES::encrypt3DES("xyz789")}, {"noteMsg", "0005"}})),
        0);
    // After the reset, only the new password logs in.
    EXPECT_EQ(logIn("fitter", "123456"), 1);
    EXPECT_EQ(logIn("fitter", "xyz789"), 0);

    const QVariantMap wrongOld{{"workerId", "1006"},
                               {"oldPwd", ThreeDES::encrypt3DES("123456")},
                               {"newPwd", ThreeDES::encrypt3DES("qwe321")}};
    // A change with a wrong old password answers 2, not 1, and leaves the password as it was.
    EXPECT_EQ(result(call("login/modifyPwd", wrongOld)), 2);
    EXPECT_EQ(logIn("fitter", "xyz789"), 0) << "a refused change changes nothing";
    const QVariantMap change{{"workerId", "1006"},
                             {"oldPwd", ThreeDES::encrypt3DES("xyz789")},
                             {"newPwd", ThreeDES::encrypt3DES("qwe321")}};
    EXPECT_EQ(result(call("login/modifyPwd", change)), 0);
    EXPECT_EQ(logIn("fitter", "xyz789"), 1);
    // The changed password holds whether the worker logs in by name or by phone.
    EXPECT_EQ(logIn(phone, "qwe321"), 0);
}

TEST_F(SandboxRegisterTest, CompletionSetsSkillAndAreaAndTheAgreementIsAPlainPage) {
    // Worker 1005 has no skill yet. Completion sets skill 3 and county 320506, which login reports
    // back.
    EXPECT_EQ(result(call("login/completeWorker", {{"workerId", "1005"},
                                                   {"skill", 3},
                                                   {"provinceId", "32"},
                                                   {"cityId", "3205"},
                                                   {"countyId", "320506"}})),
              0);
    const QJsonObject user =
        call("login/index", {{"name", "noskill"}, {"passwd", ThreeDES::encrypt3DES("123456")}})
            .value("USER_MSG")
            .toObject();
    EXPECT_EQ(user.value("SKILL").toString(), "3");
    EXPECT_EQ(user.value("CITY_ID").toString(), "3205");
    EXPECT_EQ(user.value("COUNTY").toString(), "吴中区");

    QNetworkAccessManager network;
    // Uses baseUrl rather than rootUrl, and expects an HTML page instead of a JSON answer.
    QNetworkReply* reply =
        network.get(QNetworkRequest(QUrl(sandbox->baseUrl() + "common/getRegisterProtocol")));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, testsupport::machineTime(5000)));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("text/html"));
    EXPECT_TRUE(QString::fromUtf8(reply->readAll()).contains("用户注册协议"));
    reply->deleteLater();
}

// Uploads images with form parameters through the shared client and waits up to the machine-scaled
// 10 seconds. A timeout fails the test and returns an empty object.
QJsonObject upload(const QString& path, const QVariantMap& images, const QVariantMap& params) {
    QJsonValue answer;
    bool done = false;
    QXNetAPIClient::sharedJsonClient().uploadImagesToPath(
        path, images, params,
        [&](const QJsonValue& a, const auto&) {
            answer = a;
            done = true;
        },
        false);
    EXPECT_TRUE(waitUntil([&] { return done; }, testsupport::machineTime(10000))) << qPrintable(path);
    return answer.toObject();
}

// Fails the current test without stopping it unless the admin answer is 200, and parses the body
// as a JSON object.
QJsonObject adminGet(const SandboxProcess& sandbox, const QString& what) {
    QByteArray body;
    EXPECT_EQ(sandbox.admin("GET", what, &body), 200) << qPrintable(what);
    return QJsonDocument::fromJson(body).object();
}

TEST_F(SandboxRegisterTest, ANewWorkersDepositIsAskedForAfterTheRealNameAndTakenOnce) {
    const QString phone = "13912340001";
    ASSERT_EQ(sendSms(phone), 0);
    // The code that matches phone 13912340001 is 0001, its last four digits.
    ASSERT_EQ(result(call("common/checkNoteMsg", {{"phone", phone}, {"noteMsg", "0001"}})), 0);
    const QJsonObject registered = call("login/registerWorker", {{"phone", phone},
                                                                 {"name", "yajin"},
                                                                 {"passwd", ThreeDES::encrypt3DES("abc123")},
                                                                 {"skill", 1},
                                                                 {"provinceId", "32"},
                                                                 {"cityId", "3201"},
                                                                 {"countyId", "320104"}});
    ASSERT_EQ(result(registered), 0);
    const QString id = registered.value("WORKER_ID").toVariant().toString();

    QImage card(40, 30, QImage::Format_RGB32);
    card.fill(Qt::gray);
    const QJsonObject realName =
        upload("center/authentication", {{"cardIdUrl", card}},
               {{"workerId", id}, {"autonym", "押金"}, {"cardId", "32010219900101123X"}});
    ASSERT_EQ(result(realName), 0);
    // The real-name answer tells the client a deposit of 300 is due.
    EXPECT_EQ(realName.value("NEED_DEPOSIT").toString(), "Y");
    EXPECT_DOUBLE_EQ(realName.value("DEPOSIT_MONEY").toDouble(), 300);

    struct Case {
        const char* name;
        QString money, password;
        int result;
        const char* message;
    };
    // The cases run in order, and the amount check comes before the password check. Only the fifth
    // case pays. After it, both "300.00" and "300" get the already-paid answer, whatever the
    // amount's form.
    const QList<Case> cases = {
        {"less than the deposit", "200.00", "abc123", 0, "支付金额与保证金不符"},
        {"more than the deposit", "300.01", "abc123", 0, "支付金额与保证金不符"},
        {"no amount", "", "abc123", 0, "支付金额与保证金不符"},
        {"wrong password", "300.00", "123456", 0, "支付密码错误"},
        {"the deposit", "300.00", "abc123", 1, "保证金支付成功"},
        {"the deposit again", "300.00", "abc123", 0, "保证金已缴纳，无需重复支付"},
        {"the deposit as a plain number, again", "300", "abc123", 0, "保证金已缴纳，无需重复支付"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject paid =
            call("common/toPay",
                 {{"workerId", id}, {"money", c.money}, {"payPwd", ThreeDES::encrypt3DES(c.password)}});
        EXPECT_EQ(result(paid), c.result);
        EXPECT_EQ(paid.value("MESSAGE").toString(), c.message);
    }
    // Of all the attempts, exactly one payment is recorded, stored as "300.00".
    const QJsonArray payments = adminGet(*sandbox, "payments?workerId=" + id).value("payments").toArray();
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments.at(0)["MONEY"].toString(), "300.00");
    const QJsonObject worker = adminGet(*sandbox, "worker?workerId=" + id);
    EXPECT_EQ(worker.value("MARGIN").toString(), "300.00");
    EXPECT_EQ(worker.value("NEED_DEPOSIT").toString(), "N");
    // A worker who owes no deposit pays none.
    EXPECT_EQ(call("common/toPay",
                   {{"workerId", "1001"}, {"money", "300.00"}, {"payPwd", ThreeDES::encrypt3DES("123456")}})
                  .value("MESSAGE")
                  .toString(),
              "保证金已缴纳，无需重复支付");
    EXPECT_EQ(adminGet(*sandbox, "payments").value("payments").toArray().size(), 1);
}

// The deposit is taken only as the exact amount asked for, written as a plain decimal with at most two
// decimals: whatever a server would refuse (a third decimal, a sign, an exponent, blanks, words) is refused
// with the amount's own message, and nothing is taken.
TEST_F(SandboxRegisterTest, ADepositIsTakenOnlyAsTheExactAmountInWholeCents) {
    // A seeded worker under review who still owes 300.00.
    const QString pending = "1502"; // in review, a deposit of 300.00 due
    const auto pay = [&](const QString& money) {
        return call("common/toPay",
                    {{"workerId", pending}, {"money", money}, {"payPwd", ThreeDES::encrypt3DES("123456")}});
    };
    // Covers a third decimal, signs, infinities, NaN, exponents, blanks, an empty amount, a lone
    // point, hex, a comma, full-width digits, near misses and an overflowing number. Every one
    // gets the amount message and result 0.
    const char* const refused[] = {
        "300.004", "300.001", "299.999", "300.005", "inf",
        "-inf",    "nan",     "1e300",   "3e2",     "-300.00",
        "+300.00", "",        " 300",    "300 ",    "300.0.0",
        "300.",    ".5",      "0x12c",   "300,00",  "３００.００",
        "30000",   "3.00",    "300.01",  "299.99",  "99999999999999999999.00",
    };
    for (const char* money : refused) {
        SCOPED_TRACE(money);
        const QJsonObject answer = pay(QString::fromUtf8(money));
        EXPECT_EQ(result(answer), 0);
        EXPECT_EQ(answer.value("MESSAGE").toString(), "支付金额与保证金不符");
    }
    // None of the refused amounts recorded a payment or cleared the deposit flag.
    EXPECT_TRUE(adminGet(*sandbox, "payments?workerId=" + pending).value("payments").toArray().isEmpty());
    EXPECT_EQ(adminGet(*sandbox, "worker?workerId=" + pending).value("NEED_DEPOSIT").toString(), "Y");

    // Fewer decimals name the same amount.
    const QJsonObject paid = pay("300.0");
    EXPECT_EQ(result(paid), 1);
    EXPECT_EQ(paid.value("MESSAGE").toString(), "保证金支付成功");
    const QJsonArray payments =
        adminGet(*sandbox, "payments?workerId=" + pending).value("payments").toArray();
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments.at(0)["MONEY"].toString(), "300.00");
    EXPECT_EQ(adminGet(*sandbox, "worker?workerId=" + pending).value("MARGIN").toString(), "300.00");
}

} // namespace
