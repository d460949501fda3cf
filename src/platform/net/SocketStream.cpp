// Tessaly worker client — one HTTP/1.1 GET read over a socket of its own, its body decoded as it is read.
#include "platform/net/SocketStream.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QTcpSocket>
#include <algorithm>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

namespace plat {
namespace {

Q_LOGGING_CATEGORY(lcSocketStream, "tessaly.net.socketstream")

// A chunk-size line is a few hex digits and perhaps an extension; anything longer is not HTTP.
constexpr qint64 kMaxChunkLine = 1024;

} // namespace

// Only stores its arguments: nothing touches the network until start().
SocketStream::SocketStream(QUrl url, QList<QPair<QByteArray, QByteArray>> headers, qint64 readBufferSize,
                           QObject* parent)
    : QObject(parent), url_(std::move(url)), headers_(std::move(headers)), readBufferSize_(readBufferSize) {}

// Cut from the socket before aborting it, so the disconnected() or errorOccurred() that abort()
// can raise never reaches onSocketEnded() on an object being destroyed.
SocketStream::~SocketStream() {
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

// An https address without SSL support in Qt, or any other scheme, leaves socket_ null and fails;
// fail() queues finish(), so finished() still comes from the event loop and never inside start().
void SocketStream::start() {
    const QString scheme = url_.scheme().toLower();
#if QT_CONFIG(ssl)
    if (scheme == QLatin1String("https")) {
        auto* ssl = new QSslSocket(this);
        socket_ = ssl;
        connect(ssl, &QSslSocket::encrypted, this, &SocketStream::sendRequest);
    }
#endif
    if (!socket_ && scheme == QLatin1String("http")) {
        socket_ = new QTcpSocket(this);
        connect(socket_, &QTcpSocket::connected, this, &SocketStream::sendRequest);
    }
    if (!socket_) {
        fail("no transport for this address");
        return;
    }
    // Set before the connection exists: no byte is ever read past it before the reader takes some.
    socket_->setReadBufferSize(readBufferSize_);
    connect(socket_, &QTcpSocket::readyRead, this, &SocketStream::onSocketReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, &SocketStream::onSocketEnded);
    // Both signals can fire for one end of the connection; the finished_ guard in onSocketEnded()
    // turns the second call into nothing.
    connect(socket_, &QTcpSocket::errorOccurred, this, &SocketStream::onSocketEnded);
    // Marks the span in which connectToHost() may report an error synchronously; onSocketEnded()
    // then defers itself, so finished() never comes before start() has returned.
    starting_ = true;
#if QT_CONFIG(ssl)
    if (auto* ssl = qobject_cast<QSslSocket*>(socket_))
        ssl->connectToHostEncrypted(url_.host(), quint16(url_.port(443)));
    else
#endif
        socket_->connectToHost(url_.host(), quint16(url_.port(80)));
    starting_ = false;
}

// Runs on connected() for http and on encrypted() for https, so no request byte is written before
// the TLS handshake is done.
void SocketStream::sendRequest() {
    QByteArray target = url_.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url_.hasQuery())
        target += '?' + url_.query(QUrl::FullyEncoded).toLatin1();
    QUrl authority = url_;
    // User info is removed so that credentials in the address never go out in the Host header; a
    // port named in the address is kept in it.
    authority.setUserInfo(QString());
    QByteArray request =
        "GET " + target + " HTTP/1.1\r\nHost: " + authority.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    for (const auto& [name, value] : std::as_const(headers_))
        request += name + ": " + value + "\r\n";
    // Identity keeps the body bytes as sent, and close makes the connection's end a valid end for
    // an answer without framing.
    request += "Accept-Encoding: identity\r\nConnection: close\r\n\r\n";
    socket_->write(request);
}

// Counts only payload bytes: with a chunk of 5 left and 12 raw bytes buffered it gives 5, so the
// reader never receives the CRLF or the next chunk-size line.
qint64 SocketStream::bytesAvailable() const {
    if (!socket_ || finished_)
        return 0;
    const qint64 raw = socket_->bytesAvailable();
    switch (phase_) {
    case Phase::ChunkData:
        return std::min(remaining_, raw);
    case Phase::Body:
        return framing_ == Framing::UntilClose ? raw : std::min(remaining_, raw);
    default:
        return 0;
    }
}

// After each part, advance() consumes the framing that follows, so two 3-byte chunks already
// buffered come back as 6 bytes from one read(10).
QByteArray SocketStream::read(qint64 maxBytes) {
    QByteArray out;
    while (!finished_ && out.size() < maxBytes) {
        const qint64 ready = bytesAvailable();
        if (ready <= 0)
            break;
        const QByteArray part = socket_->read(std::min(ready, maxBytes - qint64(out.size())));
        if (part.isEmpty())
            break;
        out += part;
        if (framing_ != Framing::UntilClose)
            remaining_ -= part.size();
        if (!advance())
            break;
    }
    return out;
}

// Unlike fail() and bodyEnded(), this calls finish() directly, so finished() is emitted before
// abort() returns.
void SocketStream::abort() {
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
    phase_ = Phase::Done;
    finish();
}

// readyRead() is emitted only when body bytes exist; bytes that carried only headers or framing
// wake no reader.
void SocketStream::onSocketReadyRead() {
    if (finished_ || !advance())
        return;
    if (bytesAvailable() > 0)
        Q_EMIT readyRead();
}

// The connection ended (closed, reset, refused, or its encryption failed): what is left of the body is
// offered first, then the stream is finished. The status stays 0 when no answer came.
void SocketStream::onSocketEnded() {
    if (finished_)
        return;
    if (starting_) { // failed inside connectToHost(): the caller hears of it from the event loop
        QMetaObject::invokeMethod(this, &SocketStream::onSocketEnded, Qt::QueuedConnection);
        return;
    }
    // A receiver of this readyRead() may call abort(), which is why finished_ is checked again
    // below.
    if (advance() && bytesAvailable() > 0)
        Q_EMIT readyRead();
    if (finished_)
        return;
    // An answer framed by the close ends here with its phase still Body and RemoteHostClosedError,
    // which is a normal end and is not logged.
    if (phase_ != Phase::Done && socket_ && socket_->error() != QAbstractSocket::RemoteHostClosedError)
        qCInfo(lcSocketStream) << "connection ended:" << socket_->errorString();
    phase_ = Phase::Done;
    finish();
}

// Peeks limit+1 bytes: if no '\n' is among them and more than limit bytes are waiting, the line
// can never fit and the answer is refused; with fewer bytes it simply waits for more.
bool SocketStream::takeLine(QByteArray& line, qint64 limit) {
    const QByteArray head = socket_->peek(limit + 1);
    const qsizetype end = head.indexOf('\n');
    if (end < 0) {
        if (head.size() > limit)
            fail("a line too long");
        return false;
    }
    socket_->skip(end + 1);
    line = head.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

bool SocketStream::advance() {
    QByteArray line;
    for (;;) {
        if (finished_ || !socket_)
            return false;
        switch (phase_) {
        case Phase::StatusLine:
        case Phase::Headers:
        case Phase::Trailers: {
            // The limit is what is left of kMaxHeaderBytes, so the status line, headers, trailers
            // and any interim answers share one budget; each line counts two bytes for its end.
            if (!takeLine(line, kMaxHeaderBytes - headerBytes_))
                return phase_ != Phase::Done;
            headerBytes_ += line.size() + 2;
            if (headerBytes_ > kMaxHeaderBytes) {
                fail("headers too long");
                return false;
            }
            if (phase_ == Phase::Trailers) {
                if (line.isEmpty())
                    bodyEnded();
                break;
            }
            if (phase_ == Phase::StatusLine) {
                // In "HTTP/1.1 200 OK" the second field is "200".
                const QList<QByteArray> parts = line.split(' ');
                bool ok = false;
                pendingStatus_ = parts.value(1).toInt(&ok);
                if (!line.startsWith("HTTP/1.") || !ok || pendingStatus_ < 100 || pendingStatus_ > 599) {
                    fail("not an HTTP answer");
                    return false;
                }
                // Each answer starts over, so a 1xx answer's headers never frame the final one.
                framing_ = Framing::UntilClose;
                remaining_ = 0;
                phase_ = Phase::Headers;
                break;
            }
            if (!line.isEmpty()) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(std::max<qsizetype>(colon, 0)).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed().toLower();
                // Chunked wins in either order: a Content-Length after it is ignored, and one
                // before it is overridden.
                if (name == "transfer-encoding" && value.contains("chunked")) {
                    framing_ = Framing::Chunked;
                } else if (name == "content-length" && framing_ != Framing::Chunked) {
                    bool ok = false;
                    remaining_ = value.toLongLong(&ok);
                    if (!ok || remaining_ < 0) {
                        fail("an unreadable length");
                        return false;
                    }
                    framing_ = Framing::Length;
                }
                break;
            }
            // An interim status such as 100 sends parsing back to a new status line.
            if (pendingStatus_ < 200) { // an interim answer: the real one follows
                phase_ = Phase::StatusLine;
                break;
            }
            status_ = pendingStatus_;
            if (status_ == 204 || status_ == 304)
                bodyEnded();
            else if (framing_ == Framing::Chunked)
                phase_ = Phase::ChunkSize;
            else if (framing_ == Framing::Length && remaining_ == 0)
                bodyEnded();
            else
                phase_ = Phase::Body;
            break;
        }
        case Phase::ChunkSize: {
            if (!takeLine(line, kMaxChunkLine))
                return phase_ != Phase::Done;
            const qsizetype ext = line.indexOf(';');
            bool ok = false;
            // The size is hex and drops any extension, so "1a;x=y" gives 26; a size of 0 leads to
            // the trailers.
            remaining_ = (ext < 0 ? line : line.left(ext)).trimmed().toLongLong(&ok, 16);
            if (!ok || remaining_ < 0) {
                fail("an unreadable chunk");
                return false;
            }
            phase_ = remaining_ == 0 ? Phase::Trailers : Phase::ChunkData;
            break;
        }
        // Waits here until read() has taken the whole chunk and brought remaining_ to 0.
        case Phase::ChunkData:
            if (remaining_ > 0)
                return true;
            phase_ = Phase::ChunkEnd;
            break;
        case Phase::ChunkEnd:
            // Only the CRLF that closes the chunk's data may follow, so the limit is 2.
            if (!takeLine(line, 2))
                return phase_ != Phase::Done;
            if (!line.isEmpty()) {
                fail("an unreadable chunk");
                return false;
            }
            phase_ = Phase::ChunkSize;
            break;
        case Phase::Body:
            // A body framed by the close has no count and ends only when the connection ends.
            if (framing_ == Framing::Length && remaining_ == 0)
                bodyEnded();
            return true;
        case Phase::Done:
            return true;
        }
    }
}

// The whole body was read: finished() follows from the event loop (never inside the read that ended it).
void SocketStream::bodyEnded() {
    phase_ = Phase::Done;
    QMetaObject::invokeMethod(this, &SocketStream::finish, Qt::QueuedConnection);
}

// The socket is cut and aborted at once, so no more bytes are parsed; finished() still waits for
// the event loop.
void SocketStream::fail(const char* why) {
    qCWarning(lcSocketStream) << "answer refused:" << why;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
    phase_ = Phase::Done;
    QMetaObject::invokeMethod(this, &SocketStream::finish, Qt::QueuedConnection);
}

// The second abort here also closes a connection whose body ended normally, without waiting for
// the server to close it.
void SocketStream::finish() {
    if (finished_)
        return;
    finished_ = true;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
    Q_EMIT finished();
}

} // namespace plat
