// Tessaly tests — what the sandbox refuses of a request it cannot keep whole (a multipart body cut short or
// without its closing delimiter, a body shorter than its announced length, a body past the largest upload)
// and that open push streams leave the app API the threads it needs.
#include "core/net/QXNetAPIClient.h"
#include "core/net/ThreeDES.h"
#include "platform/foundation/Config.h"
#include "sandbox/SandboxCalls.h"
#include "support/SandboxProcess.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

using testsupport::machineTime;
using testsupport::SandboxProcess;
using testsupport::waitUntil;
using namespace sandboxcalls;

namespace {

const QString kFitter = "1006"; // a seed worker whose profile takes an avatar

// One connection to the sandbox, spoken to byte by byte (a request no client would send as it is).
class RawConnection {
public:
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool isConnected() const { return connected_; }
    // False when the sandbox stopped taking the bytes (it answered and closed).
    bool send(const QByteArray& bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n =
                ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
    // Reads until `done` holds of what came so far, the sandbox closes, or `waitMs` pass.
    bool readUntil(const std::function<bool(const QByteArray&)>& done, int waitMs) {
        QDeadlineTimer deadline(waitMs);
        while (!done(received)) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime()))) <= 0)
                return false;
            char buffer[65536];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                return done(received);
            received.append(buffer, n);
        }
        return true;
    }
    // Reads one whole HTTP answer (headers and the body of its announced length).
    bool readAnswer(int waitMs) {
        return readUntil(
            [](const QByteArray& bytes) {
                const qsizetype end = bytes.indexOf("\r\n\r\n");
                if (end < 0)
                    return false;
                const qsizetype at = bytes.toLower().indexOf("content-length:");
                const qsizetype length =
                    at < 0 || at > end
                        ? 0
                        : bytes.mid(at + 15, bytes.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                return bytes.size() >= end + 4 + length;
            },
            waitMs);
    }
    int status() const { return received.startsWith("HTTP/1.") ? received.mid(9, 3).toInt() : 0; }
    QJsonObject answerObject() const {
        return QJsonDocument::fromJson(received.mid(received.indexOf("\r\n\r\n") + 4)).object();
    }

    QByteArray received;

private:
    int fd_ = -1;
    bool connected_ = false;
};

QByteArray jpeg(Qt::GlobalColor color) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return bytes;
}

constexpr const char* kBoundary = "0xKhTmLbOuNdArY";

// A signed profile upload of `picture` as the fitter's avatar, as the client sends it, but for the ending:
// the closing delimiter only when `closed`.
QByteArray avatarUpload(const QByteArray& picture, bool closed) {
    const QByteArray delimiter = QByteArray("--") + kBoundary;
    QByteArray body;
    const QVariantMap fields = QXNetAPIClient::signedParams({{"workerId", kFitter}});
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        body += delimiter + "\r\nContent-Disposition: form-data; name=\"" + it.key().toUtf8() + "\"\r\n\r\n" +
                it.value().toString().toUtf8() + "\r\n";
    body += delimiter +
            "\r\nContent-Disposition: form-data; name=\"headImgUrl\"; filename=\"avatar.jpg\"\r\n"
            "Content-Type: image/jpeg\r\n\r\n" +
            picture;
    if (closed)
        body += "\r\n" + delimiter + "--";
    return body;
}

// The head of a POST of `length` bytes to `path` ("/app/login/modifyWorker").
QByteArray postHead(const QString& path, qint64 length,
                    const QByteArray& type = QByteArray("multipart/form-data; boundary=") + kBoundary) {
    return "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

QString fittersAvatar() {
    return call("center/userInfo", {{"workerId", kFitter}})
        .value("WORKER")
        .toObject()
        .value("HEADIMGURL")
        .toString();
}

QByteArray fetch(const QString& url) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, machineTime(5000)));
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}

} // namespace

TEST(SandboxRequestLimits, AMultipartBodyThatIsNotWholeIsRefusedAndNothingOfItKept) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    const QByteArray picture = jpeg(Qt::darkMagenta);
    ASSERT_GT(picture.size(), 200);
    const QString before = fittersAvatar();
    const struct {
        const char* name;
        QByteArray body;
        qint64 announced; // the Content-Length sent (the body's own size when 0)
    } refused[] = {
        {"the picture cut at half, no closing delimiter",
         avatarUpload(picture.left(picture.size() / 2), false), 0},
        {"the whole picture, no closing delimiter", avatarUpload(picture, false), 0},
        {"a body shorter than its announced length", avatarUpload(picture, true),
         avatarUpload(picture, true).size() + 1000},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        RawConnection connection(sandbox.port());
        ASSERT_TRUE(connection.isConnected());
        ASSERT_TRUE(connection.send(postHead(QUrl(sandbox.baseUrl()).path() + "login/modifyWorker",
                                             c.announced ? c.announced : c.body.size()) +
                                    c.body));
        // Nothing more comes: a body shorter than announced is answered when the sandbox stops waiting for
        // the rest (its read time-out, 5 s).
        ASSERT_TRUE(connection.readAnswer(machineTime(8000))) << connection.received.constData();
        EXPECT_EQ(connection.status(), 400) << connection.received.constData();
        EXPECT_EQ(connection.answerObject().value("code").toInt(), 400) << connection.received.constData();
        EXPECT_EQ(fittersAvatar(), before) << "nothing of it kept";
    }
    // The same upload whole is taken: the refusals above were for what was missing.
    RawConnection whole(sandbox.port());
    const QByteArray body = avatarUpload(picture, true);
    ASSERT_TRUE(
        whole.send(postHead(QUrl(sandbox.baseUrl()).path() + "login/modifyWorker", body.size()) + body));
    ASSERT_TRUE(whole.readAnswer(machineTime(5000)));
    EXPECT_EQ(whole.status(), 200) << whole.received.constData();
    EXPECT_EQ(whole.answerObject().value("CODE").toInt(-1), 0) << whole.received.constData();
    const QString after = fittersAvatar();
    EXPECT_NE(after, before);
    EXPECT_EQ(fetch(after), picture);
}

TEST(SandboxRequestLimits, ABodyPastTheLargestUploadIsRefusedBeforeItIsRead) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    // Only the start of each body is sent: the answer must come without the rest.
    const QString upload = QUrl(sandbox.baseUrl()).path() + "login/modifyWorker";
    const QByteArray multipart = QByteArray("multipart/form-data; boundary=") + kBoundary;
    const struct {
        const char* name;
        QByteArray head;
        int status;
    } cases[] = {
        {"a 512 MiB upload", postHead(upload, qint64(512) * 1024 * 1024), 413},
        {"a 512 MiB raw admin push",
         postHead("/__admin/push?kind=raw", qint64(512) * 1024 * 1024, "application/json"), 413},
        {"an upload one byte past 32 MiB", postHead(upload, 32 * 1024 * 1024 + 1), 413},
        {"an upload of no announced length",
         "POST " + upload.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + multipart +
             "\r\nTransfer-Encoding: chunked\r\n\r\n10000\r\n",
         411},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(sandbox.port());
        ASSERT_TRUE(connection.isConnected());
        ASSERT_TRUE(connection.send(c.head + QByteArray(64 * 1024, 'x')));
        ASSERT_TRUE(connection.readAnswer(machineTime(5000))) << connection.received.constData();
        EXPECT_EQ(connection.status(), c.status) << connection.received.constData();
        EXPECT_EQ(connection.answerObject().value("code").toInt(), c.status)
            << connection.received.constData();
    }
    EXPECT_EQ(logIn("fitter", "123456"), 0) << "the sandbox goes on answering";
}

TEST(SandboxRequestLimits, AHundredOpenPushStreamsLeaveTheApiItsThreads) {
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    constexpr int kStreams = 100;
    QNetworkAccessManager network;
    std::vector<std::unique_ptr<RawConnection>> streams;
    for (int i = 0; i < kStreams; ++i) {
        QUrlQuery form;
        form.addQueryItem("appId", config::value("push/app_id"));
        form.addQueryItem("appKey", config::value("push/app_key"));
        form.addQueryItem("appSecret", config::value("push/app_secret"));
        form.addQueryItem("installation", QString("stream-%1").arg(i));
        QNetworkRequest r(QUrl(sandbox.rootUrl() + "push/register"));
        r.setRawHeader("X-Push-Form", form.query(QUrl::FullyEncoded).toUtf8());
        std::unique_ptr<QNetworkReply> reply(network.get(r));
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, machineTime(5000))) << i;
        const QString client =
            QJsonDocument::fromJson(reply->readAll()).object().value("clientId").toString();
        ASSERT_FALSE(client.isEmpty()) << i;
        auto stream = std::make_unique<RawConnection>(sandbox.port());
        ASSERT_TRUE(stream->send("GET /push/stream?clientId=" + client.toUtf8() +
                                 " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        ASSERT_TRUE(stream->readUntil([](const QByteArray& bytes) { return bytes.contains(": open"); },
                                      machineTime(5000)))
            << "stream " << i << " opened: " << stream->received.constData();
        streams.push_back(std::move(stream));
    }
    // With every stream still open, a login is answered as on an idle sandbox.
    bool answered = false;
    QJsonObject answer;
    QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(
        "login/index", {{"name", "demo"}, {"passwd", ThreeDES::encrypt3DES("123456")}}, QXNetAPIClient::Get,
        [&](const QJsonValue& a, const auto&) {
            answer = a.toObject();
            answered = true;
        });
    EXPECT_TRUE(waitUntil([&] { return answered; }, machineTime(3000)));
    EXPECT_EQ(result(answer), 0);
}
