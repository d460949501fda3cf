// Tessaly worker client — requests that reach the server at most once, whatever the connection does.
#include "platform/net/SendOnce.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>
#include <cstring>

namespace plat {
namespace {

// A body that can be read once, front to back, and never rewound.
class ForwardOnlyBody : public QIODevice {
public:
    explicit ForwardOnlyBody(const QByteArray& bytes) : bytes_(bytes) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    // Asked again from the start is asked in vain: that is what keeps the request from going out twice.
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return bytes_.size() - read_ + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return read_ >= bytes_.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = qMax(qint64(0), qMin(max, qint64(bytes_.size()) - read_));
        std::memcpy(out, bytes_.constData() + read_, size_t(n));
        read_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray bytes_;
    qint64 read_ = 0;
};

} // namespace

QNetworkReply* sendAtMostOnce(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& verb,
                              const QByteArray& body) {
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    if (request.url().scheme() == QLatin1String("https")) {
        request.setRawHeader("Connection", "close");
    } else {
        static quint64 serial = 0;
        request.setPeerVerifyName(QStringLiteral("at-most-once.%1").arg(++serial));
        // The pool of this one request goes as soon as its reply is done (Qt keeps an idle pool two
        // minutes by default, and no other request would ever use this one).
        request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 0);
    }
    auto* device = new ForwardOnlyBody(body);
    QNetworkReply* reply = manager.sendCustomRequest(request, verb, device);
    // The body must stay readable until the reply has finished; it goes with the reply.
    device->setParent(reply);
    return reply;
}

} // namespace plat
