// Tessaly worker client — bounds on one network reply: a time-out over the whole request and a size cap on
// its answer, and what a reply that ended without its whole answer failed with.
#pragma once

#include "platform/net/NetError.h"

#include <QtGlobal>
#include <optional>

class QNetworkReply;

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

} // namespace plat
