// Tessaly worker client — hands a link to the QQ kit and tells the worker when the kit refuses it.
#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

class TencentShare {
public:
    // The one instance of the process (main thread only).
    static TencentShare* getInstanceTencentShare();

    // A news message from `content` ("url", "title", "description"; "img" as the preview picture when it
    // is an absolute web address, else the service's icon from "share/qq_preview_image_url"); the kit's
    // answer goes to handleSendResult().
    void tencentShareLinkContent(const QVariantMap& content);

    // An alert "Error" with "取消" for a refused send; nothing for 0 (sent) or a code the kit does not
    // document.
    void handleSendResult(int code);

    // The alert's text for `code`; empty when there is no alert.
    static QString sendResultMessage(int code);
    // The preview picture's address for `content`.
    static QUrl previewImageUrl(const QVariantMap& content);

private:
    TencentShare() = default;
};
