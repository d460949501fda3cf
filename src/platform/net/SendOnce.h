// Tessaly worker client — requests that reach the server at most once, whatever the connection does.
#pragma once

#include <QByteArray>
#include <QNetworkRequest>

class QNetworkReply;

namespace plat {

// Starts `request` with the method `verb` and `body` (possibly empty, a GET's included) so that the HTTP
// layer never puts it on the wire a second time by itself. It goes out on a connection of its own, on a
// network manager that lives until the reply has finished (the reply is that manager's child and goes
// with it, after the reply's own finished handlers have run): a kept-alive connection that the server
// closes while it idles could otherwise take the request down with it.
//
// Qt sends a request again when its connection closes before any byte of an answer arrived (a kept-alive
// connection the server closed after reading it, a reset): harmless for a load, but a payment or an
// upload would reach the server twice. Qt sends again only what it can read from the start once more; the
// body here goes out as a stream that cannot be rewound (with its length announced, so Qt does not copy it
// into a buffer of its own), and such a second send ends the reply with ContentReSendError instead.
// A request without a body therefore carries "Content-Length: 0".
QNetworkReply* sendAtMostOnce(QNetworkRequest request, const QByteArray& verb, const QByteArray& body);

} // namespace plat
