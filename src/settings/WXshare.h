// Tessaly worker client — hands a link (or a text) to the WeChat kit, for one contact or the moments.
#pragma once

#include <QVariantMap>

class WXshare {
public:
    // The kit's scenes.
    static constexpr int kSceneSession = 0;
    static constexpr int kSceneTimeline = 1;

    // A web-page message from `content` ("url", "img", "title", "description"; every value taken as
    // text): the application image named by "img" is the thumbnail. The kit's answer is not examined.
    static void wxSence(int scene, const QVariantMap& content);
    // A text-only message.
    static void wxSence(int scene, const QString& content);
};
