// Tessaly worker client — the sandbox's in-memory state: workers, orders, places, money, notices, messages.
#include "Store.h"

#include "Server.h"
#include "platform/foundation/Config.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <arpa/inet.h>
#include <cmath>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>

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
            std::fprintf(stderr, "tessaly-sandbox: seed not loaded: %s\n", qPrintable(error));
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
    const QJsonObject seed = QJsonDocument::fromJson(file.readAll(), &parseError).object();
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = seedPath + ": " + parseError.errorString();
        return false;
    }
    workers = objects(seed.value("workers"));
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
    o.insert("ORDER_IMG", publicUrl(order.value("ORDER_IMG").toString()));
    o.insert("NOW_TIME", nowText());
    return o;
}

QJsonObject Store::publicWorker(const QJsonObject& worker) const {
    QJsonObject w = worker;
    w.remove("PASSWORD");
    w.remove("ACCOUNT_STATE");
    w.remove("NEED_DEPOSIT");
    for (const char* key : {"HEADIMGURL", "CRAD_ID_URL", "DRIVING_LICENCE_URL"})
        w.insert(key, publicUrl(worker.value(key).toString()));
    return w;
}

QString Store::timeText(const QDateTime& t) {
    return t.toString("yyyy-MM-dd HH:mm:ss");
}

QString Store::nextId(const QString&) {
    return QString::number(++idCounter_);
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
