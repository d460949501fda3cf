// Tessaly worker client — the HTTP session manager: JSON requests against a base address on
// QNetworkAccessManager.
#pragma once

#include "platform/net/NetError.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QNetworkRequest>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace plat {

// A finished (or failed) HTTP exchange as the callbacks see it.
struct HttpTask {
    QUrl url;
    QByteArray method;
    int status = 0; // 0 when no HTTP answer arrived
    QByteArray contentType;
};

// Parameter value as the wire text: numbers as decimal digits ("20", "2.5"), booleans as "1"/"0",
// text as is. Signing and query building both use it, so what is signed is what is sent.
QString parameterText(const QVariant& value);

// Query text of `params` in key order, "k=v&k=v", keys and values UTF-8 percent-escaped with every
// character outside A-Z a-z 0-9 - . _ ~ escaped (so "+", "/", "=" and "&" of a value arrive intact).
QByteArray percentEscapedQuery(const QVariantMap& params);

// Whether the HTTP layer may put a request on the wire again by itself. Qt does so when a connection
// closes before any byte of the answer arrived; a request that changes something on the server goes
// AtMostOnce, and such a close then fails it as a transport error (the worker decides about another try).
// See sendAtMostOnce() for what goes on the wire.
enum class Delivery { MayRepeat, AtMostOnce };

// Session manager on a base address. Relative paths resolve against the base address. Every request,
// delivered at most once or not, goes through the session's one network manager (one HTTP thread), which
// ends when the application quits (see NetworkManager): requests still open then never call back.
// GET and DELETE carry their parameters in the query string; POST and PUT as a JSON body.
// The JSON response parser fails on a status outside 200-299, on a content type outside
// acceptableContentTypes(), on invalid JSON, on an empty body and on a JSON document that is not an
// object (a list included): success always carries an object. A transfer that breaks after the headers,
// outlives the time-out or passes the size cap fails too.
// Callbacks run on the main thread through the event loop, never inside the call that started them.
class HttpSessionManager : public QObject {
    Q_OBJECT
public:
    using Success = std::function<void(const HttpTask& task, const QJsonValue& answer)>;
    using Failure = std::function<void(const HttpTask& task, const NetError& error)>;
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    explicit HttpSessionManager(const QUrl& baseUrl = QUrl(), QObject* parent = nullptr);
    ~HttpSessionManager() override;

    QUrl baseUrl() const { return baseUrl_; }
    void setBaseUrl(const QUrl& url) {
        baseUrl_ = url;
        resolved_.clear();
    }

    // Request serializer: headers set on every request ("Accept" and the like).
    void setRequestHeader(const QByteArray& name, const QByteArray& value);
    QByteArray requestHeader(const QByteArray& name) const;
    // Time-out of every request, counted over the whole request (a dripping answer included); default 60 s.
    void setTimeoutInterval(int ms) { timeoutMs_ = ms; }
    int timeoutInterval() const { return timeoutMs_; }
    // Size cap of an answer's body, checked as it arrives (<= 0: none); default 8 MiB.
    void setMaxAnswerBytes(qint64 bytes) { maxAnswerBytes_ = bytes; }
    qint64 maxAnswerBytes() const { return maxAnswerBytes_; }

    // Response parser: the media types (without parameters, lower case) that are accepted.
    void setAcceptableContentTypes(const QSet<QByteArray>& types) { acceptableContentTypes_ = types; }
    QSet<QByteArray> acceptableContentTypes() const { return acceptableContentTypes_; }

    // `path` is resolved against the base address (it may carry percent escapes already).
    void GET(const QString& path, const QVariantMap& params, Success success, Failure failure,
             Delivery delivery = Delivery::MayRepeat);
    void POST(const QString& path, const QVariantMap& params, Progress progress, Success success,
              Failure failure, Delivery delivery = Delivery::MayRepeat);
    void PUT(const QString& path, const QVariantMap& params, Success success, Failure failure,
             Delivery delivery = Delivery::MayRepeat);
    void DELETE(const QString& path, const QVariantMap& params, Success success, Failure failure,
                Delivery delivery = Delivery::MayRepeat);

    // The request that GET/POST/PUT/DELETE would send (URL with query for GET/DELETE, headers); tests and
    // benchmarks use it.
    QNetworkRequest buildRequest(const QByteArray& method, const QString& path,
                                 const QVariantMap& params) const;

    QNetworkAccessManager* networkAccessManager() const { return nam_; }

private:
    void send(const QByteArray& method, const QString& path, const QVariantMap& params, Progress progress,
              Success success, Failure failure, Delivery delivery);
    void finish(QNetworkReply* reply, const Success& success, const Failure& failure);

    QUrl baseUrl_;
    mutable QHash<QString, QUrl> resolved_; // path -> address against baseUrl_
    QNetworkAccessManager* nam_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    QSet<QByteArray> acceptableContentTypes_{"application/json", "text/json", "text/javascript"};
    int timeoutMs_ = 60000;
    qint64 maxAnswerBytes_ = 8 * 1024 * 1024;
};

} // namespace plat
