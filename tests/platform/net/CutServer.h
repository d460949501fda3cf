// Tessaly tests — a bare HTTP/1.1 server on 127.0.0.1 that sends an answer's headers and only part of its
// body, then closes the connection, byte for byte as scripted (no HTTP library between the script and the
// socket, so the cut is where the script puts it).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace testsupport {

// `bytes` compressed as one stream: gzip's wrapping (windowBits 16 + 15), zlib's (15) or none (-15).
inline QByteArray compressed(const QByteArray& bytes, int windowBits = 16 + MAX_WBITS) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

struct Cut {
    QByteArray body; // the whole body as it goes over the wire, whose length the headers announce
    QByteArray contentType = "application/json";
    QByteArray contentEncoding; // sent as Content-Encoding when not empty
    bool announceLength = true; // Content-Length, else no length: the close ends the body
    bool chunked = false; // the part sent as one chunk, followed by the last (empty) one only when whole
    qsizetype sent = 0;   // the body's bytes that go out
    bool oneWrite = true; // headers and that part of the body in one write, else in two
    int closeAfterMs = 0; // pause between the last write and the close
    QByteArray headers;   // more header lines, each ending in "\r\n"
};

class CutServer {
public:
    explicit CutServer(const Cut& cut) : cut_(cut) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~CutServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        {
            // A connection the client opened and never used would hold its thread in read().
            std::lock_guard lock(mutex_);
            for (const int connection : connections_)
                ::shutdown(connection, SHUT_RDWR);
        }
        for (std::thread& t : served_)
            t.join();
        for (const int connection : connections_)
            ::close(connection);
        ::close(listener_);
    }
    CutServer(const CutServer&) = delete;
    CutServer& operator=(const CutServer&) = delete;

    QString baseUrl() const { return QString("http://127.0.0.1:%1/").arg(port_); }
    // Requests that arrived whole, on every connection.
    int requests() const { return requests_; }

private:
    // Each connection on a thread of its own, so one the client leaves idle never holds the next.
    void serve() {
        while (!stopping_) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                return;
            std::lock_guard lock(mutex_);
            connections_.push_back(connection);
            served_.emplace_back([this, connection] {
                const int on = 1;
                ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                if (readRequest(connection)) {
                    ++requests_;
                    answer(connection);
                }
                // Shut, not closed: the destructor may still shut it, and a closed number could be reused.
                ::shutdown(connection, SHUT_RDWR);
            });
        }
    }

    // Reads up to the end of the request's headers and its announced body.
    static bool readRequest(int connection) {
        QByteArray request;
        char buffer[4096];
        qsizetype end = -1;
        while ((end = request.indexOf("\r\n\r\n")) < 0) {
            const ssize_t n = ::read(connection, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            request.append(buffer, n);
        }
        qsizetype bodyLength = 0;
        for (const QByteArray& line : request.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                bodyLength = line.mid(15).trimmed().toLongLong();
        while (request.size() < end + 4 + bodyLength) {
            const ssize_t n = ::read(connection, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            request.append(buffer, n);
        }
        return true;
    }

    void answer(int connection) const {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + cut_.contentType + "\r\n";
        if (!cut_.contentEncoding.isEmpty())
            head += "Content-Encoding: " + cut_.contentEncoding + "\r\n";
        head += cut_.headers;
        if (cut_.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (cut_.announceLength)
            head += "Content-Length: " + QByteArray::number(cut_.body.size()) + "\r\n";
        else
            head += "Connection: close\r\n";
        head += "\r\n";
        QByteArray part = cut_.body.left(cut_.sent);
        if (cut_.chunked && !part.isEmpty())
            part = QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
        if (cut_.chunked && cut_.sent == cut_.body.size())
            part += "0\r\n\r\n";
        if (cut_.oneWrite) {
            writeAll(connection, head + part);
        } else {
            writeAll(connection, head);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            writeAll(connection, part);
        }
        if (cut_.closeAfterMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(cut_.closeAfterMs));
    }

    static void writeAll(int connection, const QByteArray& bytes) {
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t n =
                ::send(connection, bytes.constData() + written, size_t(bytes.size() - written), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            written += n;
        }
    }

    const Cut cut_;
    std::mutex mutex_;
    std::vector<int> connections_; // closed with the server
    std::vector<std::thread> served_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

} // namespace testsupport
