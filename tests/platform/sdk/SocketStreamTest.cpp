// Tessaly tests — the push channel's event stream transport against a server that writes raw bytes: chunked
// bodies split anywhere, a length, a close, a close mid-chunk, headers without end, a refused connection, and
// a server that sends without end while nobody reads (the socket holds no more than its read limit).
#include "platform/net/SocketStream.h"
#include "support/Wait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using plat::SocketStream;
using testsupport::machineTime;
using testsupport::waitUntil;

// Accepts one connection, waits for the request's blank line, then writes `pieces` one event-loop pass
// apart (each its own TCP segment as far as the system allows) and closes when `close` is set.
class RawServer {
public:
    RawServer(QList<QByteArray> pieces, bool close) : pieces_(std::move(pieces)), close_(close) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            socket_ = server_.nextPendingConnection();
            QObject::connect(socket_, &QTcpSocket::readyRead, [this] {
                request_ += socket_->readAll();
                if (request_.contains("\r\n\r\n") && !writing_) {
                    writing_ = true;
                    writeNext();
                }
            });
        });
    }
    QUrl url() const {
        return QUrl(QString("http://127.0.0.1:%1/push/stream?clientId=c1").arg(server_.serverPort()));
    }
    QByteArray request() const { return request_; }

private:
    void writeNext() {
        if (!socket_)
            return;
        if (pieces_.isEmpty()) {
            if (close_)
                socket_->disconnectFromHost();
            return;
        }
        socket_->write(pieces_.takeFirst());
        socket_->flush();
        QTimer::singleShot(5, [this] { writeNext(); });
    }
    QTcpServer server_;
    QTcpSocket* socket_ = nullptr;
    QList<QByteArray> pieces_;
    bool close_;
    bool writing_ = false;
    QByteArray request_;
};

// Reads `stream` to its end as the push channel does: everything available at each readyRead.
struct Reader {
    explicit Reader(SocketStream* stream) {
        QObject::connect(stream, &SocketStream::readyRead, [this, stream] {
            while (stream->bytesAvailable() > 0)
                body += stream->read(7); // small reads: chunk boundaries fall inside them
        });
        QObject::connect(stream, &SocketStream::finished, [this, stream] {
            ++finishes;
            status = stream->statusCode();
        });
    }
    QByteArray body;
    int finishes = 0;
    int status = -1;
};

const QByteArray kEvent = "event: payload\ndata: {\"taskId\":\"T1\"}\n\n";

TEST(SocketStream, DecodesTheBodyHoweverTheServerFramesAndSplitsIt) {
    const QByteArray chunked =
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        QList<QByteArray> pieces;
        bool close;
        int status;
        QByteArray body;
    };
    const QList<Case> cases = {
        // An event split across two chunks, a chunk-size line and its CRLF split across writes, an extension.
        {"chunked, split",
         {chunked + "a\r\n" + kEvent.left(10), "\r\n", "1", "4;x=1\r\n" + kEvent.mid(10, 20), "\r",
          "\n" + QByteArray::number(kEvent.size() - 30, 16) + "\r\n" + kEvent.mid(30) + "\r\n0\r\n",
          "X-Trailer: 1\r\n\r\n"},
         false,
         200,
         kEvent},
        {"announced length",
         {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kEvent.size()) + "\r\n\r\n",
          kEvent + "not part of the body"},
         false,
         200,
         kEvent},
        {"until the close", {"HTTP/1.1 200 OK\r\n\r\n" + kEvent.left(5), kEvent.mid(5)}, true, 200, kEvent},
        // The service goes mid-chunk: what came is read, then the stream ends.
        {"closed mid-chunk", {chunked + "100\r\n" + kEvent}, true, 200, kEvent},
        {"an interim answer first",
         {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!"},
         false,
         404,
         "no!"},
        // Headers without end are refused before any body byte.
        {"headers without end",
         {"HTTP/1.1 200 OK\r\n" + QByteArray(16 * 1024, 'h'), "\r\n\r\n" + kEvent},
         false,
         0,
         ""},
        {"not HTTP", {"SSH-2.0-OpenSSH\r\n\r\n" + kEvent}, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.pieces, c.close);
        SocketStream stream(server.url(), {{"Accept", "text/event-stream"}}, 64 * 1024);
        Reader reader(&stream);
        stream.start();
        ASSERT_TRUE(waitUntil([&] { return reader.finishes > 0; }, machineTime(5000)));
        testsupport::spin(20);
        EXPECT_EQ(reader.finishes, 1);
        EXPECT_EQ(reader.body, c.body);
        EXPECT_EQ(reader.status, c.status);
        EXPECT_TRUE(server.request().startsWith("GET /push/stream?clientId=c1 HTTP/1.1\r\n"))
            << server.request().constData();
        EXPECT_TRUE(server.request().contains("\r\nAccept: text/event-stream\r\n"));
        EXPECT_TRUE(server.request().contains("\r\nHost: 127.0.0.1:"));
    }
}

TEST(SocketStream, ARefusedConnectionFinishesWithoutStatusFromTheEventLoop) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    SocketStream stream(QUrl(QString("http://127.0.0.1:%1/push/stream").arg(port)), {}, 64 * 1024);
    Reader reader(&stream);
    stream.start();
    EXPECT_EQ(reader.finishes, 0) << "never inside start()";
    ASSERT_TRUE(waitUntil([&] { return reader.finishes > 0; }, machineTime(5000)));
    EXPECT_EQ(reader.status, 0);
}

// A server that writes without end while nobody reads: the stream holds no more than its read limit, however
// long the reader is held up, from the very first byte on.
TEST(SocketStream, HoldsNoMoreThanItsReadLimitWhileNobodyReads) {
    constexpr qint64 kLimit = 64 * 1024;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    qint64 written = 0;
    QTcpSocket* peer = nullptr;
    const QByteArray block(256 * 1024, 'x');
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        peer->write("HTTP/1.1 200 OK\r\n\r\n");
        // Keeps a little queued at the server's side; the rest goes as fast as the system takes it.
        QObject::connect(peer, &QTcpSocket::bytesWritten, [&](qint64 n) {
            written += n;
            if (peer->bytesToWrite() < qint64(block.size()) && written < 512 * 1024 * 1024)
                peer->write(block);
        });
        peer->write(block);
    });
    SocketStream stream(QUrl(QString("http://127.0.0.1:%1/push/stream").arg(server.serverPort())), {},
                        kLimit);
    qint64 peak = 0;
    QObject::connect(&stream, &SocketStream::readyRead,
                     [&] { peak = std::max(peak, stream.bytesAvailable()); });
    stream.start();
    ASSERT_TRUE(waitUntil([&] { return written > 0; }, machineTime(5000)));
    // The reader is held up: the server fills whatever the system lets it.
    testsupport::spin(500);
    peak = std::max(peak, stream.bytesAvailable());
    EXPECT_GT(peak, 0);
    EXPECT_LE(peak, kLimit);
    const QByteArray taken = stream.read(kLimit);
    EXPECT_FALSE(taken.isEmpty());
    stream.abort();
}

} // namespace
