// Tessaly tests — transfers that go wrong after the headers, time-outs over the whole request and size caps,
// for the session manager, the upload task and the picture cache.
#include "platform/net/HttpSessionManager.h"
#include "platform/net/UrlSession.h"
#include "platform/widgets/RemoteImageCache.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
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
    std::optional<plat::NetError> error;
};

std::shared_ptr<Got> get(plat::HttpSessionManager& session, const QString& path) {
    auto got = std::make_shared<Got>();
    session.GET(
        path, {},
        [got](const plat::HttpTask&, const QJsonValue&) {
            got->done = true;
            got->succeeded = true;
        },
        [got](const plat::HttpTask&, const plat::NetError& error) {
            got->done = true;
            got->error = error;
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

TEST(ReplyLimits, UploadTaskFailsEveryBrokenTransferWithoutData) {
    for (const Case& c : afterTheHeaders()) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        server.answer("r", c.answer);
        plat::UrlRequest request;
        request.request = QNetworkRequest(QUrl(server.baseUrl() + "r"));
        request.method = "POST";
        request.body = "a=1";
        request.timeoutMs = 1000;
        request.maxAnswerBytes = 64 * 1024;
        bool done = false;
        QByteArray data;
        std::optional<plat::NetError> error;
        plat::UrlSession::upload(request,
                                 [&](const QByteArray& d, int, const std::optional<plat::NetError>& e) {
                                     done = true;
                                     data = d;
                                     error = e;
                                 });
        ASSERT_TRUE(waitUntil([&] { return done; }, 6000));
        ASSERT_TRUE(error);
        EXPECT_EQ(int(error->kind), int(c.kind)) << error->message.toStdString();
        EXPECT_TRUE(data.isEmpty());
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

} // namespace
