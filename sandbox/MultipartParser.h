// tessaly-sandbox — multipart/form-data bodies and dropped connections, shared with the scripted server.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace sandbox::multipart {

// One part of a multipart/form-data body.
struct Part {
    QString name;        // the part's form field name
    QString filename;    // null for a plain field ("" when a file part names none)
    QString contentType; // the part's own "Content-Type" line (empty when it has none)
    QByteArray bytes;    // the part's content, without the CRLF before the next boundary
    bool isFile() const { return !filename.isNull(); }
};

// The value of `name` in a header such as `form-data; name="x"` or `multipart/form-data; boundary=B`,
// without surrounding quotes; empty when absent.
QByteArray headerParam(const QByteArray& header, const QByteArray& name);

// The parts of `body` in body order. Tolerant: the closing delimiter may lack its final CRLF (the client
// sends none), and a body cut short yields the parts read so far; `whole`, when given, tells whether it
// was not: false when a part lacks its header block or the body ends before the closing delimiter
// ("--boundary--"), so a part cut short is never taken for a whole one.
QList<Part> parse(const QByteArray& body, const QByteArray& boundary, bool* whole = nullptr);

// Closes the loopback connection between `localPort` and `remotePort` without answering on it (the HTTP
// library hands its handlers no socket, so the socket is found by its two port numbers).
void dropConnection(int localPort, int remotePort);

// The socket of the loopback connection between `localPort` and `remotePort`, or -1.
int connectionSocket(int localPort, int remotePort);
// True when the peer of `socket` has closed its end (or the connection broke).
bool peerClosed(int socket);

} // namespace sandbox::multipart
