// tessaly-sandbox — workers' passwords kept as salted hashes, never as the password itself.
#include "Passwords.h"

#include "core/model/RecordMapper.h"

#include <QByteArray>
#include <QJsonValue>
#include <QStringList>
#include <QVariant>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>

namespace sandbox::passwords {
namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
// Enough to make guessing from a copied state file slow, few enough that a login (one derivation) stays
// quick on a laptop, and under the sanitizers too (OpenSSL allocates on every round, and each allocation
// costs there: about 0.1 s of CPU a derivation). The seed's hashes use the same count. A stored hash names
// its own count, so one made with another count still verifies.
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

struct StoredHash {
    int iterations = 0;
    QByteArray salt, key;
};

// The parts of a stored hash; nullopt (with why in `why`) when it is not one.
std::optional<StoredHash> readHash(const QString& stored, QString* why = nullptr) {
    const auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return std::nullopt;
    };
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return fail(QStringLiteral("is not a \"%1$<rounds>$<salt>$<key>\" text").arg(QLatin1String(kScheme)));
    bool number = false;
    const qlonglong iterations = parts[1].toLongLong(&number);
    if (!number)
        return fail(QStringLiteral("has no count of rounds"));
    if (iterations < 1 || iterations > kMaxIterations)
        return fail(QStringLiteral("asks for %1 rounds, not 1 to %2").arg(parts[1]).arg(kMaxIterations));
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || salt.decoded.isEmpty())
        return fail(QStringLiteral("has no salt in base64"));
    if (!key || key.decoded.size() != kKeyBytes)
        return fail(QStringLiteral("has no %1-byte key in base64").arg(kKeyBytes));
    return StoredHash{int(iterations), salt.decoded, key.decoded};
}

bool matchesHash(const QString& stored, const QString& plain) {
    const std::optional<StoredHash> parts = readHash(stored);
    if (!parts)
        return false;
    const QByteArray& expected = parts->key;
    const QByteArray key = derive(plain.toUtf8(), parts->salt, parts->iterations);
    return key.size() == expected.size() &&
           CRYPTO_memcmp(key.constData(), expected.constData(), key.size()) == 0;
}

// A clear password that stands for none: the key is absent, or null as an answer's null leaves a field.
bool noClear(const QJsonValue& clear) {
    return clear.isUndefined() || clear.isNull();
}

// The clear password as a worker's text field reads it; nullopt for a kind no password can be.
std::optional<QString> clearText(const QJsonValue& clear) {
    if (clear.isString())
        return clear.toString();
    if (!clear.isDouble())
        return std::nullopt;
    // An integer the parser kept as one keeps all its digits; any other number is its shortest decimal text.
    const QVariant exact = clear.toVariant();
    if (exact.typeId() == QMetaType::LongLong)
        return QString::number(exact.toLongLong());
    return model::decimalText(clear.toDouble());
}

const char* kindName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Double:
        return "a number";
    case QJsonValue::Array:
        return "a list";
    case QJsonValue::Object:
        return "an object";
    case QJsonValue::Bool:
        return value.toBool() ? "true" : "false";
    default:
        return "of no known kind";
    }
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
    // A clear password comes from a file written before passwords were hashed, or from a hand-edited file
    // (the way to reset one): it is the newer of the two.
    const QJsonValue clear = worker.value(QLatin1String(kClearKey));
    if (!noClear(clear)) {
        const std::optional<QString> text = clearText(clear);
        return text && *text == plain;
    }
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
    if (clear.isNull()) {
        worker.remove(QLatin1String(kClearKey));
        return true;
    }
    // Hashing what cannot be read would lock the worker out for good; such a record is refused where it is
    // read (unreadable()), and one that got in anyway keeps it and logs in with none.
    const std::optional<QString> text = clearText(clear);
    if (!text)
        return false;
    // matches() reads a clear password before a hash beside it; its hash replaces both.
    set(worker, *text);
    return true;
}

QString unreadable(const QJsonObject& worker) {
    const QJsonValue clear = worker.value(QLatin1String(kClearKey));
    if (!noClear(clear)) {
        const std::optional<QString> text = clearText(clear);
        if (!text)
            return QStringLiteral("\"%1\" is %2, neither a text nor a number")
                .arg(QLatin1String(kClearKey), QLatin1String(kindName(clear)));
        // matches() takes no empty password: its worker could never log in.
        if (text->isEmpty())
            return QStringLiteral("\"%1\" is an empty text").arg(QLatin1String(kClearKey));
        return {};
    }
    const QJsonValue hashed = worker.value(QLatin1String(kHashKey));
    if (hashed.isUndefined())
        return {};
    if (!hashed.isString())
        return QStringLiteral("\"%1\" is %2, not a hash text")
            .arg(QLatin1String(kHashKey), QLatin1String(kindName(hashed)));
    QString why;
    if (!readHash(hashed.toString(), &why))
        return QStringLiteral("\"%1\" %2").arg(QLatin1String(kHashKey), why);
    return {};
}

QJsonObject withoutPassword(QJsonObject worker) {
    worker.remove(QLatin1String(kClearKey));
    worker.remove(QLatin1String(kHashKey));
    return worker;
}

} // namespace sandbox::passwords
