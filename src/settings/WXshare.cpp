// Tessaly worker client — hands a link (or a text) to the WeChat kit.
#include "settings/WXshare.h"

#include "platform/sdk/ShareKits.h"
#include "platform/widgets/Images.h"

#include <QBuffer>

namespace {

// The application image `name` as PNG bytes; none when the application has no such image.
QByteArray thumbnailBytes(const QString& name) {
    if (name.isEmpty() || !plat::hasImageNamed(name))
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    plat::imageNamed(name).save(&buffer, "PNG");
    return bytes;
}

} // namespace

void WXshare::wxSence(int scene, const QVariantMap& content) {
    plat::WeChatApi::SendRequest request;
    request.textOnly = false;
    request.scene = scene;
    request.message.title = content.value(QStringLiteral("title")).toString();
    request.message.description = content.value(QStringLiteral("description")).toString();
    request.message.thumbnail = thumbnailBytes(content.value(QStringLiteral("img")).toString());
    request.message.pageUrl = content.value(QStringLiteral("url")).toString();
    plat::WeChatApi::sendReq(request);
}

void WXshare::wxSence(int scene, const QString& content) {
    plat::WeChatApi::SendRequest request;
    request.textOnly = true;
    request.text = content;
    request.scene = scene;
    plat::WeChatApi::sendReq(request);
}
