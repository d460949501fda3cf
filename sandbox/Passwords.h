// tessaly-sandbox — workers' passwords kept as salted hashes, never as the password itself.
#pragma once

#include <QJsonObject>
#include <QString>

namespace sandbox::passwords {

// A worker record keeps its password under "PASSWORD_HASH" as
// "pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>" (PBKDF2-HMAC-SHA256, a random salt per
// password); the seed carries its workers' hashes made that way, so a start derives no key. A state file
// written before hashing, or edited by hand to reset a password, keeps the password itself under
// "PASSWORD"; such a record still logs in, and hashClear() turns it into the hashed form before any file is
// written. A clear password beside a hash is the one that holds.
//
// A clear password is read as a worker's text field is read from an answer: a text as it stands, a JSON
// number as its decimal text (654321 is "654321"), null as no clear password at all. Any other kind (a list,
// an object, true or false) and the empty text are no password, and neither is a hash that is not of the
// form above (null, another text, a count of rounds outside 1 to 10,000,000): unreadable() names the
// field, and a file holding one is refused, as the worker could never log in again.
//
// The client sends the Triple-DES text of the password; the sandbox deciphers it and hashes the password
// itself, so whatever cipher text a client makes of the same password matches.

inline constexpr const char* kHashKey = "PASSWORD_HASH";
inline constexpr const char* kClearKey = "PASSWORD";

// The stored form of `plain` with a fresh random salt.
QString hash(const QString& plain);
// Whether `plain` is the worker's password (either stored form). An empty password never matches.
bool matches(const QJsonObject& worker, const QString& plain);
// Stores `plain` as the worker's password (hashed; a clear one is dropped).
void set(QJsonObject& worker, const QString& plain);
// Replaces a clear password by its hash; true when the record changed.
bool hashClear(QJsonObject& worker);
// Why the record's password cannot be read (e.g. "\"PASSWORD\" is a list, neither a text nor a number",
// "\"PASSWORD_HASH\" asks for 0 rounds, ..."); empty when it can. A hash is looked at only when no clear
// password holds over it.
QString unreadable(const QJsonObject& worker);
// The record without either password key (for anything shown outside the store).
QJsonObject withoutPassword(QJsonObject worker);

} // namespace sandbox::passwords
