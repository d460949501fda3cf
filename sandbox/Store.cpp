// Tessaly worker client — the sandbox's in-memory state: workers, orders, places, money, notices, messages.
#include "Store.h"

#include "Passwords.h"
#include "Server.h"
#include "platform/foundation/Config.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#ifndef TESSALY_SANDBOX_DATA
#define TESSALY_SANDBOX_DATA "sandbox/data"
#endif

namespace sandbox {
namespace {

QList<QJsonObject> objects(const QJsonValue& value) {
    QList<QJsonObject> list;
    for (const QJsonValue& v : value.toArray())
        if (v.isObject())
            list.append(v.toObject());
    return list;
}

// "MINUTES_AGO" / "CREATE_MINUTES_AGO" become an absolute time text under `key`.
void absolutize(QList<QJsonObject>& rows, const char* relKey, const char* key, const QDateTime& now) {
    for (QJsonObject& row : rows) {
        if (!row.contains(relKey))
            continue;
        const qint64 minutes = row.value(relKey).toInteger();
        row.insert(key, Store::timeText(now.addSecs(-minutes * 60)));
        row.remove(relKey);
    }
}

// Orders without a position get one inside the box of their county ("BOX": west, south, east, north in
// degrees), the same for the same order id every time, so the demo's pins spread over its city.
void locate(QList<QJsonObject>& orders, const QJsonArray& counties) {
    QHash<QString, QJsonArray> boxes;
    for (const QJsonValue& v : counties)
        boxes.insert(v.toObject().value("ID").toString(), v.toObject().value("BOX").toArray());
    for (QJsonObject& order : orders) {
        if (order.contains("ADDRESS_LNG") && order.contains("ADDRESS_LAT"))
            continue;
        const QJsonArray box = boxes.value(order.value("COUNTY_ID").toString());
        if (box.size() != 4)
            continue;
        // splitmix64 of the id: two well-spread fractions, kept off the box's edges.
        quint64 z = order.value("ID").toString().toULongLong() + 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        const double u = 0.05 + 0.9 * double(z & 0xffffffffULL) / 4294967296.0;
        const double v = 0.05 + 0.9 * double(z >> 32) / 4294967296.0;
        const double west = box.at(0).toDouble(), south = box.at(1).toDouble();
        const double east = box.at(2).toDouble(), north = box.at(3).toDouble();
        // Six decimals, as a server sends coordinates (about 0.1 m).
        order.insert("ADDRESS_LNG", std::round((west + u * (east - west)) * 1e6) / 1e6);
        order.insert("ADDRESS_LAT", std::round((south + v * (north - south)) * 1e6) / 1e6);
    }
}

// A worker's id as a text, whichever kind the file gives it.
QString idText(const QJsonObject& worker) {
    return worker.value("ID").toVariant().toString();
}

// The JSON document of a state or seed file, keeping every integer exactly as its digits stand: a whole
// number beyond 2^53 (which a double, the JSON reader's number, cannot hold: 12345678901234567890 would
// become 12345678901234567168) is read as the text of its digits. The file means those digits, and every
// field that matters here reads a number as its digits anyway (a clear password, "nextId", ids); rounding
// would give a password no one typed or an id that is someone else's.
QJsonDocument readJson(const QByteArray& bytes, QJsonParseError* error) {
    QByteArray exact;
    qsizetype copied = 0;
    bool inText = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inText) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
            continue;
        }
        if (c == '"') {
            inText = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9'))
            continue;
        qsizetype end = i + 1;
        while (end < bytes.size() && std::strchr("0123456789.eE+-", bytes[end]) && bytes[end] != '\0')
            ++end;
        const QByteArray token = bytes.mid(i, end - i);
        const QByteArray digits = token.startsWith('-') ? token.mid(1) : token;
        constexpr qint64 kExact = qint64(1) << 53;
        bool fits = false;
        const qint64 value = token.toLongLong(&fits);
        const bool whole = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(),
                                                            [](char d) { return d >= '0' && d <= '9'; });
        if (whole && (!fits || value > kExact || value < -kExact)) {
            exact += bytes.mid(copied, i - copied);
            exact += '"' + token + '"';
            copied = end;
        }
        i = end - 1;
    }
    if (copied == 0)
        return QJsonDocument::fromJson(bytes, error);
    exact += bytes.mid(copied);
    return QJsonDocument::fromJson(exact, error);
}

// The largest number among the ids the counter of new ids hands out (workers, messages, vehicles, uploaded
// pictures' names "u<id>.jpg"), so a counter written lower in a file never hands one out again.
qint64 largestIdInUse(const Store& store) {
    qint64 largest = 0;
    const auto see = [&largest](const QString& text) { largest = std::max(largest, text.toLongLong()); };
    for (const QList<QJsonObject>* rows : {&store.workers, &store.messages, &store.cars})
        for (const QJsonObject& row : *rows)
            see(row.value("ID").toVariant().toString());
    for (auto it = store.uploads.constBegin(); it != store.uploads.constEnd(); ++it)
        see(it.key().section('.', 0, 0).mid(1));
    return largest;
}

// The counter of new ids as "nextId" gives it: the digits of a text or of a whole number, never below 0;
// nullopt for anything else (another text, a fraction, a list...).
std::optional<qint64> idCounterOf(const QJsonValue& value) {
    if (value.isString()) {
        const QString text = value.toString();
        const bool digits =
            !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        bool fits = false;
        const qint64 counter = text.toLongLong(&fits);
        return digits && fits ? std::optional(counter) : std::nullopt;
    }
    if (value.isDouble()) {
        const QVariant exact = value.toVariant();
        if (exact.typeId() == QMetaType::LongLong)
            return exact.toLongLong() >= 0 ? std::optional(exact.toLongLong()) : std::nullopt;
        const double number = value.toDouble();
        if (number >= 0 && number <= double(qint64(1) << 53) && std::floor(number) == number)
            return qint64(number);
    }
    return std::nullopt;
}

// Why one of the workers' passwords cannot be read, naming the worker; empty when all can.
QString unreadablePassword(const QJsonArray& workers) {
    for (const QJsonValue& v : workers) {
        const QJsonObject worker = v.toObject();
        const QString reason = passwords::unreadable(worker);
        if (!reason.isEmpty())
            return QString("worker %1 (\"%2\"): %3")
                .arg(idText(worker), worker.value("NAME").toString(), reason);
    }
    return {};
}

// --- the state file ---

constexpr const char* kStateFormat = "tessaly-sandbox-state";
constexpr int kStateVersion = 1;

// The "yyyy-MM-dd HH:mm:ss" text under `key` of each record moved on by `seconds`.
void shiftTimes(QList<QJsonObject>& rows, const QStringList& keys, qint64 seconds) {
    if (seconds <= 0)
        return;
    for (QJsonObject& row : rows)
        for (const QString& key : keys) {
            const QDateTime t = QDateTime::fromString(row.value(key).toString(), "yyyy-MM-dd HH:mm:ss");
            if (t.isValid())
                row.insert(key, Store::timeText(t.addSecs(seconds)));
        }
}

// One table of the store as the state file holds it. `save` with `withBlobs` false gives pictures by their
// size only: a cheap fingerprint that tells whether anything changed. `load` gets a value that `valid`
// accepted; `seconds` is how long the sandbox was stopped.
struct Table {
    const char* key;
    bool (*valid)(const QJsonValue&);
    std::function<QJsonValue(const Store&, bool withBlobs)> save;
    std::function<void(Store&, const QJsonValue&, qint64 seconds)> load;
};

bool isArray(const QJsonValue& v) {
    return v.isArray();
}
bool isObject(const QJsonValue& v) {
    return v.isObject();
}
bool isText(const QJsonValue& v) {
    return v.isString();
}

// A list of records. The times under `pausedKeys` move on by the time the sandbox was stopped, so what
// counts from them (an open order's validity) was paused meanwhile; other times stay what they were.
Table records(const char* key, QList<QJsonObject> Store::*member, const QStringList& pausedKeys = {}) {
    return {key, isArray,
            [member](const Store& s, bool) {
                QJsonArray out;
                for (const QJsonObject& row : s.*member)
                    out.append(row);
                return QJsonValue(out);
            },
            [member, pausedKeys](Store& s, const QJsonValue& v, qint64 seconds) {
                s.*member = objects(v);
                shiftTimes(s.*member, pausedKeys, seconds);
            }};
}

Table array(const char* key, QJsonArray Store::*member) {
    return {key, isArray, [member](const Store& s, bool) { return QJsonValue(s.*member); },
            [member](Store& s, const QJsonValue& v, qint64) { s.*member = v.toArray(); }};
}

// A hash of texts, numbers or flags, kept as a JSON object.
template <class T> Table hash(const char* key, QHash<QString, T> Store::*member) {
    return {key, isObject,
            [member](const Store& s, bool) {
                QJsonObject out;
                for (auto it = (s.*member).constBegin(); it != (s.*member).constEnd(); ++it)
                    out.insert(it.key(), QJsonValue(it.value()));
                return QJsonValue(out);
            },
            [member](Store& s, const QJsonValue& v, qint64) {
                (s.*member).clear();
                const QJsonObject object = v.toObject();
                for (auto it = object.begin(); it != object.end(); ++it)
                    (s.*member).insert(it.key(), it.value().toVariant().template value<T>());
            }};
}

Table text(const char* key, QString Store::*member) {
    return {key, isText, [member](const Store& s, bool) { return QJsonValue(s.*member); },
            [member](Store& s, const QJsonValue& v, qint64) { s.*member = v.toString(); }};
}

QJsonValue blob(const QByteArray& bytes, bool withBlobs) {
    return withBlobs ? QJsonValue(QString::fromLatin1(bytes.toBase64())) : QJsonValue(bytes.size());
}

// The store's tables as the state file keeps them: one line per table. What is not here (captchas and
// SMS codes of a registration under way, the public root) starts anew with each process.
const std::vector<Table>& tables() {
    static const std::vector<Table> list = {
        records("workers", &Store::workers),
        records("orders", &Store::orders, {"CREATE_TIME"}),
        array("provinces", &Store::provinces),
        array("cities", &Store::cities),
        array("counties", &Store::counties),
        records("moneyRecords", &Store::moneyRecords),
        records("notices", &Store::notices),
        records("messages", &Store::messages),
        records("cars", &Store::cars),
        array("help", &Store::help),
        records("feedback", &Store::feedback),
        records("payments", &Store::payments),
        hash("loginStates", &Store::loginStates),
        hash("loginDevices", &Store::loginDevices),
        text("lastLoginWorker", &Store::lastLoginWorker),
        {"finishPhotos", isObject,
         [](const Store& s, bool withBlobs) {
             QJsonObject out;
             for (auto it = s.finishPhotos.constBegin(); it != s.finishPhotos.constEnd(); ++it) {
                 QJsonArray photos;
                 for (const QByteArray& photo : it.value())
                     photos.append(blob(photo, withBlobs));
                 out.insert(it.key(), photos);
             }
             return QJsonValue(out);
         },
         [](Store& s, const QJsonValue& v, qint64) {
             s.finishPhotos.clear();
             const QJsonObject object = v.toObject();
             for (auto it = object.begin(); it != object.end(); ++it) {
                 QList<QByteArray> photos;
                 for (const QJsonValue& photo : it.value().toArray())
                     photos.append(QByteArray::fromBase64(photo.toString().toLatin1()));
                 s.finishPhotos.insert(it.key(), photos);
             }
         }},
        {"uploads", isObject,
         [](const Store& s, bool withBlobs) {
             QJsonObject out;
             for (auto it = s.uploads.constBegin(); it != s.uploads.constEnd(); ++it)
                 out.insert(it.key(), QJsonObject{{"type", QString::fromLatin1(it->contentType)},
                                                  {"bytes", blob(it->bytes, withBlobs)}});
             return QJsonValue(out);
         },
         [](Store& s, const QJsonValue& v, qint64) {
             s.uploads.clear();
             const QJsonObject object = v.toObject();
             for (auto it = object.begin(); it != object.end(); ++it) {
                 const QJsonObject upload = it.value().toObject();
                 s.uploads.insert(it.key(),
                                  {QByteArray::fromBase64(upload.value("bytes").toString().toLatin1()),
                                   upload.value("type").toString().toLatin1()});
             }
         }},
    };
    return list;
}

// The port of this process's listening socket (the sandbox has exactly one); 0 when none is found.
int listeningPort() {
    static int port = 0;
    if (port > 0)
        return port;
    for (int fd = 0; fd < 1024; ++fd) {
        int listening = 0;
        socklen_t length = sizeof listening;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening)
            continue;
        sockaddr_in address{};
        socklen_t size = sizeof address;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
            address.sin_family == AF_INET)
            return port = ntohs(address.sin_port);
    }
    return 0;
}

} // namespace

Store& Store::instance() {
    static Store* store = [] {
        auto* s = new Store;
        QString error;
        if (!s->load(defaultSeedPath(), QDateTime::currentDateTime(), &error))
            s->seedError_ = error.isEmpty() ? QStringLiteral("not read") : error;
        return s;
    }();
    return *store;
}

QString Store::defaultSeedPath() {
    const QByteArray env = qgetenv("TESSALY_SANDBOX_SEED");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(TESSALY_SANDBOX_DATA "/seed.json");
}

bool Store::load(const QString& seedPath, const QDateTime& now, QString* error) {
    Lock lock(*this);
    QFile file(seedPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = seedPath + ": " + file.errorString();
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = readJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = seedPath + ": " +
                     (parseError.error != QJsonParseError::NoError
                          ? QString("%1 at byte %2").arg(parseError.errorString()).arg(parseError.offset)
                          : QString("not a JSON object"));
        return false;
    }
    const QJsonObject seed = document.object();
    if (!seed.value("workers").isArray() || !seed.value("orders").isArray()) {
        if (error)
            *error = seedPath + ": no \"workers\" or no \"orders\" list";
        return false;
    }
    if (const QString unreadable = unreadablePassword(seed.value("workers").toArray());
        !unreadable.isEmpty()) {
        if (error)
            *error = seedPath + ": " + unreadable;
        return false;
    }
    workers = objects(seed.value("workers"));
    seedHashes_.clear();
    for (const QJsonObject& worker : std::as_const(workers))
        if (const QJsonValue hashed = worker.value(passwords::kHashKey); hashed.isString())
            seedHashes_.insert(idText(worker), hashed.toString());
    orders = objects(seed.value("orders"));
    provinces = seed.value("provinces").toArray();
    cities = seed.value("cities").toArray();
    counties = seed.value("counties").toArray();
    moneyRecords = objects(seed.value("moneyRecords"));
    notices = objects(seed.value("notices"));
    messages = objects(seed.value("messages"));
    cars = objects(seed.value("cars"));
    help = seed.value("help").toArray();
    finishPhotos.clear();
    loginStates.clear();
    loginDevices.clear();
    lastLoginWorker.clear();
    captchas.clear();
    feedback.clear();
    payments.clear();
    smsCodes.clear();
    smsVerified.clear();
    uploads.clear();
    absolutize(orders, "CREATE_MINUTES_AGO", "CREATE_TIME", now);
    locate(orders, counties);
    absolutize(moneyRecords, "MINUTES_AGO", "TRANSACTION_TIME", now);
    absolutize(notices, "MINUTES_AGO", "CREATE_TIME", now);
    absolutize(messages, "MINUTES_AGO", "CREATE_TIME", now);
    return true;
}

void Store::setPublicRoot(const QString& rootUrl) {
    Lock lock(*this);
    publicRoot_ = rootUrl.endsWith('/') ? rootUrl : rootUrl + '/';
}

QString Store::publicUrl(const QString& relative) const {
    if (relative.isEmpty() || relative.startsWith("http://") || relative.startsWith("https://"))
        return relative;
    // Pictures are served under the API prefix ("images/<file>") of the port this process listens on.
    QString root = publicRoot_;
    if (root.isEmpty()) {
        const int port = listeningPort();
        root = port > 0 ? QString("http://127.0.0.1:%1%2").arg(port).arg(Server::prefix())
                        : config::value("api/base_url");
    }
    if (!root.endsWith('/'))
        root += '/';
    return root + relative;
}

QString Store::customerCode(const QString& orderId) {
    const qint64 id = orderId.toLongLong();
    const qint64 code = ((id * 7919 + 2016) % 9000 + 9000) % 9000 + 1000;
    return QString::number(code);
}

QString Store::phoneCode(const QString& phone) {
    return phone.right(4);
}

QJsonObject* Store::workerById(const QString& id) {
    if (id.isEmpty())
        return nullptr;
    for (QJsonObject& w : workers)
        if (w.value("ID").toString() == id)
            return &w;
    return nullptr;
}

QJsonObject* Store::workerByAccount(const QString& nameOrPhone) {
    if (nameOrPhone.isEmpty())
        return nullptr;
    for (QJsonObject& w : workers)
        if (w.value("NAME").toString() == nameOrPhone || w.value("PHONE").toString() == nameOrPhone)
            return &w;
    return nullptr;
}

bool Store::keepsSeedPassword(const QJsonObject& worker) const {
    if (worker.contains(passwords::kClearKey))
        return false;
    const QString seeded = seedHashes_.value(idText(worker));
    return !seeded.isEmpty() && worker.value(passwords::kHashKey).toString() == seeded;
}

QJsonObject* Store::orderById(const QString& id) {
    if (id.isEmpty())
        return nullptr;
    for (QJsonObject& o : orders)
        if (o.value("ID").toString() == id)
            return &o;
    return nullptr;
}

QJsonObject Store::addMessage(const QString& workerId, int type, const QString& title,
                              const QString& content) {
    const QJsonObject m{
        {"ID", nextId("messages")}, {"WORKER_ID", workerId}, {"TITLE", title},          {"TYPE", type},
        {"CONTENT", content},       {"STATUS", "0"},         {"CREATE_TIME", nowText()}};
    messages.prepend(m);
    if (onMessageAdded)
        onMessageAdded(m);
    return m;
}

QJsonObject* Store::messageById(const QString& id) {
    if (id.isEmpty())
        return nullptr;
    for (QJsonObject& m : messages)
        if (m.value("ID").toString() == id)
            return &m;
    return nullptr;
}

QString Store::placeName(const QJsonArray& table, const QString& id) const {
    for (const QJsonValue& v : table)
        if (v.toObject().value("ID").toString() == id)
            return v.toObject().value("NAME").toString();
    return {};
}

qint64 Store::secondsLeft(const QJsonObject& order, const QDateTime& now) {
    // Both times are taken as wall-clock readings ("yyyy-MM-dd HH:mm:ss" read field by field, compared as
    // if in UTC): QDateTime::fromString with a format sets up a parser per call, and every local-time
    // conversion asks the C library, which looks at the zone file again each time. With a few hundred
    // orders that made each hall and home answer wait milliseconds.
    const QString text = order.value("CREATE_TIME").toString();
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return 0;
    const auto number = [&text](int from, int length) { return QStringView(text).mid(from, length).toInt(); };
    const QDateTime created(QDate(number(0, 4), number(5, 2), number(8, 2)),
                            QTime(number(11, 2), number(14, 2), number(17, 2)), Qt::UTC);
    if (!created.isValid())
        return 0;
    const QDateTime wallNow(now.date(), now.time(), Qt::UTC);
    const double hours = order.value("VALIDITY_PERIOD").toString().toDouble();
    const qint64 left = wallNow.secsTo(created.addSecs(qint64(hours * 3600)));
    return left > 0 ? left : 0;
}

QJsonObject Store::publicOrder(const QJsonObject& order) const {
    QJsonObject o = order;
    o.remove("WORKER_ID");
    o.remove("COUNTY_ID");
    o.remove("TOTAL_AMOUNT");
    o.remove("RIVAL_ID");
    o.insert("ORDER_IMG", publicUrl(order.value("ORDER_IMG").toString()));
    o.insert("NOW_TIME", nowText());
    return o;
}

QJsonObject Store::publicWorker(const QJsonObject& worker) const {
    QJsonObject w = passwords::withoutPassword(worker);
    w.remove("ACCOUNT_STATE");
    w.remove("NEED_DEPOSIT");
    for (const char* key : {"HEADIMGURL", "CRAD_ID_URL", "DRIVING_LICENCE_URL"})
        w.insert(key, publicUrl(worker.value(key).toString()));
    return w;
}

QJsonObject Store::tablesJson(bool withBlobs) const {
    QJsonObject out;
    for (const Table& table : tables())
        out.insert(table.key, table.save(*this, withBlobs));
    out.insert("nextId", QString::number(idCounter_));
    return out;
}

QJsonObject Store::snapshot() const {
    QJsonObject state = tablesJson(true);
    state.insert("FORMAT", kStateFormat);
    state.insert("VERSION", kStateVersion);
    state.insert("SAVED_AT", nowText());
    return state;
}

bool Store::restore(const QJsonObject& state, const QDateTime& now, QString* error) {
    Lock lock(*this);
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (state.value("FORMAT").toString() != kStateFormat)
        return fail("not a sandbox state file (no \"FORMAT\": \"" + QString(kStateFormat) + "\")");
    if (state.value("VERSION").toInt() != kStateVersion)
        return fail(QString("state file version %1, this sandbox reads %2")
                        .arg(state.value("VERSION").toInt())
                        .arg(kStateVersion));
    const QDateTime savedAt =
        QDateTime::fromString(state.value("SAVED_AT").toString(), "yyyy-MM-dd HH:mm:ss");
    if (!savedAt.isValid())
        return fail("no valid \"SAVED_AT\" time");
    for (const Table& table : tables())
        if (state.contains(table.key) && !table.valid(state.value(table.key)))
            return fail(QString("\"%1\" has the wrong type").arg(table.key));
    // A password no one can type would lock its worker out for good, and silently.
    if (const QString unreadable = unreadablePassword(state.value("workers").toArray());
        !unreadable.isEmpty())
        return fail(unreadable + " (damaged)");
    // A counter read wrong would hand out ids again: a new upload would take an earlier one's name.
    std::optional<qint64> counter = 0;
    if (state.contains("nextId") && !(counter = idCounterOf(state.value("nextId"))))
        return fail(
            QString("\"nextId\" is %1, not a count (damaged)")
                .arg(QString::fromUtf8(
                         QJsonDocument(QJsonArray{state.value("nextId")}).toJson(QJsonDocument::Compact))
                         .mid(1)
                         .chopped(1)));
    // Open orders' countdowns paused while the sandbox was stopped.
    const qint64 seconds = std::max<qint64>(0, savedAt.secsTo(now));
    for (const Table& table : tables())
        if (state.contains(table.key))
            table.load(*this, state.value(table.key), seconds);
    idCounter_ = std::max({idCounter_, *counter, largestIdInUse(*this)});
    return true;
}

bool Store::useStateFile(const QString& path, bool fresh, QString* report) {
    Lock lock(*this);
    statePath_ = path;
    QString what;
    QFile file(path);
    if (fresh) {
        what = "starting afresh from the seed";
    } else if (!file.exists()) {
        what = "no state yet, starting from the seed";
    } else {
        QString error;
        QJsonParseError parseError;
        QJsonObject state;
        if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
        } else {
            const QByteArray bytes = file.readAll();
            file.close();
            const QJsonDocument document = readJson(bytes, &parseError);
            if (parseError.error != QJsonParseError::NoError)
                error = QString("%1 at byte %2 of %3 (cut short or damaged)")
                            .arg(parseError.errorString())
                            .arg(parseError.offset)
                            .arg(bytes.size());
            else if (!document.isObject())
                error = "not a JSON object";
            else
                state = document.object();
        }
        const QDateTime now = QDateTime::currentDateTime();
        if (error.isEmpty() && restore(state, now, &error)) {
            what = "state read back (saved " + state.value("SAVED_AT").toString() + ")";
        } else {
            // Nothing is lost: the refused file stays beside, and the state starts from the seed.
            load(defaultSeedPath(), now);
            const QString aside = path + ".broken";
            QFile::remove(aside);
            QFile::rename(path, aside);
            what = "state file refused: " + error + "; starting from the seed (the refused file is kept as " +
                   aside + ")";
        }
    }
    savedFingerprint_.clear();
    hashClearPasswords();
    QString writeError;
    const QByteArray fingerprint = QJsonDocument(tablesJson(false)).toJson(QJsonDocument::Compact);
    const bool written =
        writeStateFile(QJsonDocument(snapshot()).toJson(QJsonDocument::Indented), &writeError);
    if (written)
        savedFingerprint_ = fingerprint;
    if (report)
        *report =
            QString("state file %1: %2%3").arg(path, what, written ? "" : "; cannot write it: " + writeError);
    return written;
}

void Store::saveIfChanged() {
    Lock lock(*this);
    if (statePath_.isEmpty())
        return;
    hashClearPasswords();
    const QByteArray fingerprint = QJsonDocument(tablesJson(false)).toJson(QJsonDocument::Compact);
    if (fingerprint == savedFingerprint_)
        return;
    QString error;
    if (writeStateFile(QJsonDocument(snapshot()).toJson(QJsonDocument::Indented), &error))
        savedFingerprint_ = fingerprint;
    else
        std::fprintf(stderr, "tessaly-sandbox: cannot write the state file %s: %s\n", qPrintable(statePath_),
                     qPrintable(error));
}

void Store::hashClearPasswords() {
    for (QJsonObject& worker : workers)
        passwords::hashClear(worker);
}

// Written whole or not at all: a temporary file beside it, flushed to the disk, then renamed over it, so
// a crash leaves either the old state or the new one.
bool Store::writeStateFile(const QByteArray& bytes, QString* error) const {
    const QByteArray target = QFile::encodeName(statePath_);
    const QByteArray temporary = target + ".tmp";
    const auto fail = [error](const char* step) {
        if (error)
            *error = QString("%1: %2").arg(step, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail("open");
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int saved = errno;
            ::close(fd);
            ::unlink(temporary.constData());
            errno = saved;
            return fail("write");
        }
        done += n;
    }
    if (::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        errno = saved;
        return fail("fsync");
    }
    ::close(fd);
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int saved = errno;
        ::unlink(temporary.constData());
        errno = saved;
        return fail("rename");
    }
    // The rename itself reaches the disk with the folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(statePath_).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

QString Store::timeText(const QDateTime& t) {
    return t.toString("yyyy-MM-dd HH:mm:ss");
}

QString Store::nextId(const QString&) {
    return QString::number(++idCounter_);
}

void logDemoHints() {
    Store& store = Store::instance();
    Store::Lock lock(store);
    for (const QJsonObject& order : store.orders)
        if (order.value("STATE").toInt() == 1 && !order.value("WORKER_ID").toString().isEmpty())
            std::fprintf(stderr,
                         "[sms] customer of order %s: completion code %s (awaiting completion, worker %s)\n",
                         qPrintable(order.value("ID").toString()),
                         qPrintable(Store::customerCode(order.value("ID").toString())),
                         qPrintable(order.value("WORKER_ID").toString()));
}

QJsonArray page(const QList<QJsonObject>& rows, const QVariantMap& params) {
    qint64 pageNo = params.value("currPage").toLongLong();
    qint64 size = params.value("pageSize").toLongLong();
    if (pageNo < 1)
        pageNo = 1;
    if (size < 1)
        size = 20;
    QJsonArray out;
    for (qint64 i = (pageNo - 1) * size; i < rows.size() && i < pageNo * size; ++i)
        out.append(rows.at(i));
    return out;
}

QString param(const QVariantMap& params, const char* key) {
    const auto it = params.constFind(QString::fromLatin1(key));
    return it == params.constEnd() ? QString() : it->toString();
}

QJsonObject ok(QJsonObject answer) {
    answer.insert("code", 0);
    return answer;
}

} // namespace sandbox
