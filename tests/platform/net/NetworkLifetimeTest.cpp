// Tessaly tests — network threads: requests delivered at most once share their session's one HTTP thread but
// never a connection, and an ended manager leaves no thread and no open reply behind.
#include "platform/net/HttpSessionManager.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/UrlSession.h"
#include "support/ScriptedServer.h"
#include "support/Threads.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <memory>

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

using testsupport::networkThreads;

// Checks how the network layer uses threads and connections, counting live network threads with
// networkThreads before and after each step. Callbacks bump counters in a shared Ends record so
// the tests can wait on totals, and the remote port recorded by the server shows which connection
// carried each request. The cases cover at-most-once requests sharing the session's thread while
// each gets its own connection, and uploads sharing a thread. They also cover a NetworkManager
// that, after end(), has no thread, drops its open reply without finishing it, and fails later
// requests asynchronously.
struct Ends {
    int done = 0;
    int failed = 0;
};

TEST(NetworkLifetime, RequestsDeliveredAtMostOnceShareTheSessionsThreadButNotItsConnections) {
    // Eight state-changing requests at once, each answered late, after a load whose connection the server
    // keeps alive: one HTTP thread for all of them (the session's), eight connections, none of them the
    // load's.
    ScriptedServer server;
    server.keepConnectionsAlive();
    server.answerJson("warm", {{"code", 0}});
    ScriptedAnswer late = ScriptedAnswer::json({{"code", 0}});
    // A 600 ms delay keeps all eight requests open at the same time, so any connection shared
    // among them would show up as fewer distinct ports.
    late.delayMs = 600;
    server.answer("change", late);
    // Threads belonging to other managers already in the process are counted here, so the checks
    // below look only at the difference.
    const int before = networkThreads(); // other managers of this process (the uploads' one)
    plat::HttpSessionManager session(QUrl(server.baseUrl()));
    auto ends = std::make_shared<Ends>();
    auto ok = [ends](const plat::HttpTask&, const QJsonValue&) { ++ends->done; };
    auto failed = [ends](const plat::HttpTask&, const plat::NetError&) { ++ends->failed; };
    session.GET("warm", {}, ok, failed);
    ASSERT_TRUE(waitUntil([&] { return ends->done == 1; }));
    // The first load starts the session's HTTP thread: exactly one more than before.
    EXPECT_EQ(networkThreads(), before + 1);
    const int warmPort = server.lastRequest("warm").remotePort;

    constexpr int kChanges = 8;
    for (int i = 0; i < kChanges; ++i) {
        // Odd i posts and even i gets, mixing both methods; n carries i.
        if (i % 2)
            session.POST("change", {{"n", i}}, nullptr, ok, failed, plat::Delivery::AtMostOnce);
        else
            session.GET("change", {{"n", i}}, ok, failed, plat::Delivery::AtMostOnce);
    }
    // Waiting until all eight have reached the server shows they were in flight together when the
    // thread count is taken.
    ASSERT_TRUE(server.waitForRequests(kChanges, testsupport::machineTime(5000), "change"));
    EXPECT_EQ(networkThreads(), before + 1) << "no thread of their own";
    ASSERT_TRUE(
        waitUntil([&] { return ends->done + ends->failed == 1 + kChanges; }, testsupport::machineTime(8000)));
    EXPECT_EQ(ends->failed, 0);
    QSet<int> ports;
    for (const testsupport::RecordedRequest& r : server.requests("change"))
        ports.insert(r.remotePort);
    // Eight distinct ports: no two of the at-most-once requests shared a connection.
    EXPECT_EQ(ports.size(), kChanges) << "a connection each";
    EXPECT_FALSE(ports.contains(warmPort)) << "never the load's kept-alive connection";

    // Answered, their connections go; the load's stays for the next load.
    session.GET("warm", {}, ok, failed);
    ASSERT_TRUE(waitUntil([&] { return ends->done == 2 + kChanges; }));
    // The same port as the first load shows that its kept-alive connection survived the eight
    // requests.
    EXPECT_EQ(server.lastRequest("warm").remotePort, warmPort);
}

TEST(NetworkLifetime, UploadsShareOneThread) {
    ScriptedServer server;
    ScriptedAnswer late = ScriptedAnswer::json({{"RESULT", 0}});
    late.delayMs = 400;
    server.answer("up", late);
    const int before = networkThreads();
    auto ends = std::make_shared<int>(0);
    for (int i = 0; i < 4; ++i) {
        plat::UrlRequest request;
        request.request = QNetworkRequest(QUrl(server.baseUrl() + "up"));
        request.method = "POST";
        request.body = "photo " + QByteArray::number(i);
        plat::UrlSession::upload(
            request, [ends](const QByteArray&, int, const std::optional<plat::NetError>&) { ++*ends; });
    }
    ASSERT_TRUE(server.waitForRequests(4, testsupport::machineTime(5000), "up"));
    // EXPECT_LE rather than EQ: if the uploads' thread already exists from an earlier test, the
    // count does not grow.
    EXPECT_LE(networkThreads(), before + 1);
    ASSERT_TRUE(waitUntil([&] { return *ends == 4; }, testsupport::machineTime(8000)));
    QSet<int> ports;
    for (const testsupport::RecordedRequest& r : server.requests("up"))
        ports.insert(r.remotePort);
    // Four distinct ports: the uploads may share a thread, but each goes on its own connection.
    EXPECT_EQ(ports.size(), 4);
}

TEST(NetworkLifetime, AnEndedManagerDropsItsOpenRepliesAndItsThread) {
    // A server that takes connections and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QUrl address(QString("http://127.0.0.1:%1/app/x").arg(silent.serverPort()));
    const int before = networkThreads();
    plat::NetworkManager manager;
    int finished = 0;
    // QPointer becomes null when the reply object is deleted, which is how the test sees the reply
    // dropped.
    QPointer<QNetworkReply> open = manager.get(QNetworkRequest(address));
    QObject::connect(open, &QNetworkReply::finished, [&] { ++finished; });
    // Waiting until the silent server has a connection makes sure the request is really open when
    // the manager ends.
    ASSERT_TRUE(waitUntil([&] { return silent.waitForNewConnection(0) || silent.hasPendingConnections(); }));
    EXPECT_EQ(networkThreads(), before + 1);

    manager.end();
    EXPECT_TRUE(manager.hasEnded());
    EXPECT_TRUE(open.isNull()) << "the open reply is gone";
    // Joined already; the kernel lets its task go a moment later.
    EXPECT_TRUE(waitUntil([&] { return networkThreads() == before; }, testsupport::machineTime(2000)))
        << "and so is the HTTP thread";
    testsupport::spin(50);
    // finished stays 0 because ending deletes the reply without emitting finished.
    EXPECT_EQ(finished, 0) << "without a completion";

    // Asked again, it fails through the event loop, on no thread.
    QNetworkReply* late = manager.get(QNetworkRequest(address));
    // The reply comes back unfinished and completes with an error on a later turn of the event
    // loop.
    EXPECT_FALSE(late->isFinished());
    ASSERT_TRUE(waitUntil([&] { return late->isFinished(); }));
    EXPECT_NE(late->error(), QNetworkReply::NoError);
    // The failed request started no thread.
    EXPECT_EQ(networkThreads(), before);
}

TEST(NetworkLifetime, AnEndedSessionFailsWhatItIsAskedFor) {
    ScriptedServer server;
    server.answerJson("x", {{"code", 0}});
    plat::HttpSessionManager session(QUrl(server.baseUrl()));
    // The cast relies on the session's access manager being a plat::NetworkManager.
    static_cast<plat::NetworkManager*>(session.networkAccessManager())->end();
    for (const plat::Delivery delivery : {plat::Delivery::MayRepeat, plat::Delivery::AtMostOnce}) {
        auto error = std::make_shared<std::optional<plat::NetError>>();
        bool called = false;
        session.GET(
            "x", {}, [&](const plat::HttpTask&, const QJsonValue&) { called = true; },
            [&](const plat::HttpTask&, const plat::NetError& e) {
                called = true;
                *error = e;
            },
            delivery);
        // In both delivery modes the failure comes through the error callback on a later turn, not
        // inside GET.
        EXPECT_FALSE(called);
        ASSERT_TRUE(waitUntil([&] { return called; }));
        ASSERT_TRUE(error->has_value());
        EXPECT_EQ((*error)->kind, plat::NetError::Kind::Transport);
    }
    // Neither request reached the server.
    EXPECT_EQ(server.requestCount(), 0);
}

} // namespace
