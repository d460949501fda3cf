// Tessaly worker client — requests that reach the server at most once, whatever the connection does.
#pragma once

#include <QByteArray>
#include <QNetworkRequest>

class QNetworkAccessManager;
class QNetworkReply;

namespace plat {

// Starts `request` on `manager` with the method `verb` and `body` (possibly empty, a GET's included) so
// that the HTTP layer never puts it on the wire a second time by itself. The reply is the manager's, as
// any other.
//
// Qt sends a request again when its connection closes before any byte of an answer arrived (a kept-alive
// connection the server closed after reading it, a reset): harmless for a load, but a payment or an
// upload would reach the server twice. Qt sends again only what it can read from the start once more; the
// body here goes out as a stream that cannot be rewound (with its length announced, so Qt does not copy it
// into a buffer of its own), and such a second send ends the reply with ContentReSendError instead.
// A request without a body therefore carries "Content-Length: 0".
//
// It also goes out on a connection of its own, never on one that loads kept alive: a kept-alive
// connection that the server closes while it idles would otherwise take the request down with it. Qt
// keeps one connection pool per manager and host, and tells pools apart by the name a TLS peer is
// verified by, which plain HTTP does not use otherwise: an http request gets a name no other request
// has, so a pool (and a connection) of its own on the same manager and thread, and that pool goes as
// soon as the reply is done. An https request keeps its verify name (the certificate is checked against
// it); it asks the server to close its connection after the answer, so no later request finds it.
QNetworkReply* sendAtMostOnce(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& verb,
                              const QByteArray& body);

} // namespace plat
