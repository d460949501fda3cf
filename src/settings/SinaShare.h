// Tessaly worker client — the microblog sender: nothing is shared there yet, so a link goes nowhere.
#pragma once

#include "platform/sdk/ShareKits.h"

#include <QVariantMap>

class SinaShare {
public:
    // The one instance of the process (main thread only).
    static SinaShare* getInstanceSinaShare();

    // Sends nothing.
    void sinaShareLinkContent(const QVariantMap& content);
    // An empty message.
    plat::WeiboMessage messageToShare() const;

private:
    SinaShare() = default;
};
