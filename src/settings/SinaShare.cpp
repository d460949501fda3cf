// Tessaly worker client — the microblog sender.
#include "settings/SinaShare.h"

SinaShare* SinaShare::getInstanceSinaShare() {
    static SinaShare instance;
    return &instance;
}

void SinaShare::sinaShareLinkContent(const QVariantMap& /*content*/) {}

plat::WeiboMessage SinaShare::messageToShare() const {
    return {};
}
