// Tessaly worker client — bounds on one network reply: a time-out over the whole request and a size cap on
// its answer, and what a reply that ended without its whole answer failed with.
#pragma once

#include "platform/net/NetError.h"

#include <QByteArray>
#include <QtGlobal>
#include <optional>

class QNetworkReply;
class QNetworkRequest;

namespace plat {

// Ends `reply` `timeoutMs` after this call whatever arrives meanwhile (an answer dripping one byte a
// second included), and as soon as its announced length or the bytes received pass `maxBytes`, checked
// as the data arrives. A value <= 0 leaves that bound off. The end goes through abort(), so `finished`
// follows as for any failure; transportFailure() then names the cause. Data not yet read is held up to
// about the cap, so a huge answer never piles up in memory before it is refused. The body's bytes are
// counted as they arrive, for transportFailure() to hold them against the announced length.
void limitReply(QNetworkReply* reply, int timeoutMs, qint64 maxBytes);

// The failure of a finished reply that did not bring its whole answer: no answer at all (refused,
// dropped, timed out), a transfer that broke after the headers (reset or time-out mid-body, a body cut
// short of its announced length, counted when limitReply() watched it) or one ended by limitReply().
// nullopt when the whole answer arrived, whatever its HTTP status.
std::optional<NetError> transportFailure(QNetworkReply* reply);

// Whether the finished `reply` brought fewer body bytes (`received`, as read from it) than its
// Content-Length announced. Qt can finish such a reply without an error, so a caller that counts the
// body itself asks this after its own checks. False where no length applies: none announced (Qt drops
// it from an answer it decompresses), a status without a body (1xx, 204, 304), an answer from the cache.
bool cutShort(QNetworkReply* reply, qint64 received);

// Asks for the answer compressed with gzip or deflate, unless the request already names what it accepts.
// Asked by us rather than by Qt, the answer reaches us as it came over the wire: Qt keeps its announced
// length (which it drops from an answer it decompresses itself) and the compressed stream's own end
// shows whether all of it arrived. replyBody() decodes it.
void acceptCompressed(QNetworkRequest& request);

// A finished reply's body as the caller reads it, or why there is none to read.
struct ReplyBody {
    QByteArray bytes;
    std::optional<NetError> error;
    // Whether the transfer proved `bytes` whole: its announced length reached, or its compressed stream's
    // end, or a local file read whole. Otherwise (a plain answer in chunks or ended by the close, a plain
    // one from the cache) nothing on the reply shows a cut: Qt can end a plain chunked answer short of its
    // last chunk and call it whole. A caller whose data marks its own end checks that end instead.
    bool lengthProven = false;
};

// The body of the finished `reply` that brought its whole answer (see transportFailure()), decoded from
// its Content-Encoding (none, "identity", "gzip" or "deflate"): a failure when the raw body is short of
// its announced length, when a compressed one stops before its stream's end or goes on after it, when
// it is not a stream of its encoding, and when the encoding is unknown. A decoded body that passes
// `maxBytes` (<= 0: no cap) fails as too large as soon as it does, without decoding the rest.
ReplyBody replyBody(QNetworkReply* reply, qint64 maxBytes);
// The same for a caller that read the raw body itself as it arrived: `raw` is all of it.
ReplyBody decodeBody(QNetworkReply* reply, const QByteArray& raw, qint64 maxBytes);

} // namespace plat
