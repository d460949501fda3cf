// Tessaly tests — the service client against the scripted server: signed requests, bad answers, uploads.
#include "core/net/MultipartRequest.h"
#include "core/net/NetHelper.h"
#include "core/net/QXNetAPIClient.h"
#include "core/net/Sha1Sign.h"
#include "core/util/Toast.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Window.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// calls counts how often the completion ran, so a doubled callback shows up; answer stays
// undefined when it is never given one.
struct Outcome {
    int calls = 0;
    QJsonValue answer;
    std::optional<NetError> error;
};

// Wraps a completion that records what it was given.
std::pair<std::shared_ptr<Outcome>, QXNetCompletion> recorder() {
    // The outcome is held in a shared_ptr that the lambda captures by value, so it stays valid
    // however late the client runs the completion.
    auto outcome = std::make_shared<Outcome>();
    return {outcome, [outcome](const QJsonValue& answer, const std::optional<NetError>& error) {
                ++outcome->calls;
                outcome->answer = answer;
                outcome->error = error;
            }};
}

// The signature a request carries must be the one recomputed over everything else it carries.
void expectSigned(const QVariantMap& sent) {
    // The map is copied, so taking entries out leaves the caller's map alone. The signature and
    // time are removed, and the signature is recomputed with signatureAt over everything left, at
    // that same time.
    QVariantMap rest = sent;
    const QString sig = rest.take("reqEncStr").toString();
    const QString time = rest.take("reqTime").toString();
    EXPECT_FALSE(time.isEmpty());
    EXPECT_EQ(sig, Sha1Sign::signatureAt(rest, time));
}

// Recorded query pairs become a map. A repeated key keeps only its last value, because insert
// replaces.
QVariantMap queryMap(const RecordedRequest& r) {
    QVariantMap map;
    for (const auto& [k, v] : r.query)
        map.insert(k, v);
    return map;
}

class ServiceClient : public ::testing::Test {
protected:
    void SetUp() override { server.useAsApiBase(); }
    // Only AnswersReachTheCallerAsDescribed sets net/timeout_ms. Resetting it here keeps its 1000
    // ms from cutting short the requests of later tests.
    void TearDown() override { config::setOverride("net/timeout_ms", QString()); }
    static QXNetAPIClient& client() { return QXNetAPIClient::sharedJsonClient(); }

    ScriptedServer server;
};

TEST_F(ServiceClient, GetCarriesCallerParametersAndSignatureOnly) {
    server.answerJson("home/index", {{"code", 0}, {"RESULT", 0}});
    auto [outcome, block] = recorder();
    client().requestJsonDataWithPath("home/index", {{"workerId", "7"}}, QXNetAPIClient::Get, block);
    // The completion must not run inside the call, so it is delivered asynchronously even when the
    // answer is quick.
    EXPECT_EQ(outcome->calls, 0) << "completion ran inside the call";
    ASSERT_TRUE(waitUntil([&] { return outcome->calls == 1; }));
    const RecordedRequest r = server.lastRequest("home/index");
    EXPECT_EQ(r.method, "GET");
    // QVariantMap keeps its keys sorted, so this exact list means the request carries the caller's
    // one parameter plus the signature and time, and nothing else.
    EXPECT_EQ(queryMap(r).keys(), (QStringList{"reqEncStr", "reqTime", "workerId"}));
    EXPECT_EQ(r.header("accept"), "application/json");
    expectSigned(queryMap(r));
    EXPECT_EQ(outcome->answer.toObject().value("RESULT").toInt(-1), 0);
    EXPECT_FALSE(outcome->error);
}

TEST_F(ServiceClient, Base64PasswordArrivesIntact) {
    server.answerJson("login/login", {{"code", 0}});
    auto [outcome, block] = recorder();
    // The value holds '+', '/', '=' and '&', which would split or alter a query built without
    // escaping. The user name adds CJK text and a space.
    const QString cipher = "AavJx6ADm3I2DX1O8+lCDQ==/x&y=z";
    client().requestJsonDataWithPath("login/login", {{"pwd", cipher}, {"userName", "张三 李"}}, 0, block);
    ASSERT_TRUE(waitUntil([&] { return outcome->calls == 1; }));
    const RecordedRequest r = server.lastRequest("login/login");
    EXPECT_EQ(r.queryValue("pwd"), cipher);
    EXPECT_EQ(r.queryValue("userName"), "张三 李");
    expectSigned(queryMap(r));
}

TEST_F(ServiceClient, AnswersReachTheCallerAsDescribed) {
    // A 1000 ms time-out against the slow answer's 2500 ms delay produces the Timeout case.
    config::setOverride("net/timeout_ms", "1000");
    ScriptedAnswer slow = ScriptedAnswer::json({{"code", 0}});
    slow.delayMs = 2500;
    using Kind = NetError::Kind;
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        // The kind of error expected, compared by its int value against the one delivered.
        std::optional<Kind> error; // nullopt: no error
        bool answerDefined = true;
        // 0 leaves the error code unchecked, so kinds that carry no meaningful code check only the
        // kind.
        int code = 0;
    };
    // Passing answers arrive with no error and a defined answer; every failing case hands back an
    // undefined answer. A code that is an object reads as -1. text/html passes while
    // application/xhtml+xml fails, so the outcome turns on the content type and not on the body
    // being HTML.
    const std::vector<Case> cases = {
        {"code 0 passes unchanged", ScriptedAnswer::json({{"code", 0}, {"A", "x"}}), std::nullopt},
        {"no code passes", ScriptedAnswer::json({{"A", "x"}}), std::nullopt},
        {"text/html with JSON passes", ScriptedAnswer::text(R"({"code":"0"})", "text/html"), std::nullopt},
        {"code 3 as text", ScriptedAnswer::json({{"code", "3"}, {"msg", "no"}}), Kind::Server, false, 3},
        {"code 7 as number", ScriptedAnswer::json({{"code", 7}}), Kind::Server, false, 7},
        {"code as object", ScriptedAnswer::json({{"code", QJsonObject{{"v", 0}}}}), Kind::Server, false, -1},
        {"empty 2xx body", ScriptedAnswer::text("", "application/json"), Kind::Json, false},
        {"list, not an object", ScriptedAnswer::text("[]", "application/json"), Kind::Json, false},
        {"status 500", ScriptedAnswer::json({{"code", 0}}, 500), Kind::Status, false, 500},
        {"html body, JSON-less type",
         ScriptedAnswer::text("<html><body>busy</body></html>", "application/xhtml+xml"), Kind::ContentType,
         false},
        {"invalid JSON", ScriptedAnswer::text("{\"code\":0,", "application/json"), Kind::Json, false},
        {"dropped connection", ScriptedAnswer::dropped(), Kind::Transport, false},
        {"time-out", slow, Kind::Timeout, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer("case", c.answer);
        auto [outcome, block] = recorder();
        client().requestJsonDataWithPath("case", {}, 0, block);
        // The 8000 ms allowance covers the slow case's 2500 ms delay.
        ASSERT_TRUE(waitUntil([&] { return outcome->calls > 0; }, testsupport::machineTime(8000)));
        // A short spin after the first completion gives a second, unwanted completion the chance
        // to show up in calls.
        testsupport::spin(20);
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_EQ(!outcome->answer.isUndefined(), c.answerDefined);
        ASSERT_EQ(outcome->error.has_value(), c.error.has_value());
        if (c.error) {
            EXPECT_EQ(int(outcome->error->kind), int(*c.error)) << outcome->error->message.toStdString();
            if (c.code) {
                EXPECT_EQ(outcome->error->code, c.code);
            }
        }
        // Comparing the optional with a Kind is true only when an error of that kind is expected.
        // Server errors carry the base URL as domain and the answer's fields, including code, in
        // userInfo.
        if (c.error == Kind::Server) {
            EXPECT_EQ(outcome->error->domain, NetHelper::baseURLStr());
            EXPECT_TRUE(outcome->error->userInfo.contains("code"));
        }
    }
}

TEST_F(ServiceClient, RefusedConnectionGivesAnError) {
    // Listening on a port chosen by the system and then closing it gives a local port with nothing
    // behind it, so the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    config::setOverride("api/base_url", QString("http://127.0.0.1:%1/app/").arg(port));
    auto [outcome, block] = recorder();
    client().requestJsonDataWithPath("home/index", {}, 0, block);
    ASSERT_TRUE(waitUntil([&] { return outcome->calls == 1; }));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->kind, NetError::Kind::Transport);
    EXPECT_TRUE(outcome->answer.isUndefined());
}

// Method codes 0 to 3 map to GET, POST, PUT and DELETE. Code 4, code -1 and an empty path send
// nothing and never call the completion.
TEST_F(ServiceClient, MethodCodesAndNothingSentCases) {
    server.answerJson("m", {{"code", 0}});
    struct Case {
        int method;
        const char* verb; // null: nothing is sent
        QString path = "m";
    };
    const std::vector<Case> cases = {{0, "GET"},   {1, "POST"},   {2, "PUT"},      {3, "DELETE"},
                                     {4, nullptr}, {-1, nullptr}, {0, nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        server.clearRequests();
        auto [outcome, block] = recorder();
        client().requestJsonDataWithPath(c.path, {{"workerId", 7}}, c.method, block);
        if (!c.verb) {
            // The absence of a request or completion cannot be waited for, so a fixed 300 ms must
            // pass before the counts are checked.
            testsupport::spin(300);
            EXPECT_EQ(server.requestCount(), 0);
            EXPECT_EQ(outcome->calls, 0);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return outcome->calls == 1; }));
        const RecordedRequest r = server.lastRequest("m");
        EXPECT_EQ(r.method, c.verb);
        // GET and DELETE carry the parameters in the query; POST and PUT carry them as a JSON
        // body.
        const bool inQuery = c.method == 0 || c.method == 3;
        const QVariantMap sent = inQuery ? queryMap(r) : r.jsonBody().toVariantMap();
        EXPECT_EQ(sent.value("workerId").toString(), "7");
        // The JSON body keeps workerId 7 as a number. Turning every value into text lets both
        // paths recompute the signature the same way.
        QVariantMap textual;
        for (auto it = sent.begin(); it != sent.end(); ++it)
            textual.insert(it.key(), it.value().toString());
        expectSigned(textual);
    }
}

// Each pixel gets random bits with alpha forced opaque. The fixed seed makes the image repeatable,
// and noise compresses poorly, so its JPEG stays large.
QImage noise(int w, int h, quint32 seed) {
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator gen(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = gen.generate() | 0xff000000u;
    }
    return image;
}

// A small image of one colour, whose JPEG is tiny.
QImage plain(QColor color) {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST_F(ServiceClient, UploadSendsSignedFieldsThenPhotosInCollectedOrder) {
    // The answer has status 500 but RESULT 0, and the upload must still succeed, so a status code
    // alone does not make an upload fail.
    server.answerJson("center/uploadImg", {{"RESULT", 0}}, 500); // no status check on uploads
    auto [outcome, block] = recorder();
    // "a" holds one image, "b" a list of two, and "c" a string that is not an image. The expected
    // part order has no "c", so it sends nothing.
    const QVariantMap photos{{"a", QVariant::fromValue(plain(Qt::red))},
                             {"b", QVariant::fromValue(QList<QImage>{plain(Qt::green), plain(Qt::blue)})},
                             {"c", QString("not an image")}};
    client().uploadImagesToPath("center/uploadImg", photos, {{"workerId", 7}, {"name", "张三"}}, block,
                                false);
    EXPECT_EQ(outcome->calls, 0);
    ASSERT_TRUE(waitUntil([&] { return outcome->calls == 1; }));
    EXPECT_EQ(outcome->answer.toObject().value("RESULT").toInt(-1), 0);
    EXPECT_FALSE(outcome->error);

    const RecordedRequest r = server.lastRequest("center/uploadImg");
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("content-type"), "multipart/form-data; boundary=0xKhTmLbOuNdArY");
    EXPECT_EQ(r.header("content-length").toInt(), r.body.size());
    QStringList order;
    QVariantMap fields;
    QStringList fileDigits;
    for (const auto& part : r.parts) {
        order << part.name;
        if (part.isFile()) {
            // Each file name is 14 digits, then an index, then ".jpg". The indices 0, 1 and 2 run
            // across all photos in the order they are collected.
            const auto m = QRegularExpression(R"(^\d{14}(\d+)\.jpg$)").match(part.filename);
            ASSERT_TRUE(m.hasMatch()) << part.filename.toStdString();
            fileDigits << m.captured(1);
            EXPECT_EQ(part.contentType, "image/jpge,image/gif, image/jpeg, image/pjpeg, image/pjpeg");
            EXPECT_FALSE(QImage::fromData(part.bytes, "JPEG").isNull());
        } else {
            fields.insert(part.name, part.text());
        }
    }
    // The text fields come first in sorted key order, then the files: "a", then "b" twice.
    EXPECT_EQ(order, (QStringList{"name", "reqEncStr", "reqTime", "workerId", "a", "b", "b"}));
    EXPECT_EQ(fileDigits, (QStringList{"0", "1", "2"}));
    expectSigned(fields);
    // The body ends with the closing boundary and no trailing CRLF.
    EXPECT_TRUE(r.body.endsWith("--0xKhTmLbOuNdArY--"));
}

TEST_F(ServiceClient, UploadOutcomes) {
    server.answer("text", ScriptedAnswer::text("OK", "text/plain"));
    server.answer("drop", ScriptedAnswer::dropped());
    // The JSON answer has an uppercase CODE key and counts as a success. The plain-text and
    // dropped answers must each yield an error with an undefined answer.
    server.answerJson("fields", {{"CODE", 0}});
    struct Case {
        const char* route;
        bool answerDefined;
        bool error;
    };
    for (const Case& c :
         {Case{"fields", true, false}, Case{"text", false, true}, Case{"drop", false, true}}) {
        SCOPED_TRACE(c.route);
        auto [outcome, block] = recorder();
        client().uploadImagesToPath(c.route, {}, {{"nickName", "x"}}, block, true);
        ASSERT_TRUE(waitUntil([&] { return outcome->calls == 1; }));
        EXPECT_EQ(!outcome->answer.isUndefined(), c.answerDefined);
        EXPECT_EQ(outcome->error.has_value(), c.error);
    }
    // With no photos given, the last "fields" request holds only text parts.
    const RecordedRequest r = server.lastRequest("fields");
    for (const auto& part : r.parts)
        EXPECT_FALSE(part.isFile());
    EXPECT_EQ(r.field("nickName"), "x");

    server.clearRequests();
    auto [outcome, block] = recorder();
    // An empty path sends nothing and never calls the completion, even with a photo given.
    client().uploadImagesToPath("", {{"a", QVariant::fromValue(plain(Qt::red))}}, {}, block, false);
    testsupport::spin(200);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(outcome->calls, 0);
}

// Texts of the progress overlays on the key window that are still up.
QStringList huds() {
    QStringList texts;
    for (plat::ProgressOverlay* overlay : plat::ProgressOverlay::overlaysOn(plat::Application::keyWindow()))
        if (plat::tag(overlay) == kHUDTag)
            texts << overlay->labelText();
    return texts;
}

// The overlay must be up with its label as soon as a request call returns, and gone once the
// completion has run.
TEST_F(ServiceClient, ProgressOverlayComesAndGoes) {
    plat::Application::keyWindow()->show();
    ScriptedAnswer slow = ScriptedAnswer::json({{"code", 0}});
    slow.delayMs = 300;
    server.answer("slow", slow);
    server.answerJson("up", {{"CODE", 0}});

    auto [json, jsonBlock] = recorder();
    client().requestJsonDataWithPath("slow", {}, 0, jsonBlock);
    EXPECT_EQ(huds(), QStringList{"正在获取数据..."});
    ASSERT_TRUE(waitUntil([&] { return json->calls == 1; }));
    EXPECT_TRUE(huds().isEmpty());

    // Nothing is sent for these, and nothing would ever take their overlay away: it goes at once.
    for (const auto& [path, method] : {std::pair<QString, int>{"", 0}, {"slow", 9}}) {
        client().requestJsonDataWithPath(path, {}, method, jsonBlock);
        EXPECT_TRUE(huds().isEmpty()) << method;
    }

    auto [photo, photoBlock] = recorder();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::black);
    client().uploadImagesToPath("up", {{"a", QVariant::fromValue(image)}}, {}, photoBlock, false);
    // Uploads show a label of their own, different from the JSON request's.
    EXPECT_EQ(huds(), QStringList{"正在上传...."});
    ASSERT_TRUE(waitUntil([&] { return photo->calls == 1; }));
    EXPECT_TRUE(huds().isEmpty());

    // An upload with no photos shows no overlay at all, yet it still sends and completes.
    client().uploadImagesToPath("up", {}, {{"x", "1"}}, photoBlock, false);
    EXPECT_TRUE(huds().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return photo->calls == 2; }));
    // This test showed the key window itself, and the fixture's TearDown does not reset it.
    plat::Application::resetKeyWindow();
}

TEST(MultipartRequest, BodyByteForByte) {
    const QUrl url("http://127.0.0.1:1/app/x");
    const plat::UrlRequest empty = MultipartRequest::creatPostRequestWithParems({}, {}, {}, url);
    // With no fields and no files, the body is only the closing line: "--", the 15-character
    // boundary and "--", which makes the 19 bytes of Content-Length.
    EXPECT_EQ(empty.body, "--0xKhTmLbOuNdArY--");
    EXPECT_EQ(empty.method, "POST");
    EXPECT_EQ(empty.timeoutMs, 30000);
    EXPECT_EQ(empty.request.rawHeader("Content-Length"), "19");

    const QImage image = plain(Qt::yellow);
    const plat::UrlRequest one =
        MultipartRequest::creatPostRequestWithParems({{"k", 5}, {"名", "值"}}, {image}, {"photo"}, url);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded at quality 100 and must match the embedded bytes exactly, so a small
    // image is sent at full quality.
    image.save(&buffer, "JPEG", 100);
    // 10 skips the length of filename=", and 14 + 1 + 4 takes 14 digits, the index "0" and ".jpg".
    const QByteArray name = one.body.mid(one.body.indexOf("filename=\"") + 10, 14 + 1 + 4);
    // Each field part is the boundary line, its Content-Disposition, a blank line, the value and
    // CRLF. "k" comes before "名" because QVariantMap sorts its keys, and the file part adds a
    // Content-Type line.
    const QByteArray expected =
        "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"k\"\r\n\r\n5\r\n"
        "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"" +
        QString("名").toUtf8() + "\"\r\n\r\n" + QString("值").toUtf8() +
        "\r\n"
        "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"" +
        name +
        "\"\r\nContent-Type: image/jpge,image/gif, image/jpeg, image/pjpeg, image/pjpeg"
        "\r\n\r\n" +
        jpeg + "\r\n--0xKhTmLbOuNdArY--";
    EXPECT_TRUE(name.endsWith("0.jpg")) << name.toStdString();
    EXPECT_EQ(one.body, expected);
    EXPECT_EQ(one.request.rawHeader("Content-Length"), QByteArray::number(expected.size()));
    EXPECT_EQ(one.request.rawHeader("Content-Type"), "multipart/form-data; boundary=0xKhTmLbOuNdArY");
}

// Above kMaxJpegBytes, a photo is re-encoded smaller and stays decodable. At or below the limit,
// it is sent byte for byte as its quality-100 JPEG.
TEST(MultipartRequest, LargePhotoIsReencodedBelowFullQuality) {
    const QImage big = noise(1100, 1100, 7); // quality-1.0 JPEG of noise: well above 2 MiB
    QByteArray best;
    QBuffer buffer(&best);
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "JPEG", 100);
    // This asserts the test's premise, so a change in the encoder cannot pass the test without
    // exercising the large-photo path.
    ASSERT_GT(best.size(), MultipartRequest::kMaxJpegBytes);
    const QByteArray sent = MultipartRequest::jpegForUpload(big);
    EXPECT_LT(sent.size(), best.size());
    EXPECT_FALSE(QImage::fromData(sent, "JPEG").isNull());

    const QImage small = noise(300, 300, 8);
    QByteArray smallBest;
    QBuffer smallBuffer(&smallBest);
    smallBuffer.open(QIODevice::WriteOnly);
    small.save(&smallBuffer, "JPEG", 100);
    ASSERT_LE(smallBest.size(), MultipartRequest::kMaxJpegBytes);
    EXPECT_EQ(MultipartRequest::jpegForUpload(small), smallBest);
}

TEST_F(ServiceClient, SignedGetAddress) {
    const QNetworkRequest request = QXNetAPIClient::creatGetUrlRequest("platform/toPlatform", {{"id", "5"}});
    const QString text = QString::fromLatin1(request.url().toEncoded());
    // The address is the base URL, the path and "?&", followed by three '&'-joined pairs: id, the
    // signature and the time.
    const QString prefix = server.baseUrl() + "platform/toPlatform?&";
    ASSERT_TRUE(text.startsWith(prefix)) << text.toStdString();
    const QStringList pairs = text.mid(prefix.size()).split('&');
    ASSERT_EQ(pairs.size(), 3);
    QVariantMap params;
    for (const QString& pair : pairs)
        params.insert(pair.section('=', 0, 0), QUrl::fromPercentEncoding(pair.section('=', 1).toLatin1()));
    EXPECT_EQ(params.value("id").toString(), "5");
    // The time is written as date, space and clock, with the space sent as %20.
    EXPECT_TRUE(text.contains(QRegularExpression(R"(reqTime=\d{4}-\d\d-\d\d%20\d\d:\d\d:\d\d)")));
    expectSigned(params);
}

TEST_F(ServiceClient, SignedGetAddressEscapesEachValueOnItsOwn) {
    // The value mixes '&', '=', '+', '#', '?', a space and CJK text. Each must be escaped within
    // its own value so that decoding returns it whole.
    const QString odd = "a&b=c+d#e?f 公告";
    const QNetworkRequest request = QXNetAPIClient::creatGetUrlRequest("platform/toPlatform", {{"id", odd}});
    const QUrlQuery query(request.url());
    EXPECT_EQ(query.queryItemValue("id", QUrl::FullyDecoded), odd);
    QVariantMap params;
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        if (!key.isEmpty()) // the address has "?&" before the first pair
            params.insert(key, value);
    // Three means id, reqEncStr and reqTime. A stray '&' or '=' in the value would add keys or
    // alter them.
    EXPECT_EQ(params.size(), 3) << "no value spills into another";
    expectSigned(params);
}

// The code is read as the leading integer of its text, and a fraction is truncated, so 2.9 gives
// 2. An absent, null, non-numeric or zero code means no error, an array gives -1, and an answer
// that is not an object passes. Each error carries the whole object as userInfo.
TEST(NetHelper, EnvelopeCodeReading) {
    struct Case {
        const char* name;
        QJsonValue answer;
        int code; // 0: no error
    };
    const std::vector<Case> cases = {
        {"absent", QJsonObject{{"A", 1}}, 0},
        {"zero", QJsonObject{{"code", 0}}, 0},
        {"text zero", QJsonObject{{"code", "0"}}, 0},
        {"text 3", QJsonObject{{"code", "3"}}, 3},
        {"leading integer", QJsonObject{{"code", " 12abc"}}, 12},
        {"negative text", QJsonObject{{"code", "-2"}}, -2},
        {"non-numeric text", QJsonObject{{"code", "abc"}}, 0},
        {"fraction", QJsonObject{{"code", 2.9}}, 2},
        {"null", QJsonObject{{"code", QJsonValue::Null}}, 0},
        {"array", QJsonObject{{"code", QJsonArray{1}}}, -1},
        {"not an object", QJsonArray{1, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = NetHelper::handleResponse(c.answer);
        // 0 stands for no error returned.
        EXPECT_EQ(error ? error->code : 0, c.code);
        if (error) {
            EXPECT_EQ(error->userInfo, c.answer.toObject());
        }
    }
    // The base URL ends with '/', so paths such as "home/index" are appended to it directly.
    EXPECT_TRUE(NetHelper::baseURLStr().endsWith('/'));
}

} // namespace
