// Tessaly worker client — the sandbox's in-memory state: workers, orders, places, money, notices, messages.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <mutex>

namespace sandbox {

// The whole state of the sandbox, seeded from data/seed.json on first use and changed by what workers do
// (grab, pick-up, cancel, completion, registration...). httplib answers on its own threads, so every
// access goes through one mutex: take `Store::Lock lock(store)` and keep it for the whole operation, so
// each answer sees one coherent state (load() locks by itself).
//
// Seed times are relative ("CREATE_MINUTES_AGO", "MINUTES_AGO") and become absolute "CREATE_TIME" /
// "TRANSACTION_TIME" texts at load, counted back from that moment, so countdowns are live.
//
// With a state file (useStateFile(), "--state FILE") the state outlives the process: every table listed in
// Store.cpp's `tables()` is written to the file whenever a request changed it, and read back at the next
// start. Records are JSON objects kept whole, so a new key of a worker or an order needs nothing here; a new
// table of the store needs its one line in `tables()`.
class Store {
public:
    // Holds the store's one mutex for its lifetime (re-entrant, so a locked operation may call another).
    class Lock {
    public:
        explicit Lock(Store& store) : lock_(store.mutex_) {}

    private:
        std::scoped_lock<std::recursive_mutex> lock_;
    };

    static Store& instance();

    // Loads the seed (replacing all state). `now` is the moment relative seed times count back from.
    bool load(const QString& seedPath, const QDateTime& now = QDateTime::currentDateTime(),
              QString* error = nullptr);
    // The seed file: $TESSALY_SANDBOX_SEED when set, else data/seed.json of the source tree.
    static QString defaultSeedPath();
    // Why the seed was refused when the store was first made (the sandbox then does not start); empty when
    // it was read.
    QString seedError() const { return seedError_; }
    // Where relative picture addresses ("images/sofa.jpg") point. Unset, they point under the API prefix of
    // the port this process listens on ("http://127.0.0.1:<port>/app/images/sofa.jpg").
    void setPublicRoot(const QString& rootUrl);
    QString publicUrl(const QString& relative) const;

    // The customer's completion code of an order: 4 digits, the same for the same order id every time
    // ((id * 7919 + 2016) mod 9000 + 1000), so tests and the demo can compute it.
    static QString customerCode(const QString& orderId);
    // The SMS code sent to a phone for registration and recovery: its last 4 digits.
    static QString phoneCode(const QString& phone);

    // --- data (hold the lock) ---
    // "ID", "NAME", "PHONE", "PASSWORD_HASH" (or a clear "PASSWORD", see Passwords.h), ..., "ACCOUNT_STATE"
    // 1 open 0 closed
    QList<QJsonObject> workers;
    QList<QJsonObject> orders;              // Order keys plus "WORKER_ID", "COUNTY_ID", "TOTAL_AMOUNT"
    QJsonArray provinces, cities, counties; // "ID", "NAME", parent id ("PROVINCE_ID" / "CITY_ID")
    QList<QJsonObject> moneyRecords;        // "WORKER_ID" plus MoneyRecord and MoneyRecordDetail keys
    QList<QJsonObject> notices;             // "ID", "TITLE", "CONTENT", "NAME", "CAROUSEL", "CREATE_TIME"
    QList<QJsonObject> messages;            // "WORKER_ID", "ID", "TITLE", "TYPE", "CONTENT", "STATUS", ...
    QList<QJsonObject> cars;                // "WORKER_ID" plus CarMessage keys
    QJsonArray help;                        // groups: "TYPE_NAME", "QUESTIONS"
    QList<QJsonObject> feedback;            // "WORKER_ID", "CONTENT", "TYPE", as sent
    QList<QJsonObject> payments;            // deposits taken: "WORKER_ID", "MONEY", "TIME"
    QHash<QString, QList<QByteArray>> finishPhotos; // order id -> proof photos of its completion
    QHash<QString, int> loginStates;                // worker id -> last reported "state"
    QHash<QString, QString> loginDevices;           // worker id -> "device" of its last login report
    QString lastLoginWorker;                        // the worker who reported "state" 1 last
    QHash<QString, QString> captchas;               // uuid -> captcha text
    QHash<QString, QString> smsCodes;               // phone -> the SMS code last sent to it
    QHash<QString, bool> smsVerified;               // phones whose SMS code was checked right
    struct Upload {
        QByteArray bytes;
        QByteArray contentType;
        bool operator==(const Upload&) const = default;
    };
    QHash<QString, Upload> uploads; // pictures workers uploaded, by name ("u100123.jpg")

    // --- the state file ---
    // Keeps the state in `path` from now on. Without `fresh` an existing file is read back (a file that is
    // cut short or not a state file is refused: it is kept as "<path>.broken" and the state stays the
    // seed's); then the file is written. Tells what happened in `report` (one line for the log).
    bool useStateFile(const QString& path, bool fresh, QString* report);
    // Writes the state file when the state differs from what it last wrote (nothing without a file).
    // Holds the lock itself.
    void saveIfChanged();
    // The whole state as the state file holds it, and back. restore() leaves tables the object lacks as
    // they are; orders' "CREATE_TIME" moves on by the time between "SAVED_AT" and `now`, so countdowns
    // paused while the sandbox was stopped.
    QJsonObject snapshot() const;
    bool restore(const QJsonObject& state, const QDateTime& now, QString* error);

    // --- lookups (hold the lock); nullptr when absent ---
    QJsonObject* workerById(const QString& id);
    QJsonObject* workerByAccount(const QString& nameOrPhone);
    QJsonObject* orderById(const QString& id);
    QJsonObject* messageById(const QString& id);
    QString placeName(const QJsonArray& table, const QString& id) const;

    // Whether the worker's password is still the one the seed gave it (its stored hash unchanged), told
    // without deriving a key.
    bool keepsSeedPassword(const QJsonObject& worker) const;

    // Seconds left of an order (never below 0) at `now`.
    static qint64 secondsLeft(const QJsonObject& order, const QDateTime& now);
    // The order as the server sends it (internal keys removed, picture address made absolute).
    QJsonObject publicOrder(const QJsonObject& order) const;
    // The worker as "USER_MSG" / "WORKER_INFO" / "WORKER" carry it (no password, no internal keys).
    QJsonObject publicWorker(const QJsonObject& worker) const;

    static QString timeText(const QDateTime& t);
    QString nowText() const { return timeText(QDateTime::currentDateTime()); }
    QString nextId(const QString& table); // a fresh numeric id for a new row

    // Adds a message record of a worker ("ID" given here, "CREATE_TIME" now, "STATUS" "0") and tells
    // the listener (the push service sends a message push for it). Returns the record.
    QJsonObject addMessage(const QString& workerId, int type, const QString& title, const QString& content);
    std::function<void(const QJsonObject& message)> onMessageAdded;

private:
    Store() = default;
    QJsonObject tablesJson(bool withBlobs) const;
    // A file written before passwords were hashed, or edited by hand, holds clear passwords: they are
    // hashed before anything reaches the file.
    void hashClearPasswords();
    bool writeStateFile(const QByteArray& bytes, QString* error) const;

    std::recursive_mutex mutex_;
    QString publicRoot_;
    QString seedError_;
    qint64 idCounter_ = 100000;
    QString statePath_;
    QByteArray savedFingerprint_;        // the tables (pictures by size) as last written
    QHash<QString, QString> seedHashes_; // worker id -> the "PASSWORD_HASH" the seed gave it
};

// Writes to standard error, at start, the completion code each customer of an order awaiting completion
// already received ("[sms] customer of order N: completion code C"), as a grab's own line does.
void logDemoHints();

// One page of a list: entries (currPage - 1) * pageSize onwards, pageSize of them (20 when absent or
// not positive; page 1 when absent or below 1).
QJsonArray page(const QList<QJsonObject>& rows, const QVariantMap& params);

// Reads a parameter as text (null when absent).
QString param(const QVariantMap& params, const char* key);

// The answer object with the envelope verdict "code" 0 added.
QJsonObject ok(QJsonObject answer);

} // namespace sandbox
