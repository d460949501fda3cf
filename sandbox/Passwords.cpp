// tessaly-sandbox — workers' passwords kept as salted hashes, never as the password itself.
#include "Passwords.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace sandbox::passwords {
namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
// Enough to make guessing from a copied state file slow, few enough that a login (one derivation) and a
// start from the seed with a state file (one per demo worker) stay quick on a laptop, and under the
// sanitizers too (OpenSSL allocates on every round, and each allocation costs there). A stored hash
// names its own count, so one made with another count still verifies.
constexpr int kIterations = 10000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// What a stored text may ask for: a file edited by hand must not stall a login for minutes.
constexpr int kMaxIterations = 10'000'000;

QByteArray derive(const QByteArray& password, const QByteArray& salt, int iterations) {
    QByteArray key(kKeyBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        return {};
    return key;
}

QString encode(const QByteArray& salt, int iterations, const QByteArray& key) {
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool matchesHash(const QString& stored, const QString& plain) {
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return false;
    bool number = false;
    const int iterations = parts[1].toInt(&number);
    if (!number || iterations < 1 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kKeyBytes)
        return false;
    const QByteArray key = derive(plain.toUtf8(), salt, iterations);
    return key.size() == expected.size() &&
           CRYPTO_memcmp(key.constData(), expected.constData(), key.size()) == 0;
}

} // namespace

QString hash(const QString& plain) {
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        qFatal("tessaly-sandbox: no random bytes for a password salt");
    const QByteArray key = derive(plain.toUtf8(), salt, kIterations);
    if (key.isEmpty())
        qFatal("tessaly-sandbox: PBKDF2 failed");
    return encode(salt, kIterations, key);
}

bool matches(const QJsonObject& worker, const QString& plain) {
    if (plain.isEmpty())
        return false;
    // A clear password comes from the seed, from a file written before passwords were hashed, or from a
    // hand-edited file (the way to reset one): it is the newer of the two.
    const QJsonValue clear = worker.value(QLatin1String(kClearKey));
    if (!clear.isUndefined())
        return clear.isString() && clear.toString() == plain;
    const QJsonValue hashed = worker.value(QLatin1String(kHashKey));
    return hashed.isString() && matchesHash(hashed.toString(), plain);
}

void set(QJsonObject& worker, const QString& plain) {
    worker.remove(QLatin1String(kClearKey));
    worker.insert(QLatin1String(kHashKey), hash(plain));
}

bool hashClear(QJsonObject& worker) {
    const QJsonValue clear = worker.value(QLatin1String(kClearKey));
    if (clear.isUndefined())
        return false;
    // matches() reads a clear password before a hash beside it; its hash replaces both.
    set(worker, clear.toString());
    return true;
}

QJsonObject withoutPassword(QJsonObject worker) {
    worker.remove(QLatin1String(kClearKey));
    worker.remove(QLatin1String(kHashKey));
    return worker;
}

} // namespace sandbox::passwords
