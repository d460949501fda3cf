// Tessaly benchmark — a push from the sandbox's send call to the question on the screen, against a bare
// server-sent event round trip (send call to the event read by a plain QNetworkAccessManager stream) on the
// same loopback sandbox, in interleaved pairs (which goes first alternates), min/median/max of both and of
// their ratio printed (goal: a median of at most 1.5x); then the push channel's idle cost: CPU time and
// wake-ups of the whole process over an idle period with the channel open (goal: nothing beyond the
// keep-alive, at most 0.1 % of a core over 60 s); then the channel against a service that sends first, on
// every connection, an event longer than the channel takes: stream connections over a period (goal: at
// most 10 in 60 s) and the most the channel held at once.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_push_channel [pairs] [idle seconds] [resend seconds]
#include "Quick.h"
#include "messages/PushManager.h"
#include "platform/foundation/Allocator.h"
#include "platform/foundation/Config.h"
#include "platform/sdk/PushSdk.h"
#include "platform/sdk/RemoteNotifications.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "support/HostilePushService.h"
#include "support/SandboxProcess.h"
#include "support/Wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace {

// Posts to the admin endpoint without waiting for the answer (the send call is the start of the clock).
void sendPush(QNetworkAccessManager& nam, const testsupport::SandboxProcess& sandbox, const QString& client) {
    QNetworkRequest request(QUrl(sandbox.rootUrl() + "__admin/push?kind=order&id=2001&clientId=" + client));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setRawHeader("X-Tessaly-Admin", "1"); // a local tool's admin call
    QNetworkReply* reply = nam.post(request, QByteArray("x=1"));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

QString registerBare(QNetworkAccessManager& nam) {
    QUrlQuery form;
    form.addQueryItem("appId", config::value("push/app_id"));
    form.addQueryItem("appKey", config::value("push/app_key"));
    form.addQueryItem("appSecret", config::value("push/app_secret"));
    form.addQueryItem("installation", "bench-bare-stream");
    // As the push service takes it: a GET with the form in a header.
    QNetworkRequest request(plat::PushSdk::serviceUrl().resolved(QUrl("register")));
    request.setRawHeader("X-Push-Form", form.query(QUrl::FullyEncoded).toUtf8());
    QNetworkReply* reply = nam.get(request);
    testsupport::waitUntil([&] { return reply->isFinished(); }, 5000);
    const QString id = QJsonDocument::fromJson(reply->readAll()).object().value("clientId").toString();
    reply->deleteLater();
    return id;
}

void printRow(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    if (n == 0)
        return;
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    std::printf("  %-36s %10.2f %10.2f %10.2f\n", what, v.front(), median, v.back());
}

double loadAverage() {
    double load[1] = {0};
    getloadavg(load, 1);
    return load[0];
}

struct Usage {
    double cpuSeconds;
    long wakeups; // voluntary context switches of the whole process
};

Usage usage() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
            u.ru_nvcsw};
}

} // namespace

int main(int argc, char** argv) {
    plat::keepFreedMemoryForReuse(); // as the client's main() does
    QApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : benchquick::count(30, 1);
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : benchquick::count(60, 1);
    const int resendSeconds = argc > 3 ? std::max(1, atoi(argv[3])) : benchquick::count(60, 1);
    testsupport::SandboxProcess sandbox;
    if (!sandbox.isRunning()) {
        std::fprintf(stderr, "sandbox did not start\n%s", sandbox.log().constData());
        return 1;
    }
    plat::Application::keyWindow()->makeKeyAndVisible();
    plat::RemoteNotifications::setEnabledTypes(7);
    PushManager& push = PushManager::shareInstance();
    plat::PushSdk::start(config::value("push/app_id"), config::value("push/app_key"),
                         config::value("push/app_secret"), &push);
    if (!testsupport::waitUntil([] { return plat::PushSdk::isConnected(); }, 10000)) {
        std::fprintf(stderr, "the push channel did not connect\n");
        return 1;
    }
    const QString client = plat::PushSdk::clientId();

    // The bare stream: its own registration and a plain GET whose readyRead marks the event's arrival.
    QNetworkAccessManager bareNam;
    const QString bareClient = registerBare(bareNam);
    QUrl streamUrl = plat::PushSdk::serviceUrl().resolved(QUrl("stream"));
    streamUrl.setQuery("clientId=" + bareClient);
    QNetworkRequest streamRequest(streamUrl);
    streamRequest.setRawHeader("Accept", "text/event-stream");
    QNetworkReply* bare = bareNam.get(streamRequest);
    QByteArray bareBuffer;
    int bareEvents = 0;
    QObject::connect(bare, &QNetworkReply::readyRead, [&] {
        bareBuffer += bare->readAll();
        for (qsizetype i; (i = bareBuffer.indexOf("\n\n")) >= 0; bareBuffer.remove(0, i + 2))
            if (bareBuffer.left(i).contains("event: payload"))
                ++bareEvents;
    });
    testsupport::waitUntil([&] { return bare->bytesAvailable() > 0 || !bareBuffer.isEmpty(); }, 5000);

    // The clock stops inside the event loop, at the question's show event and at the bare event's read,
    // with no polling in between.
    struct ShowWatch : QObject {
        QElapsedTimer* clock = nullptr;
        QEventLoop* loop = nullptr;
        double ms = -1;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && watched->objectName() == "pushAlert" && ms < 0) {
                ms = clock->nsecsElapsed() / 1e6;
                loop->quit();
            }
            return false;
        }
    } watch;
    app.installEventFilter(&watch);
    QNetworkAccessManager adminNam;
    std::vector<double> client_ms, bare_ms;
    // The client's push: from the send call to the question's show event.
    const auto timeClient = [&]() -> double {
        QElapsedTimer t;
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        watch.clock = &t;
        watch.loop = &loop;
        watch.ms = -1;
        guard.start(5000);
        t.start();
        sendPush(adminNam, sandbox, client);
        loop.exec();
        for (plat::AlertView* a : plat::AlertView::openAlerts())
            a->dismiss();
        return watch.ms;
    };
    // The bare stream: from the send call to the event read.
    const auto timeBare = [&]() -> double {
        QElapsedTimer t;
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        const int before = bareEvents;
        double b = -1;
        const QMetaObject::Connection arrived = QObject::connect(bare, &QNetworkReply::readyRead, &loop, [&] {
            if (bareEvents > before && b < 0) {
                b = t.nsecsElapsed() / 1e6;
                loop.quit();
            }
        });
        guard.start(5000);
        t.start();
        sendPush(adminNam, sandbox, bareClient);
        loop.exec();
        QObject::disconnect(arrived);
        return b;
    };
    const double loadBefore = loadAverage();
    for (int i = 0; i < pairs + 3; ++i) {
        // Which side goes first alternates, so neither always follows the other's leftovers.
        double c = -1, b = -1;
        if (i % 2 == 0) {
            c = timeClient();
            testsupport::spin(10);
            b = timeBare();
        } else {
            b = timeBare();
            testsupport::spin(10);
            c = timeClient();
        }
        if (c < 0) {
            std::fprintf(stderr, "no question\n");
            return 1;
        }
        if (b < 0) {
            std::fprintf(stderr, "no bare event\n");
            return 1;
        }
        if (i >= 3) { // the first pairs warm up
            client_ms.push_back(c);
            bare_ms.push_back(b);
        }
        testsupport::spin(20);
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < client_ms.size(); ++i)
        ratios.push_back(client_ms[i] / bare_ms[i]);
    std::printf("push, %d pairs (load average %.1f before, %.1f after)      min     median        max\n",
                pairs, loadBefore, loadAverage());
    printRow("push to question on screen (ms)", client_ms);
    printRow("bare event round trip (ms)", bare_ms);
    printRow("client / bare, pair by pair (x)", ratios);
    std::printf("goal: client / bare median <= 1.5x\n");
    bare->abort();
    testsupport::spin(200);

    // Idle: the channel open, nothing sent.
    const Usage start = usage();
    QElapsedTimer wall;
    wall.start();
    QEventLoop idle;
    QTimer::singleShot(idleSeconds * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    const Usage end = usage();
    const double seconds = wall.nsecsElapsed() / 1e9;
    std::printf(
        "idle %.0f s with the channel open (keep-alive every %s s): CPU %.3f %% of a core, %ld wake-ups "
        "(voluntary context switches, all threads), still connected: %s\n",
        seconds, qPrintable(config::value("push/keepalive_seconds")),
        100.0 * (end.cpuSeconds - start.cpuSeconds) / seconds, end.wakeups - start.wakeups,
        plat::PushSdk::isConnected() ? "yes" : "no");
    plat::PushSdk::reset();

    // A service that resends an event over the channel's cap at once on every connection, an ordinary
    // push queued behind it; the channel's own settings (first pause 1 s, keep-alive interval 25 s).
    testsupport::HostilePushService hostile;
    hostile.useAsPushService();
    hostile.setEvents(testsupport::HostilePushService::event(
        "payload", "T1", "M1", R"({"flag":0,"id":"A1","title":"t","content":"c"})"));
    hostile.scriptStreams({testsupport::HostilePushService::Stream::OversizedPush});
    plat::PushSdk::start(config::value("push/app_id"), config::value("push/app_key"),
                         config::value("push/app_secret"), &push);
    QEventLoop resending;
    QTimer::singleShot(resendSeconds * 1000, &resending, &QEventLoop::quit);
    resending.exec();
    std::printf("a service resending an event over the cap, %d s: %d stream connections (goal: at most 10 in "
                "60 s), %d questions, at most %lld bytes held by the channel\n",
                resendSeconds, hostile.streamsOpened(), int(plat::AlertView::openAlerts().size()),
                static_cast<long long>(plat::PushSdk::peakBufferedBytes()));
    plat::PushSdk::reset();
    return 0;
}
