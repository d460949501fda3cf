// Tessaly worker client — requests that reach the server at most once, whatever the connection does.
#include "platform/net/SendOnce.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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

QNetworkReply* sendAtMostOnce(QNetworkRequest request, const QByteArray& verb, const QByteArray& body) {
    auto* nam = new QNetworkAccessManager();
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* device = new ForwardOnlyBody(body);
    QNetworkReply* reply = nam->sendCustomRequest(request, verb, device);
    // The body must stay readable until the reply has finished; it goes with the reply.
    device->setParent(reply);
    QObject::connect(reply, &QNetworkReply::finished, nam, &QObject::deleteLater);
    return reply;
}

} // namespace plat
