// tessaly-sandbox — multipart/form-data bodies and dropped connections, shared with the scripted server.
#include "MultipartParser.h"

#include <QDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace sandbox::multipart {

// Splits the header at ';', trims each piece and takes the first piece that starts with `name=`;
// with `form-data; name="x"; filename="a.png"` and name "name" the filename piece does not start
// with "name=", so the result is x. An absent parameter gives a null array.
QByteArray headerParam(const QByteArray& header, const QByteArray& name) {
    for (QByteArray piece : header.split(';')) {
        piece = piece.trimmed();
        if (piece.startsWith(name + "=")) {
            QByteArray value = piece.mid(name.size() + 1);
            // The size check keeps a value of one lone quote from being cut to a negative length;
            // only one pair of surrounding quotes is removed.
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

// Walks from delimiter to delimiter: two dashes right after one end the body, and otherwise the
// part runs from after its CRLF to the next CRLF-plus-delimiter.
QList<Part> parse(const QByteArray& body, const QByteArray& boundary, bool* whole) {
    QList<Part> parts;
    bool closed = false, headersWhole = true;
    // Every return goes through tell(), so `whole` is also written on the early return: an empty
    // boundary yields no parts and false.
    const auto tell = [&] {
        if (whole)
            *whole = closed && headersWhole;
        return parts;
    };
    if (boundary.isEmpty())
        return tell();
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        qsizetype start = pos + delimiter.size();
        if (body.mid(start, 2) == "--") {
            closed = true; // the closing delimiter
            break;
        }
        if (body.mid(start, 2) == "\r\n")
            start += 2;
        // The CRLF is part of the search, so it stays out of the part's bytes; when no further
        // delimiter follows, the chunk runs to the end of a body cut short.
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        const QByteArray chunk = body.mid(start, (next < 0 ? body.size() : next) - start);
        const qsizetype headerEnd = chunk.indexOf("\r\n\r\n");
        // A chunk with no blank line is still kept as a part, with headers read from the whole
        // chunk and no bytes.
        if (headerEnd < 0)
            headersWhole = false;
        Part part;
        // Splitting at '\n' and trimming drops the '\r', so CRLF and bare LF header lines read
        // alike.
        for (const QByteArray& line : (headerEnd < 0 ? chunk : chunk.left(headerEnd)).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray header = trimmed.left(colon).trimmed().toLower();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            if (header == "content-disposition") {
                part.name = QString::fromUtf8(headerParam(value, "name"));
                if (value.contains("filename=")) {
                    part.filename = QString::fromUtf8(headerParam(value, "filename"));
                    // A file part that names an empty or unreadable filename still gets a non-null
                    // name, so isFile() is true for it.
                    if (part.filename.isNull())
                        part.filename = QStringLiteral("");
                }
            } else if (header == "content-type") {
                part.contentType = QString::fromUtf8(value);
            }
        }
        part.bytes = headerEnd < 0 ? QByteArray() : chunk.mid(headerEnd + 4);
        parts.append(part);
        if (next < 0)
            break;
        // Steps past the CRLF so the next pass starts on the delimiter itself.
        pos = next + 2;
    }
    return tell();
}

// Returns the first IPv4 socket whose local port and peer port match; the peer address is not
// compared.
int connectionSocket(int localPort, int remotePort) {
    // The process's open descriptors, not every possible number: a few hundred calls instead of 65,536.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int fd = entry.toInt(&ok);
        if (!ok)
            continue;
        sockaddr_in local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        // Descriptors that are not sockets fail here and are skipped.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0)
            continue;
        if (local.sin_family != AF_INET || ntohs(local.sin_port) != localPort)
            continue;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
            continue;
        if (ntohs(peer.sin_port) == remotePort)
            return fd;
    }
    return -1;
}

// shutdown ends both directions without closing the descriptor, so the peer reads end of stream
// while the descriptor stays with whoever opened it.
void dropConnection(int localPort, int remotePort) {
    const int fd = connectionSocket(localPort, remotePort);
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

bool peerClosed(int socket) {
    // A zero timeout makes poll only look, never wait; POLLRDHUP reports a peer that shut down its
    // writing half.
    pollfd p{socket, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace sandbox::multipart
