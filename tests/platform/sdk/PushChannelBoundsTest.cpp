// Tessaly tests — the push channel against a push service that misbehaves: an event of 200 MB, a line
// without end, register and bind answers without end or that never finish, a stream request never
// answered, pushes delivered again, a service in a crash loop, acknowledgements refused or answered too
// late, and a change whose connection closes without an answer; the channel's memory stays bounded, it
// asks the service only so often, and it always comes back.
#include "platform/foundation/Config.h"
#include "platform/sdk/PushSdk.h"
#include "platform/sdk/RemoteNotifications.h"
#include "support/HostilePushService.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Answer = testsupport::HostilePushService::Answer;
using Stream = testsupport::HostilePushService::Stream;
using testsupport::HostilePushService;
using testsupport::machineTime;
using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

constexpr qint64 kMiB = 1024 * 1024;

// The process's peak resident memory, in bytes, since the last resetPeakMemory() (-1 when the system does
// not tell).
qint64 peakMemory() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}
qint64 currentMemory() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}
// Starts a new peak at the present resident size; false when the system does not allow it.
bool resetPeakMemory() {
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

struct Delegate : plat::PushSdkDelegate {
    QString clientId;
    QStringList errors;
    QList<QPair<QString, QByteArray>> payloads; // task id, payload
    void onRegisterClient(const QString& id) override { clientId = id; }
    void onOccurError(const QString& error) override { errors << error; }
    QList<QPair<bool, QString>> modes; // off, error
    void onSetPushMode(bool off, const QString& error) override { modes.append({off, error}); }
    void onReceivePayload(const QByteArray& payload, const QString& taskId, const QString& messageId, bool,
                          const QString&) override {
        payloads.append({taskId, payload});
        plat::PushSdk::sendFeedback(plat::PushSdk::kReceivedAction, taskId, messageId);
    }
};

class PushChannelBounds : public ::testing::Test {
protected:
    void SetUp() override {
        plat::PushSdk::reset();
        plat::RemoteNotifications::reset();
        service.useAsPushService();
    }
    void TearDown() override {
        plat::PushSdk::reset();
        plat::RemoteNotifications::reset();
        config::clearOverrides();
    }
    void start() { plat::PushSdk::start("Tq3Vx8Lm2Rk7Ws5Yn9Pb4C", "key", "secret", &delegate); }

    // Runs `hostile` through the channel while watching the process's peak memory: it must stay within a
    // few MB of where it was (the 200 MB the service offers never all arrive).
    void expectBoundedMemory(const std::function<void()>& hostile) {
        const bool measured = !kUnderAddressSanitizer && currentMemory() > 0 && resetPeakMemory();
        const qint64 before = currentMemory();
        hostile();
        if (measured) {
            const qint64 growth = peakMemory() - before;
            EXPECT_LT(growth, 16 * kMiB) << "peak resident memory grew by " << growth / kMiB << " MB";
        }
        EXPECT_LT(plat::PushSdk::peakBufferedBytes(), kMiB);
    }

    // Runs `hostile` (a register or bind answer that does not end) and checks, where the system tells, that
    // the process's peak memory stays within a few MB of where it was.
    void expectBoundedAnswer(const std::function<void()>& hostile) {
        const bool measured = !kUnderAddressSanitizer && currentMemory() > 0 && resetPeakMemory();
        const qint64 before = currentMemory();
        hostile();
        if (measured) {
            const qint64 growth = peakMemory() - before;
            EXPECT_LT(growth, 8 * kMiB) << "peak resident memory grew by " << growth / kMiB << " MB";
        }
    }

    HostilePushService service;
    Delegate delegate;
};

const QByteArray kOrder = R"({"flag":0,"id":"A1","title":"t","content":"c"})";

TEST_F(PushChannelBounds, AHugeEventOrALineWithoutEndIsDroppedWithItsConnection) {
    for (const Stream hostile : {Stream::HugeEvent, Stream::EndlessLine}) {
        SCOPED_TRACE(int(hostile));
        plat::PushSdk::reset();
        delegate = Delegate();
        // A service of the row's own: a stream of the earlier row still in flight cannot take this row's
        // script.
        HostilePushService rowService;
        rowService.useAsPushService();
        rowService.setEvents(HostilePushService::event("payload", "T1", "M1", kOrder));
        // The first stream misbehaves; the next one carries an ordinary push.
        rowService.scriptStreams({hostile, Stream::Events});
        expectBoundedMemory([&] {
            start();
            ASSERT_TRUE(waitUntil([&] { return !delegate.payloads.isEmpty(); }, machineTime(20000)));
        });
        EXPECT_GE(rowService.streamsOpened(), 2) << "the channel reconnected";
        ASSERT_EQ(delegate.payloads.size(), 1) << "nothing of the dropped event reached the delegate";
        EXPECT_EQ(delegate.payloads.at(0).first, "T1");
        EXPECT_EQ(delegate.payloads.at(0).second, kOrder);
        EXPECT_LT(rowService.bytesWritten(), 100 * kMiB) << "the connection went with the event";
        EXPECT_TRUE(plat::PushSdk::isConnected());
        plat::PushSdk::reset();
    }
}

TEST_F(PushChannelBounds, RegisterAndBindAnswersAreBoundedInSizeAndTime) {
    config::setOverride("push/request_timeout_seconds", "2");
    // An answer without end, or one that drips a byte at a time: the registration is given up (on its
    // size, or at the latest on the whole-request time-out although bytes keep coming) and tried again.
    for (const Answer hostile : {Answer::Endless, Answer::Dripping}) {
        SCOPED_TRACE(int(hostile));
        plat::PushSdk::reset();
        delegate = Delegate();
        service.setRegisterAnswer(hostile);
        const int before = service.registrations();
        QElapsedTimer clock;
        clock.start();
        expectBoundedAnswer([&] {
            start();
            ASSERT_TRUE(waitUntil([&] { return !delegate.errors.isEmpty(); }, 10000));
        });
        EXPECT_LT(clock.elapsed(), 4000);
        EXPECT_TRUE(delegate.errors.first() == "answer too large" ||
                    delegate.errors.first() == "no answer in time")
            << qPrintable(delegate.errors.first());
        if (hostile == Answer::Dripping) {
            EXPECT_EQ(delegate.errors.first(), "no answer in time");
        }
        EXPECT_TRUE(delegate.clientId.isEmpty());
        service.setRegisterAnswer(Answer::Normal);
        ASSERT_TRUE(waitUntil([&] { return !delegate.clientId.isEmpty(); }, machineTime(10000)));
        ASSERT_TRUE(waitUntil([] { return plat::PushSdk::isConnected(); }, machineTime(10000)));
        EXPECT_GE(service.registrations() - before, 2);
    }

    // The bind answer goes the same way.
    for (const Answer hostile : {Answer::Endless, Answer::Dripping}) {
        SCOPED_TRACE(int(hostile));
        delegate.errors.clear();
        service.setBindAnswer(hostile);
        QElapsedTimer clock;
        clock.start();
        expectBoundedAnswer([&] {
            plat::PushSdk::registerDeviceToken(hostile == Answer::Endless ? "t1" : "t2");
            ASSERT_TRUE(waitUntil([&] { return !delegate.errors.isEmpty(); }, 10000));
        });
        EXPECT_LT(clock.elapsed(), 4000);
        EXPECT_TRUE(delegate.errors.first() == "answer too large" ||
                    delegate.errors.first() == "no answer in time")
            << qPrintable(delegate.errors.first());
    }
    EXPECT_TRUE(plat::PushSdk::isConnected());
}

TEST_F(PushChannelBounds, AStreamRequestNeverAnsweredIsAskedAgain) {
    config::setOverride("push/keepalive_seconds", "1");
    service.setEvents(HostilePushService::event("payload", "T1", "M1", kOrder));
    service.scriptStreams({Stream::Silent, Stream::Events});
    start();
    ASSERT_TRUE(waitUntil([&] { return service.streamsOpened() == 1; }, machineTime(10000)));
    EXPECT_FALSE(plat::PushSdk::isConnected());
    // Three keep-alive intervals of silence, then the pause before a new try.
    ASSERT_TRUE(waitUntil([&] { return !delegate.payloads.isEmpty(); }, 15000));
    EXPECT_EQ(service.streamsOpened(), 2);
    EXPECT_TRUE(plat::PushSdk::isConnected());
}

TEST_F(PushChannelBounds, APushDeliveredAgainIsHandedOnOnceAndAcknowledgedEachTime) {
    QList<QVariantMap> notifications;
    QList<bool> offline;
    plat::RemoteNotifications::setHandlers({{}, {}, {}, [&](const QVariantMap& info, bool, bool held) {
                                                notifications.append(info);
                                                offline.append(held);
                                            }});
    const QByteArray order = HostilePushService::event("payload", "T1", "M1", kOrder);
    const QByteArray sameMessage = HostilePushService::event("payload", "T9", "M1", kOrder);
    const QByteArray notice =
        HostilePushService::event("notification", "T2", "M2", "{'flag':'0','id':'B2'}", true);
    // Within one stream, and again on the next stream after the connection broke.
    service.setEvents(order + order + sameMessage + notice + notice);
    service.scriptStreams({Stream::EventsThenClose, Stream::Events});
    start();
    ASSERT_TRUE(waitUntil([&] { return service.streamsOpened() >= 2 && plat::PushSdk::isConnected(); },
                          machineTime(15000)));
    ASSERT_TRUE(waitUntil(
        [&] {
            int t2 = 0;
            for (const auto& f : service.feedbacks())
                t2 += f.first == "T2";
            return t2 == 4;
        },
        machineTime(10000)));
    ASSERT_EQ(delegate.payloads.size(), 1);
    EXPECT_EQ(delegate.payloads.at(0).first, "T1");
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_EQ(notifications.at(0).value("aps").toMap().value("alert").toMap().value("body").toString(),
              "{'flag':'0','id':'B2'}");
    EXPECT_EQ(offline, QList<bool>{true}) << "the service's offline mark reaches the application";
    // Every delivery is acknowledged: the first by the delegate, the others by the channel.
    int t1 = 0, t9 = 0;
    for (const auto& f : service.feedbacks()) {
        t1 += f.first == "T1";
        t9 += f.first == "T9";
    }
    EXPECT_TRUE(waitUntil(
        [&] {
            t1 = t9 = 0;
            for (const auto& f : service.feedbacks()) {
                t1 += f.first == "T1";
                t9 += f.first == "T9";
            }
            return t1 == 4 && t9 == 2;
        },
        machineTime(5000)));
    EXPECT_EQ(t1, 4);
    EXPECT_EQ(t9, 2);
}

TEST_F(PushChannelBounds, AnEventTooLongThatTheServiceResendsAtOnceSlowsTheReconnectsDown) {
    // Scaled down twentyfold: pauses from 50 ms up to 3 s (60 times the first), a keep-alive interval of
    // 1 s, and the 60 s a worker would see in 3 s.
    config::setOverride("push/retry_ms", "50");
    config::setOverride("push/keepalive_seconds", "1");
    const int window = 60 * 50;
    service.setEvents(HostilePushService::event("payload", "T1", "M1", kOrder));
    // Each stream starts with the same event over the channel's cap, never acknowledged, so it is sent
    // again first on every connection and the push behind it never gets through.
    service.scriptStreams({Stream::OversizedPush});
    expectBoundedMemory([&] {
        start();
        testsupport::spin(window);
    });
    const int streams = service.streamsOpened();
    EXPECT_LE(streams, 10) << "connections in the (scaled) minute";
    // A slow machine may not have come that far within the window: the third try is waited for.
    EXPECT_TRUE(waitUntil([&] { return service.streamsOpened() >= 3; }, machineTime(5000)))
        << "the channel keeps trying";
    EXPECT_TRUE(delegate.payloads.isEmpty()) << "nothing of the event, nor what waits behind it";
    for (const auto& [taskId, messageId] : service.feedbacks())
        EXPECT_NE(taskId, HostilePushService::kOversizedTaskId) << "what was not read is not acknowledged";

    // The service stops sending it: the push behind it arrives once the channel tries again.
    service.scriptStreams({Stream::Events});
    ASSERT_TRUE(waitUntil([&] { return !delegate.payloads.isEmpty(); }, machineTime(10000)));
    EXPECT_EQ(delegate.payloads.at(0).first, "T1");

    // Once a stream has stood a keep-alive interval, a drop is tried again after the first pause, not
    // after the one grown to (3 s).
    testsupport::spin(1500);
    const int before = service.streamsOpened();
    service.closeStreams();
    EXPECT_TRUE(waitUntil([&] { return service.streamsOpened() > before; }, 1500));
    EXPECT_TRUE(waitUntil([] { return plat::PushSdk::isConnected(); }, machineTime(5000)));
}

TEST_F(PushChannelBounds, AStreamAnswered404RegistersAgainAtOnceFromTheFirstPause) {
    config::setOverride("push/retry_ms", "250");
    config::setOverride("push/keepalive_seconds", "1");
    // Five streams refused grow the pause to 8 s; then the service has restarted and forgets the client;
    // after registering again, one more stream is refused. The second round comes after the channel's
    // stream has stood healthy (one keep-alive interval) since the first 404: a restart again.
    const QList<Stream> refused(5, Stream::Unavailable);
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        const qsizetype first = service.streamTimes().size();
        service.scriptStreams(refused + QList<Stream>{Stream::NotFound, Stream::Unavailable, Stream::Events});
        if (round == 1) {
            start();
        } else {
            testsupport::spin(1500); // stands healthy
            service.closeStreams();
        }
        const auto streamsAfter404 = [&] {
            int after = -1;
            for (const auto& [at, how] : service.streamTimes().mid(first))
                if (after >= 0 || how == Stream::NotFound)
                    ++after;
            return after;
        };
        ASSERT_TRUE(waitUntil([&] { return streamsAfter404() >= 2; }, machineTime(20000)));
        EXPECT_TRUE(waitUntil([] { return plat::PushSdk::isConnected(); }, machineTime(5000)));

        const QList<QPair<qint64, Stream>> streams = service.streamTimes().mid(first);
        qsizetype notFound = 0;
        while (streams.at(notFound).second != Stream::NotFound)
            ++notFound;
        ASSERT_GE(notFound, 1);
        const qint64 forgotten = streams.at(notFound).first;
        ASSERT_GE(forgotten - streams.at(notFound - 1).first, 1500)
            << "the pause had grown (4 s) before the 404";
        qint64 registeredAgain = -1;
        for (const qint64 at : service.registrationTimes())
            if (at >= forgotten) {
                registeredAgain = at;
                break;
            }
        ASSERT_GE(registeredAgain, 0) << "registered again after the 404";
        // The limits count from the 404 and from the stream that ended; the grown pauses would be 8 s and 16
        // s.
        EXPECT_LT(registeredAgain - forgotten, 2000) << "registered again at once";
        EXPECT_LT(streams.at(notFound + 2).first - streams.at(notFound + 1).first, 2000)
            << "the next pause is the first one again (250 ms)";
    }
}

TEST_F(PushChannelBounds, NoServicePatternIsAskedMoreThanTenTimesAMinute) {
    // Scaled down twentyfold: pauses from 50 ms up to 3 s (60 times the first), a keep-alive interval of
    // 1 s, and the minute a worker would see in 3 s; ten stream requests and ten registrations in that
    // window stand for ten a minute.
    const int window = 60 * 50;
    struct Case {
        const char* name;
        QList<Stream> streams; // repeated for as long as the row runs
    };
    const QList<Case> cases{
        // Each stream starts with the same event over the channel's cap, never acknowledged.
        {"an oversized event", {Stream::OversizedPush}},
        // A service that restarts on every stream and forgets the client.
        {"a 404 on every stream", {Stream::NotFound}},
        // A service in a crash loop: it takes a stream and ends it at once, and has forgotten the client
        // by the next one.
        {"a stream ended at once, then a 404", {Stream::EventsThenClose, Stream::NotFound}},
        {"every stream ended at once", {Stream::EventsThenClose}},
        {"a stream never answered", {Stream::Silent}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::PushSdk::reset();
        delegate = Delegate();
        config::setOverride("push/retry_ms", "50");
        config::setOverride("push/keepalive_seconds", "1");
        // A service of the row's own: nothing a stream of an earlier row still does reaches this one.
        HostilePushService rowService;
        rowService.useAsPushService();
        rowService.scriptStreams(c.streams, true);
        start();
        testsupport::spin(window);
        EXPECT_LE(rowService.streamsOpened(), 10) << "stream requests in the (scaled) minute";
        EXPECT_LE(rowService.registrations(), 10) << "registrations in the (scaled) minute";
        EXPECT_TRUE(waitUntil([&] { return rowService.streamsOpened() >= 3; }, machineTime(10000)))
            << "the channel keeps trying";

        // The service works again: the channel connects.
        rowService.scriptStreams({Stream::Events});
        EXPECT_TRUE(waitUntil([] { return plat::PushSdk::isConnected(); }, machineTime(10000)));
        plat::PushSdk::reset();
    }
}

TEST_F(PushChannelBounds, AnAcknowledgementThatGetsNoAnswerIsSentAgainUpToThreeTimes) {
    struct Case {
        const char* name;
        std::function<void(HostilePushService&)> hostile;
        int sendsEach;  // acknowledgement requests that reach the service per push
        int extraSends; // besides those, in all
    };
    const QList<Case> cases{
        {"the service refuses the first one", [](HostilePushService& s) { s.refuseFeedbacks(1); }, 1, 1},
        // Five answers held take every connection to the service the stream leaves; the other two
        // acknowledgements wait in Qt's queue for one when the stream ends badly, which fails them before
        // they left: no send of theirs is used up.
        {"the stream breaks while acknowledgements wait for a connection",
         [](HostilePushService& s) { s.holdFeedbacks(5, 1500); }, 1, 0},
        {"the service refuses every one", [](HostilePushService& s) { s.refuseFeedbacks(1 << 20); }, 3, 0},
        // Each answer comes after the time-out (1 s): five acknowledgements take every connection left,
        // the other two wait for one; a wait is not a send, so each still reaches the service three times.
        {"the service answers every one too late",
         [](HostilePushService& s) {
             config::setOverride("push/request_timeout_seconds", "1");
             s.holdFeedbacks(1 << 20, 1500);
         },
         3, 0},
    };
    for (int row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(cases.at(row).name);
        plat::PushSdk::reset();
        delegate = Delegate();
        config::clearOverrides();
        config::setOverride("push/retry_ms", "100");
        // A service of the row's own: a stream of an earlier row still in flight cannot take this row's
        // script.
        HostilePushService rowService;
        rowService.useAsPushService();
        QStringList taskIds;
        QByteArray events;
        for (int i = 1; i <= 7; ++i) {
            taskIds << QString("R%1T%2").arg(row).arg(i);
            events += HostilePushService::event("payload", taskIds.last(), QString("R%1M%2").arg(row).arg(i),
                                                kOrder);
        }
        rowService.setEvents(events);
        // One stream carries the pushes and ends badly; the next ones send nothing again.
        rowService.scriptStreams({Stream::EventsThenClose, Stream::Silent});
        cases.at(row).hostile(rowService);
        start();
        const auto sends = [&] {
            QMap<QString, int> count;
            for (const auto& f : rowService.feedbackRequests())
                ++count[f.first];
            return count;
        };
        const int expected = int(taskIds.size()) * cases.at(row).sendsEach + cases.at(row).extraSends;
        EXPECT_TRUE(waitUntil(
            [&] {
                const QMap<QString, int> count = sends();
                return std::all_of(
                           taskIds.begin(), taskIds.end(),
                           [&](const QString& t) { return count.value(t) >= cases.at(row).sendsEach; }) &&
                       rowService.feedbackRequests().size() >= expected;
            },
            machineTime(20000)));
        // Long enough for a try more (the pauses are 100 ms times the tries so far, the time-out 1 s).
        testsupport::spin(2500);
        EXPECT_EQ(delegate.payloads.size(), 7);
        const QMap<QString, int> count = sends();
        for (const QString& taskId : taskIds) {
            EXPECT_GE(count.value(taskId), cases.at(row).sendsEach) << qPrintable(taskId);
            EXPECT_LE(count.value(taskId), cases.at(row).sendsEach + cases.at(row).extraSends)
                << qPrintable(taskId);
        }
        EXPECT_EQ(rowService.feedbackRequests().size(), expected);
        plat::PushSdk::reset();
    }
}

TEST_F(PushChannelBounds, AChangeReachesTheServiceOncePerTapWhenTheConnectionClosesWithoutAnAnswer) {
    struct Case {
        const char* route;
        std::function<void()> tap;
        std::function<bool(const Delegate&)> answered; // the channel has reported the outcome
        const char* form;                              // a part of the form the change carries
    };
    const QList<Case> cases{
        {"mode", [] { plat::PushSdk::setPushModeForOff(true); },
         [](const Delegate& d) { return !d.modes.isEmpty(); }, "off=1"},
        {"bind", [] { plat::PushSdk::registerDeviceToken("feedface"); },
         [](const Delegate& d) { return !d.errors.isEmpty(); }, "deviceToken=feedface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        plat::PushSdk::reset();
        delegate = Delegate();
        // No second stream request while the row runs.
        config::setOverride("push/retry_ms", "600000");
        ScriptedServer server("/push/");
        config::setOverride("push/service_url", server.baseUrl());
        server.answerJson("register", {{"code", 0}, {"clientId", "c1"}, {"pushModeOff", false}});
        server.answerJson("stream", {{"code", 503}}, 503);
        // The service reads the change, then closes the connection without a byte of an answer.
        server.answer(c.route, ScriptedAnswer::dropped());
        start();
        ASSERT_TRUE(waitUntil([&] { return delegate.clientId == "c1"; }, machineTime(5000)));
        c.tap();
        ASSERT_TRUE(waitUntil([&] { return c.answered(delegate); }, machineTime(5000)));
        testsupport::spin(300);
        const QList<testsupport::RecordedRequest> sent = server.requests(c.route);
        EXPECT_EQ(sent.size(), 1) << "requests that reached the service";
        if (sent.isEmpty())
            continue;
        // What goes on the wire is the GET it always was.
        EXPECT_EQ(sent.at(0).method, "GET");
        EXPECT_TRUE(sent.at(0).rawQuery.isEmpty());
        const QByteArray form = sent.at(0).header("X-Push-Form");
        EXPECT_TRUE(form.contains("clientId=c1")) << form.constData();
        EXPECT_TRUE(form.contains(c.form)) << form.constData();
        plat::PushSdk::reset();
    }
}

} // namespace
