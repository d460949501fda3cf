// Tessaly tests — the misbehaving push service: cpp-httplib on its own thread.
#include "support/HostilePushService.h"

#include "platform/foundation/Config.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <atomic>
#include <chrono>
#include <httplib.h>
#include <mutex>
#include <thread>

namespace testsupport {

namespace {

// HugeEvent writes this total, 200 MiB, in lines of kChunk bytes.
constexpr qint64 kHugeEvent = 200LL * 1024 * 1024;
constexpr qint64 kEndless = 4LL * 1024 * 1024 * 1024; // a bound for the server's own sake only
// The unit of filler writes and of HugeEvent's data lines, 64 KiB.
constexpr size_t kChunk = 64 * 1024;

} // namespace

// Handlers run on the server's pool threads while the test reads the counters from its own thread.
// The script and the counters therefore sit under `mutex`. stopping, written and closeGeneration
// are atomics because long-running content providers read them without the lock.
struct HostilePushService::Impl {
    httplib::Server http;
    std::thread thread;
    int port = 0;
    // Set by the destructor. Every write and pause checks it, so endless providers and held
    // handlers end once the service stops.
    std::atomic<bool> stopping{false};
    std::atomic<qint64> written{0};
    bool overridden = false;

    mutable std::mutex mutex;
    Answer registerAnswer = Answer::Normal;
    Answer bindAnswer = Answer::Normal;
    QList<Stream> streams{Stream::Events};
    bool repeatStreams = false;
    // The stream index is streamsOpened - scriptedAt, so a new script starts at its first entry.
    // Example: after 3 streams, the script {NotFound, Events} gives stream 4 at=0 NotFound and
    // stream 5 at=1 Events. Stream 6 (at=2) gets the last entry, Events, or with repeat at%2=0
    // NotFound.
    int scriptedAt = 0; // streams opened before the script was given
    QByteArray events;
    int registrations = 0;
    int binds = 0;
    int streamsOpened = 0;
    QList<QPair<QString, QString>> feedbacks;
    QList<QPair<QString, QString>> feedbackRequests;
    int refusedFeedbacks = 0; // still to refuse
    int heldFeedbacks = 0;    // still to hold
    int holdMs = 0;
    QElapsedTimer clock; // started with the service
    QList<qint64> registrationTimes;
    QList<QPair<qint64, Stream>> streamTimes;
    // Each stream captures this value when it opens. closeStreams() bumps it, so running
    // keep-alive loops see a mismatch and end, while later streams capture the new value.
    std::atomic<int> closeGeneration{0};

    // Returns false when the service is stopping or the sink refuses the bytes because the client
    // is gone. Only bytes actually written are counted. The providers pass this false on, which
    // ends the response.
    bool write(httplib::DataSink& sink, const QByteArray& bytes) {
        if (stopping || !sink.write(bytes.constData(), size_t(bytes.size())))
            return false;
        written += bytes.size();
        return true;
    }
    // Sleeps in 10 ms steps so that stopping cuts a long pause short within about 10 ms. ms is
    // effectively rounded up to a multiple of 10, and zero or a negative value does not sleep at
    // all.
    void pause(int ms) {
        for (int waited = 0; waited < ms && !stopping; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Writes `count` filler bytes; false when the client went away.
    bool filler(httplib::DataSink& sink, qint64 count) {
        // The last piece is trimmed to what remains: count = 100 KiB writes 64 KiB, then 36 KiB.
        const QByteArray chunk(qsizetype(kChunk), 'x');
        for (qint64 sent = 0; sent < count; sent += qint64(kChunk))
            if (!write(sink, count - sent < qint64(kChunk) ? chunk.left(count - sent) : chunk))
                return false;
        return true;
    }

    // Normal sets the whole body at once. It does not pass through write(), so its size is added
    // to `written` here. The other modes share a prefix that opens a "pad" string which is never
    // closed.
    void answer(Answer how, const QByteArray& normal, httplib::Response& res) {
        if (how == Answer::Normal) {
            res.set_content(normal.toStdString(), "application/json");
            written += normal.size();
            return;
        }
        res.set_chunked_content_provider("application/json", [this, how](size_t, httplib::DataSink& sink) {
            if (!write(sink, R"({"code":0,"clientId":"c0ffee","pad":")"))
                return false;
            // Endless pours up to kEndless filler bytes as fast as the client reads, then ends the
            // response with the JSON still open. Dripping writes one "x" every 300 ms until the
            // service stops or the client goes.
            if (how == Answer::Endless) {
                filler(sink, kEndless);
                return false;
            }
            while (!stopping) {
                pause(300);
                if (!write(sink, "x"))
                    return false;
            }
            return false;
        });
    }

    void stream(Stream how, httplib::Response& res) {
        // Silent keeps this pool thread inside the handler, with no status or headers sent, until
        // the service stops or the hour runs out.
        if (how == Stream::Silent) {
            pause(60 * 60 * 1000); // until the service stops
            res.status = 503;
            return;
        }
        if (how == Stream::NotFound || how == Stream::Unavailable) {
            res.status = how == Stream::NotFound ? 404 : 503;
            return;
        }
        // The events are copied once, under the lock, when the stream opens. A later setEvents()
        // therefore affects only streams opened afterwards.
        QByteArray scripted;
        {
            std::lock_guard lock(mutex);
            scripted = events;
        }
        res.set_header("Cache-Control", "no-cache");
        // Captured before the provider starts, so a closeStreams() called after this point ends
        // this stream.
        const int generation = closeGeneration;
        res.set_chunked_content_provider("text/event-stream", [this, how, scripted,
                                                               generation](size_t, httplib::DataSink& sink) {
            // Every stream kind that gets this far starts with a retry field of 1000 and the ":
            // open" comment.
            if (!write(sink, "retry: 1000\n: open\n\n"))
                return false;
            // The content holds 256 KiB of filler, and the JSON around it and the SSE framing from
            // event() take the total just past 256 KiB. The ids are fixed so the test can find
            // this event's acknowledgement.
            if (how == Stream::OversizedPush) {
                const QByteArray payload =
                    R"({"flag":0,"id":"A1","title":"t","content":")" + QByteArray(256 * 1024, 'x') + R"("})";
                if (!write(sink, HostilePushService::event("payload", kOversizedTaskId, kOversizedMessageId,
                                                           payload)))
                    return false;
            }
            if (how == Stream::EndlessLine) {
                // "data: " and then filler with no newline, so the line never ends. The stream
                // closes afterwards in every case.
                if (write(sink, "data: "))
                    filler(sink, kEndless);
                return false;
            }
            if (how == Stream::HugeEvent) {
                // Many "data:" lines of an ordinary length, 200 MB in all.
                if (!write(sink, "id: huge\nevent: payload\n"))
                    return false;
                // Each line is 6 + 65536 + 1 = 65543 bytes. The loop runs until at least 209715200
                // bytes are sent, which is 3200 lines (209737600 bytes). The blank line then
                // completes the event.
                const QByteArray line = "data: " + QByteArray(qsizetype(kChunk), 'x') + "\n";
                for (qint64 sent = 0; sent < kHugeEvent; sent += line.size())
                    if (!write(sink, line))
                        return false;
                if (!write(sink, "\n"))
                    return false;
            }
            if (!scripted.isEmpty() && !write(sink, scripted))
                return false;
            // Closes 100 ms after the scripted events by returning false.
            if (how == Stream::EventsThenClose) {
                pause(100);
                return false;
            }
            // Events, HugeEvent and OversizedPush end here, with a keep-alive comment every 200 ms
            // until the service stops, closeStreams() runs or the client leaves.
            while (!stopping && closeGeneration == generation) {
                pause(200);
                if (!write(sink, ": keep-alive\n\n"))
                    return false;
            }
            return false;
        });
    }
};

// Starts the clock first so that every recorded time is measured from construction.
HostilePushService::HostilePushService() : d(std::make_unique<Impl>()) {
    d->clock.start();
    // Held acknowledgements keep their threads for the time they are held, after the client has gone.
    d->http.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // The client sends its form url-encoded in a request header.
    const auto form = [](const httplib::Request& req, const char* key) {
        // The form comes from the X-Push-Form header, parsed as a URL query. A missing key yields
        // an empty string.
        const QUrlQuery query(QString::fromStdString(req.get_header_value("X-Push-Form")));
        return query.queryItemValue(key, QUrl::FullyDecoded);
    };
    // Counting and timing happen under the lock. The answer itself is written outside it, so an
    // Endless or Dripping answer never holds the mutex.
    d->http.Get("/push/register", [this](const httplib::Request&, httplib::Response& res) {
        Answer how;
        {
            std::lock_guard lock(d->mutex);
            ++d->registrations;
            d->registrationTimes.append(d->clock.elapsed());
            how = d->registerAnswer;
        }
        d->answer(how, R"({"code":0,"clientId":"c0ffee","pushModeOff":false})", res);
    });
    d->http.Get("/push/bind", [this](const httplib::Request&, httplib::Response& res) {
        Answer how;
        {
            std::lock_guard lock(d->mutex);
            ++d->binds;
            how = d->bindAnswer;
        }
        d->answer(how, R"({"code":0})", res);
    });
    // Every request goes into feedbackRequests. Refusals are checked before holds and return 503
    // before the request is added to feedbacks. A held acknowledgement is recorded at once, then
    // answered after holdMs, outside the lock.
    d->http.Get("/push/feedback", [this, form](const httplib::Request& req, httplib::Response& res) {
        int hold = 0;
        {
            std::lock_guard lock(d->mutex);
            d->feedbackRequests.append({form(req, "taskId"), form(req, "messageId")});
            if (d->refusedFeedbacks > 0) {
                --d->refusedFeedbacks;
                res.status = 503;
                return;
            }
            d->feedbacks.append({form(req, "taskId"), form(req, "messageId")});
            if (d->heldFeedbacks > 0) {
                --d->heldFeedbacks;
                hold = d->holdMs;
            }
        }
        d->pause(hold);
        d->answer(Answer::Normal, R"({"code":0})", res);
    });
    d->http.Get("/push/stream", [this](const httplib::Request&, httplib::Response& res) {
        Stream how;
        {
            std::lock_guard lock(d->mutex);
            // streams is never empty: it starts as {Events}, and scriptStreams() replaces an empty
            // list with that. So both at % size and last() have an element to return.
            const int at = d->streamsOpened - d->scriptedAt;
            how = d->repeatStreams ? d->streams.at(at % d->streams.size())
                                   : d->streams.value(at, d->streams.last());
            ++d->streamsOpened;
            d->streamTimes.append({d->clock.elapsed(), how});
        }
        d->stream(how, res);
    });
    // Port 0 semantics: the server picks a free loopback port, which serviceUrl() reports.
    d->port = d->http.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->http.listen_after_bind(); });
    // Spins until the listening thread runs, so requests to serviceUrl() are served as soon as the
    // constructor returns.
    while (!d->http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HostilePushService::~HostilePushService() {
    // stopping is set before stop() so that provider loops and pauses end and join() can return.
    // The override is cleared only if useAsPushService() set it.
    d->stopping = true;
    d->http.stop();
    if (d->thread.joinable())
        d->thread.join();
    if (d->overridden)
        config::setOverride("push/service_url", QString());
}

QString HostilePushService::serviceUrl() const {
    return QString("http://127.0.0.1:%1/push/").arg(d->port);
}

void HostilePushService::useAsPushService() {
    config::setOverride("push/service_url", serviceUrl());
    d->overridden = true;
}

void HostilePushService::setRegisterAnswer(Answer answer) {
    std::lock_guard lock(d->mutex);
    d->registerAnswer = answer;
}

void HostilePushService::setBindAnswer(Answer answer) {
    std::lock_guard lock(d->mutex);
    d->bindAnswer = answer;
}

void HostilePushService::scriptStreams(const QList<Stream>& streams, bool repeat) {
    std::lock_guard lock(d->mutex);
    // Both the replacement of an empty list and the reset of scriptedAt happen under one lock, so
    // a stream opening concurrently sees either the old script or the new one.
    d->streams = streams.isEmpty() ? QList<Stream>{Stream::Events} : streams;
    d->repeatStreams = repeat;
    d->scriptedAt = d->streamsOpened;
}

void HostilePushService::setEvents(const QByteArray& events) {
    std::lock_guard lock(d->mutex);
    d->events = events;
}

// Builds one SSE block: an id line with taskId, the event line, a single data line and a blank
// line. The compact JSON escapes newlines inside strings, so the data always fits on one line.
QByteArray HostilePushService::event(const QString& name, const QString& taskId, const QString& messageId,
                                     const QByteArray& payload, bool offline) {
    QJsonObject data{{"taskId", taskId}, {"messageId", messageId}, {"offline", offline}};
    // Notifications put the payload at userInfo.aps.alert.body with tapped false. Any other name
    // gets appId "app" and the payload as a string.
    if (name == "notification") {
        data.insert(
            "userInfo",
            QJsonObject{{"aps", QJsonObject{{"alert", QJsonObject{{"body", QString::fromUtf8(payload)}}}}}});
        data.insert("tapped", false);
    } else {
        data.insert("appId", "app");
        data.insert("payload", QString::fromUtf8(payload));
    }
    return "id: " + taskId.toUtf8() + "\nevent: " + name.toUtf8() +
           "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

void HostilePushService::closeStreams() {
    // Atomic, so no lock is needed. Only streams open at this moment end, and later ones capture
    // the new value.
    ++d->closeGeneration;
}

void HostilePushService::refuseFeedbacks(int count) {
    std::lock_guard lock(d->mutex);
    // Replaces any remaining count rather than adding to it.
    d->refusedFeedbacks = count;
}

void HostilePushService::holdFeedbacks(int count, int ms) {
    std::lock_guard lock(d->mutex);
    // Replaces any remaining hold count and delay rather than adding to them.
    d->heldFeedbacks = count;
    d->holdMs = ms;
}

int HostilePushService::registrations() const {
    std::lock_guard lock(d->mutex);
    return d->registrations;
}

int HostilePushService::binds() const {
    std::lock_guard lock(d->mutex);
    return d->binds;
}

int HostilePushService::streamsOpened() const {
    std::lock_guard lock(d->mutex);
    return d->streamsOpened;
}

QList<qint64> HostilePushService::registrationTimes() const {
    std::lock_guard lock(d->mutex);
    return d->registrationTimes;
}

QList<QPair<qint64, HostilePushService::Stream>> HostilePushService::streamTimes() const {
    std::lock_guard lock(d->mutex);
    return d->streamTimes;
}

QList<QPair<QString, QString>> HostilePushService::feedbacks() const {
    std::lock_guard lock(d->mutex);
    return d->feedbacks;
}

QList<QPair<QString, QString>> HostilePushService::feedbackRequests() const {
    std::lock_guard lock(d->mutex);
    return d->feedbackRequests;
}

qint64 HostilePushService::bytesWritten() const {
    // Read from the atomic without the lock. A stream still running may raise it right afterwards.
    return d->written;
}

} // namespace testsupport
