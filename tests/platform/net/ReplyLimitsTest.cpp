// Tessaly tests — transfers that go wrong after the headers, time-outs over the whole request and size caps,
// for the session manager, the upload task, the picture cache and the push calls.
#include "CutServer.h"
#include "platform/foundation/Config.h"
#include "platform/net/HttpSessionManager.h"
#include "platform/net/UrlSession.h"
#include "platform/sdk/PushSdk.h"
#include "platform/widgets/RemoteImageCache.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::compressed;
using testsupport::waitUntil;
using Kind = plat::NetError::Kind;

namespace {

const QJsonObject kWhole{{"code", 0}, {"RESULT", 0}, {"padding", "0123456789abcdef"}};

struct Case {
    const char* name;
    ScriptedAnswer answer;
    Kind kind;
};

// Faults after the headers, each with the kind of failure it must give (time-out 1 s, cap 64 KiB).
std::vector<Case> afterTheHeaders() {
    return {
        {"cut short (its first half is a whole object)", ScriptedAnswer::cutShort(kWhole), Kind::Transport},
        {"headers, then silence", ScriptedAnswer::stalled(kWhole), Kind::Timeout},
        {"dripping one byte every 100 ms", ScriptedAnswer::dripping(kWhole, 100), Kind::Timeout},
        {"oversized, length announced", ScriptedAnswer::oversized(8 * 1024 * 1024, true), Kind::TooLarge},
        {"oversized, length unknown", ScriptedAnswer::oversized(8 * 1024 * 1024, false), Kind::TooLarge},
    };
}

// Bodies cut short, as a bare server sends them: at 0 bytes, at half and at all but one byte, each with
// the headers in one write or after them in a second, the connection closed at once or a moment later.
// Plain, `body` is padded so that its first half is already a whole answer: only the count can tell.
// Gzip-compressed, as a server sends a longer answer, with its length announced, without one (the close
// ends it) and in chunks without the last one: the compressed stream's own end tells. Each cut goes out
// several times: Qt lets some of them through as whole only when the answer is already waiting as the
// request goes out, which a cut may or may not meet. (A plain chunked body cut short is not among them:
// when Qt lets it through that way, nothing on the reply shows that its last chunk never came.)
struct CutCase {
    std::string name;
    testsupport::Cut cut;
};
std::vector<CutCase> cutsOf(const QByteArray& body) {
    std::vector<CutCase> cases;
    for (const char* form : {"plain", "gzip", "gzip without length", "gzip, chunked"}) {
        const bool plain = std::string(form) == "plain";
        const QByteArray wire = plain ? body : compressed(body);
        const std::pair<const char*, qsizetype> points[] = {
            {"0 bytes", 0}, {"half", wire.size() / 2}, {"all but one byte", wire.size() - 1}};
        for (const auto& [point, sent] : points)
            for (const bool oneWrite : {true, false})
                for (const int closeAfterMs : {0, 30}) {
                    testsupport::Cut cut;
                    cut.body = wire;
                    cut.sent = sent;
                    cut.oneWrite = oneWrite;
                    cut.closeAfterMs = closeAfterMs;
                    if (!plain)
                        cut.contentEncoding = "gzip";
                    cut.announceLength = std::string(form) != "gzip without length";
                    cut.chunked = std::string(form) == "gzip, chunked";
                    cases.push_back({std::string(form) + ", cut at " + point +
                                         (oneWrite ? ", one write" : ", two writes") + ", closed after " +
                                         std::to_string(closeAfterMs) + " ms",
                                     cut});
                }
    }
    return cases;
}
constexpr int kTriesPerCut = 4;

// Whole answers as a server may encode them, and bodies that are whole on the wire but not as encoded.
struct Encoded {
    const char* name;
    testsupport::Cut cut; // sent whole
    std::optional<Kind> failure;
};
std::vector<Encoded> encodingsOf(const QByteArray& content) {
    const auto whole = [](const QByteArray& wire, const QByteArray& encoding, bool announceLength = true) {
        testsupport::Cut cut;
        cut.body = wire;
        cut.sent = wire.size();
        cut.contentEncoding = encoding;
        cut.announceLength = announceLength;
        return cut;
    };
    const QByteArray gzip = compressed(content);
    QByteArray damaged = gzip;
    damaged[damaged.size() / 2] = char(~damaged[damaged.size() / 2]);
    testsupport::Cut chunked = whole(gzip, "gzip");
    chunked.chunked = true;
    return {
        {"plain", whole(content, {}), std::nullopt},
        {"identity", whole(content, "identity"), std::nullopt},
        {"gzip", whole(gzip, "gzip"), std::nullopt},
        {"gzip without length", whole(gzip, "gzip", false), std::nullopt},
        {"gzip, chunked", chunked, std::nullopt},
        {"deflate (zlib's wrapping)", whole(compressed(content, MAX_WBITS), "deflate"), std::nullopt},
        {"deflate (bare)", whole(compressed(content, -MAX_WBITS), "deflate"), std::nullopt},
        {"gzip with bytes after its end", whole(gzip + "xyz", "gzip"), Kind::Transport},
        {"gzip, damaged", whole(damaged, "gzip"), Kind::Transport},
        {"an encoding not asked for", whole(gzip, "br"), Kind::Transport},
    };
}

// A few kilobytes that inflate to 64 MiB, far past the 1 MiB cap these tests set.
testsupport::Cut bomb() {
    testsupport::Cut cut;
    cut.body = compressed(QByteArray(64 * 1024 * 1024, ' '));
    cut.sent = cut.body.size();
    cut.contentEncoding = "gzip";
    return cut;
}
constexpr qint64 kBombCap = 1024 * 1024;

QByteArray paddedJson(const QJsonObject& object) {
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return json + QByteArray(json.size(), ' ');
}

// The peak resident memory since resetPeak(), in MiB (Linux).
void resetPeak() {
    QFile file("/proc/self/clear_refs");
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}
qint64 peakMiB() {
    QFile file("/proc/self/status");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}
qint64 residentMiB() {
    QFile file("/proc/self/status");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

struct Got {
    bool done = false;
    bool succeeded = false;
    QJsonValue value;
    std::optional<plat::NetError> error;
};

std::shared_ptr<Got> get(plat::HttpSessionManager& session, const QString& path) {
    auto got = std::make_shared<Got>();
    session.GET(
        path, {},
        [got](const plat::HttpTask&, const QJsonValue& value) {
            got->done = true;
            got->succeeded = true;
            got->value = value;
        },
        [got](const plat::HttpTask&, const plat::NetError& error) {
            got->done = true;
            got->error = error;
        });
    return got;
}

struct Uploaded {
    bool done = false;
    QByteArray data;
    std::optional<plat::NetError> error;
};

// Posts "a=1" to `url` through the upload task; the outcome lands in the returned record.
std::shared_ptr<Uploaded> upload(const QString& url, int timeoutMs = 0, qint64 maxAnswerBytes = 0) {
    auto got = std::make_shared<Uploaded>();
    plat::UrlRequest request;
    request.request = QNetworkRequest(QUrl(url));
    request.method = "POST";
    request.body = "a=1";
    if (timeoutMs > 0)
        request.timeoutMs = timeoutMs;
    if (maxAnswerBytes > 0)
        request.maxAnswerBytes = maxAnswerBytes;
    plat::UrlSession::upload(request,
                             [got](const QByteArray& d, int, const std::optional<plat::NetError>& e) {
                                 got->done = true;
                                 got->data = d;
                                 got->error = e;
                             });
    return got;
}

TEST(ReplyLimits, SessionManagerFailsEveryBrokenTransfer) {
    for (const Case& c : afterTheHeaders()) {
        SCOPED_TRACE(c.name);
        ScriptedServer server; // its own, so a stalled answer ends with it
        server.answer("r", c.answer);
        plat::HttpSessionManager session(QUrl(server.baseUrl()));
        session.setTimeoutInterval(1000);
        session.setMaxAnswerBytes(64 * 1024);
        const auto got = get(session, "r");
        // Past the 1 s time-out, far short of the 8 s the dripping answer would take.
        ASSERT_TRUE(waitUntil([&] { return got->done; }, 6000));
        EXPECT_FALSE(got->succeeded);
        ASSERT_TRUE(got->error);
        EXPECT_EQ(int(got->error->kind), int(c.kind)) << got->error->message.toStdString();
    }
}

TEST(ReplyLimits, SessionManagerDecodesWholeAnswersAndFailsBrokenEncodings) {
    for (const Encoded& e : encodingsOf(paddedJson(kWhole))) {
        SCOPED_TRACE(e.name);
        testsupport::CutServer server(e.cut);
        plat::HttpSessionManager session(QUrl(server.baseUrl()));
        const auto got = get(session, "r");
        ASSERT_TRUE(waitUntil([&] { return got->done; }, testsupport::machineTime(5000)));
        if (!e.failure) {
            EXPECT_TRUE(got->succeeded) << (got->error ? got->error->message.toStdString() : "");
            EXPECT_EQ(got->value.toObject(), kWhole);
            continue;
        }
        EXPECT_FALSE(got->succeeded);
        ASSERT_TRUE(got->error);
        EXPECT_EQ(int(got->error->kind), int(*e.failure)) << got->error->message.toStdString();
    }
    {
        SCOPED_TRACE("gzip bomb");
        testsupport::CutServer server(bomb());
        plat::HttpSessionManager session(QUrl(server.baseUrl()));
        session.setMaxAnswerBytes(kBombCap);
        resetPeak();
        const qint64 before = residentMiB();
        const auto got = get(session, "r");
        ASSERT_TRUE(waitUntil([&] { return got->done; }, testsupport::machineTime(5000)));
        EXPECT_FALSE(got->succeeded);
        ASSERT_TRUE(got->error);
        EXPECT_EQ(int(got->error->kind), int(Kind::TooLarge)) << got->error->message.toStdString();
        if (before >= 0) {
            EXPECT_LT(peakMiB() - before, 16) << "inflated past its cap";
        }
    }
}

TEST(ReplyLimits, SessionManagerFailsEveryAnswerCutShortOfItsLength) {
    for (const CutCase& c : cutsOf(paddedJson(kWhole))) {
        SCOPED_TRACE(c.name);
        testsupport::CutServer server(c.cut);
        plat::HttpSessionManager session(QUrl(server.baseUrl()));
        for (int i = 0; i < kTriesPerCut; ++i) {
            const auto got = get(session, "r");
            ASSERT_TRUE(waitUntil([&] { return got->done; }, testsupport::machineTime(5000)));
            EXPECT_FALSE(got->succeeded);
            ASSERT_TRUE(got->error);
            EXPECT_EQ(int(got->error->kind), int(Kind::Transport)) << got->error->message.toStdString();
        }
    }
}

TEST(ReplyLimits, UploadTaskDecodesWholeAnswersAndFailsBrokenEncodings) {
    std::vector<Encoded> table = encodingsOf(paddedJson(kWhole));
    // An answer that only the close ends may meet the close before Qt has taken the request as sent; Qt
    // then wants to send it again, which an upload never is, and reports a failure: the safe side.
    std::erase_if(table, [](const Encoded& e) { return !e.cut.announceLength; });
    table.push_back({"gzip bomb", bomb(), Kind::TooLarge});
    for (const Encoded& e : table) {
        SCOPED_TRACE(e.name);
        testsupport::CutServer server(e.cut);
        const auto got = upload(server.baseUrl() + "r", 0, kBombCap);
        ASSERT_TRUE(waitUntil([&] { return got->done; }, testsupport::machineTime(5000)));
        const QByteArray& data = got->data;
        const std::optional<plat::NetError>& error = got->error;
        if (!e.failure) {
            EXPECT_FALSE(error) << error->message.toStdString();
            EXPECT_EQ(data, paddedJson(kWhole));
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(int(error->kind), int(*e.failure)) << error->message.toStdString();
        EXPECT_TRUE(data.isEmpty());
    }
}

TEST(ReplyLimits, UploadTaskFailsEveryAnswerCutShortOfItsLength) {
    for (const CutCase& c : cutsOf(paddedJson(kWhole))) {
        SCOPED_TRACE(c.name);
        testsupport::CutServer server(c.cut);
        for (int i = 0; i < kTriesPerCut; ++i) {
            const auto got = upload(server.baseUrl() + "r");
            ASSERT_TRUE(waitUntil([&] { return got->done; }, testsupport::machineTime(5000)));
            ASSERT_TRUE(got->error);
            EXPECT_EQ(int(got->error->kind), int(Kind::Transport)) << got->error->message.toStdString();
            EXPECT_TRUE(got->data.isEmpty());
        }
    }
}

TEST(ReplyLimits, PushCallsFailEveryAnswerCutShortOfItsLength) {
    struct Delegate : plat::PushSdkDelegate {
        QString clientId;
        QStringList errors;
        void onRegisterClient(const QString& id) override { clientId = id; }
        void onOccurError(const QString& error) override { errors << error; }
    };
    for (const CutCase& c : cutsOf(paddedJson({{"code", 0}, {"clientId", "cut-short-client"}}))) {
        SCOPED_TRACE(c.name);
        testsupport::CutServer server(c.cut);
        config::setOverride("push/service_url", server.baseUrl());
        for (int i = 0; i < kTriesPerCut; ++i) {
            plat::PushSdk::reset();
            Delegate delegate;
            plat::PushSdk::start("Tq3Vx8Lm2Rk7Ws5Yn9Pb4C", "key", "secret", &delegate);
            ASSERT_TRUE(waitUntil([&] { return !delegate.errors.isEmpty() || !delegate.clientId.isEmpty(); },
                                  testsupport::machineTime(5000)));
            EXPECT_TRUE(delegate.clientId.isEmpty());
            plat::PushSdk::reset();
        }
    }
    config::clearOverrides();
}

TEST(ReplyLimits, UploadTaskFailsEveryBrokenTransferWithoutData) {
    for (const Case& c : afterTheHeaders()) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        server.answer("r", c.answer);
        const auto got = upload(server.baseUrl() + "r", 1000, 64 * 1024);
        ASSERT_TRUE(waitUntil([&] { return got->done; }, 6000));
        ASSERT_TRUE(got->error);
        EXPECT_EQ(int(got->error->kind), int(c.kind)) << got->error->message.toStdString();
        EXPECT_TRUE(got->data.isEmpty());
    }
}

TEST(ReplyLimits, WholeAnswersUnderTheCapPass) {
    ScriptedServer server;
    const QJsonObject big{{"code", 0}, {"x", QString(60000, u'y')}};
    server.answerJson("big", big);
    server.answer("slow", ScriptedAnswer::dripping(QJsonObject{{"a", 1}}, 20)); // 7 bytes in about 150 ms
    plat::HttpSessionManager session(QUrl(server.baseUrl()));
    session.setTimeoutInterval(20000); // a loaded machine must not fail these
    session.setMaxAnswerBytes(64 * 1024);
    for (const char* route : {"big", "slow"}) {
        SCOPED_TRACE(route);
        const auto got = get(session, route);
        ASSERT_TRUE(waitUntil([&] { return got->done; }, 25000));
        EXPECT_TRUE(got->succeeded) << (got->error ? got->error->message.toStdString() : "");
    }
}

TEST(ReplyLimits, AHugeAnswerIsRefusedWithoutGrowingMemory) {
    if (peakMiB() < 0)
        GTEST_SKIP() << "no /proc/self/status";
    ScriptedServer server;
    // 200 MiB without a length, against the default cap of the session manager (8 MiB).
    server.answer("huge", ScriptedAnswer::oversized(200LL * 1024 * 1024, false));
    plat::HttpSessionManager session(QUrl(server.baseUrl()));
    const qint64 before = residentMiB();
    resetPeak();
    const auto got = get(session, "huge");
    ASSERT_TRUE(waitUntil([&] { return got->done; }, 30000));
    ASSERT_TRUE(got->error);
    EXPECT_EQ(got->error->kind, Kind::TooLarge);
    const qint64 peak = peakMiB();
    // Buffering the answer would take 200 MiB and more; the cap keeps the growth to a few times 8 MiB.
    EXPECT_LT(peak - before, 64) << "resident before " << before << " MiB, peak " << peak << " MiB";
}

class PictureLimits : public ::testing::Test {
protected:
    void SetUp() override {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        plat::RemoteImageCache::instance().clear(true);
        plat::RemoteImageCache::instance().setTimeoutInterval(1000);
        plat::RemoteImageCache::instance().setMaxPictureBytes(64 * 1024);
    }
    void TearDown() override {
        plat::RemoteImageCache::instance().setTimeoutInterval(30000);
        plat::RemoteImageCache::instance().setMaxPictureBytes(16 * 1024 * 1024);
        plat::RemoteImageCache::instance().clear(true);
    }
    QByteArray png;
};

TEST_F(PictureLimits, BrokenOrOversizedPicturesFailAndWholeOnesLoad) {
    ScriptedServer server("/");
    ScriptedAnswer whole = ScriptedAnswer::text(png, "image/png");
    ScriptedAnswer dripping = whole;
    dripping.fault = ScriptedAnswer::Fault::Drip;
    dripping.dripIntervalMs = 100;
    ScriptedAnswer cut = whole;
    cut.fault = ScriptedAnswer::Fault::CutShort;
    struct Picture {
        const char* name;
        ScriptedAnswer answer;
        bool ok;
    };
    const std::vector<Picture> pictures = {
        {"whole", whole, true},
        {"oversized, length announced", ScriptedAnswer::oversized(4 * 1024 * 1024, true), false},
        {"oversized, length unknown", ScriptedAnswer::oversized(4 * 1024 * 1024, false), false},
        {"dripping", dripping, false},
        {"headers, then silence", ScriptedAnswer::stalled(), false},
        {"cut short", cut, false},
    };
    int n = 0;
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        const QString path = QString("/p%1.png").arg(++n);
        server.answer(path, p.answer);
        // The whole picture gets time enough for a loaded machine; the others must end at 1 s.
        plat::RemoteImageCache::instance().setTimeoutInterval(p.ok ? 20000 : 1000);
        std::optional<bool> ok;
        plat::RemoteImageCache::instance().load(QUrl(server.baseUrl().chopped(1) + path),
                                                [&](const QPixmap&, bool success) { ok = success; });
        ASSERT_TRUE(waitUntil([&] { return ok.has_value(); }, 25000));
        EXPECT_EQ(*ok, p.ok);
    }
}

TEST_F(PictureLimits, APictureCutShortOfItsLengthFails) {
    plat::RemoteImageCache::instance().setTimeoutInterval(20000); // only a cut ends these
    plat::RemoteImageCache::instance().setMaxPictureBytes(kBombCap);
    // Blanks after the picture's end: its first half is already a whole picture.
    const QByteArray body = png + QByteArray(png.size(), ' ');
    int n = 0;
    std::vector<Encoded> table = encodingsOf(body);
    table.push_back({"gzip bomb", bomb(), Kind::TooLarge});
    for (Encoded& e : table) {
        SCOPED_TRACE(std::string("the whole padded picture from the same server, ") + e.name);
        e.cut.contentType = "image/png";
        testsupport::CutServer server(e.cut);
        std::optional<bool> ok;
        QSize size;
        plat::RemoteImageCache::instance().load(QUrl(server.baseUrl() + QString("whole%1.png").arg(++n)),
                                                [&](const QPixmap& pixmap, bool success) {
                                                    ok = success;
                                                    size = pixmap.size();
                                                });
        ASSERT_TRUE(waitUntil([&] { return ok.has_value(); }, testsupport::machineTime(5000)));
        EXPECT_EQ(*ok, !e.failure);
        if (!e.failure) {
            EXPECT_EQ(size, QSize(16, 16));
        }
    }
    for (CutCase& c : cutsOf(body)) {
        SCOPED_TRACE(c.name);
        c.cut.contentType = "image/png";
        testsupport::CutServer server(c.cut);
        for (int i = 0; i < kTriesPerCut; ++i) {
            std::optional<bool> ok;
            plat::RemoteImageCache::instance().load(QUrl(server.baseUrl() + QString("p%1.png").arg(++n)),
                                                    [&](const QPixmap&, bool success) { ok = success; });
            ASSERT_TRUE(waitUntil([&] { return ok.has_value(); }, testsupport::machineTime(5000)));
            EXPECT_FALSE(*ok);
        }
    }
}

} // namespace
