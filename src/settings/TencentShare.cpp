// Tessaly worker client — hands a link to the QQ kit and reads its answer.
#include "settings/TencentShare.h"

#include "platform/foundation/Config.h"
#include "platform/sdk/ShareKits.h"
#include "platform/ui/AlertView.h"

TencentShare* TencentShare::getInstanceTencentShare() {
    static TencentShare instance;
    return &instance;
}

QUrl TencentShare::previewImageUrl(const QVariantMap& content) {
    // The kit loads the preview from the web, so an application image name ("Icon") would show nothing:
    // only an absolute web address is passed on.
    const QUrl given(content.value(QStringLiteral("img")).toString());
    if (given.isValid() && (given.scheme() == u"http" || given.scheme() == u"https") &&
        !given.host().isEmpty())
        return given;
    return QUrl(config::value(QStringLiteral("share/qq_preview_image_url")));
}

void TencentShare::tencentShareLinkContent(const QVariantMap& content) {
    plat::QQNewsObject news;
    news.url = QUrl(content.value(QStringLiteral("url")).toString());
    news.title = content.value(QStringLiteral("title")).toString();
    news.description = content.value(QStringLiteral("description")).toString();
    news.previewImageUrl = previewImageUrl(content);
    handleSendResult(plat::QQApi::sendReq(news));
}

QString TencentShare::sendResultMessage(int code) {
    switch (code) {
    case plat::QQApi::SendFailed:
        return QStringLiteral("发送失败");
    case plat::QQApi::NotInstalled:
        return QStringLiteral("未安装手Q");
    case plat::QQApi::ApiNotSupported:
        return QStringLiteral("API接口不支持");
    case plat::QQApi::MessageTypeInvalid:
    case plat::QQApi::MessageContentNull:
    case plat::QQApi::MessageContentInvalid:
        return QStringLiteral("发送参数错误");
    case plat::QQApi::NotRegistered:
        return QStringLiteral("App未注册");
    default:
        return {};
    }
}

void TencentShare::handleSendResult(int code) {
    const QString message = sendResultMessage(code);
    if (message.isEmpty())
        return;
    auto* alert = new plat::AlertView(QStringLiteral("Error"), message, QStringLiteral("取消"));
    alert->setObjectName(QStringLiteral("qqSendResultAlert"));
    alert->show();
}
