// Tessaly worker client — one HTTP/1.1 GET read over a socket of its own, for a stream without end (a
// server-sent event stream): what the server sends waits in the kernel until the reader takes it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

class QTcpSocket;

namespace plat {

// The GET goes out on start(): a QTcpSocket (a QSslSocket for an https address) whose read buffer holds at
// most `readBufferSize` bytes from before the connection is made, so a server that sends without end
// fills only that buffer and the kernel's; nothing more is read until read() takes bytes away. The answer's
// status line and headers are held to kMaxHeaderBytes; its body is decoded as it is read (chunked transfer
// coding, an announced length, or everything up to the close). No redirect is followed.
//
// readyRead() says body bytes can be read; finished() comes once, from the event loop, when the body has
// ended, the connection broke or was refused (statusCode() 0 when no status line arrived), or at once from
// inside abort(). Body bytes still unread when the connection ends are offered by one more readyRead()
// first. Everything is on the thread that owns the object.
class SocketStream : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxHeaderBytes = 8 * 1024;

    SocketStream(QUrl url, QList<QPair<QByteArray, QByteArray>> headers, qint64 readBufferSize,
                 QObject* parent = nullptr);
    ~SocketStream() override;

    void start();
    // The answer's HTTP status, 0 until its status line arrived.
    int statusCode() const { return status_; }
    bool isFinished() const { return finished_; }
    // Decoded body bytes that read() gives now without waiting.
    qint64 bytesAvailable() const;
    // Up to `maxBytes` decoded body bytes; taking them lets the socket read on.
    QByteArray read(qint64 maxBytes);
    // Closes the connection; finished() is emitted before this returns (when it had not been).
    void abort();

Q_SIGNALS:
    void readyRead();
    void finished();

private:
    enum class Phase { StatusLine, Headers, ChunkSize, ChunkData, ChunkEnd, Trailers, Body, Done };
    enum class Framing { Chunked, Length, UntilClose };

    void sendRequest();
    void onSocketReadyRead();
    void onSocketEnded();
    // Reads the status line, headers and chunk framing as far as the socket has them; false when the
    // answer cannot be an HTTP answer (it is then finished).
    bool advance();
    bool takeLine(QByteArray& line, qint64 limit);
    void bodyEnded();
    void fail(const char* why);
    void finish();

    QUrl url_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    qint64 readBufferSize_;
    QTcpSocket* socket_ = nullptr;
    Phase phase_ = Phase::StatusLine;
    Framing framing_ = Framing::UntilClose;
    int status_ = 0;
    int pendingStatus_ = 0; // the status of the answer whose headers are being read
    qint64 headerBytes_ = 0;
    qint64 remaining_ = 0; // of the present chunk, or of the announced length
    bool finished_ = false;
    bool starting_ = false; // inside start()
};

} // namespace plat
