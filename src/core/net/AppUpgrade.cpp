// Tessaly worker client — the upgrade check run on every activation, and its "升级" alert.
#include "core/net/AppUpgrade.h"

#include "core/model/RecordMapper.h"
#include "core/model/ServiceRecords.h"
#include "core/net/QXNetAPIClient.h"
#include "core/util/QXHelper.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/AlertView.h"

#include <QJsonObject>
#include <QUrl>

// A function-local static is not destroyed before program exit, so the this captured by
// checkUpgrade's callback keeps naming this object.
AppUpgrade& AppUpgrade::shareInstance() {
    static AppUpgrade instance;
    return instance;
}

// The reply comes later in the callback, which returns without a word on a network error or an
// answer that is not an object.
void AppUpgrade::checkUpgrade() {
    const QVariantMap params{{"system", "1"}, {"code", kVersionCode}};
    QXNetAPIClient::sharedJsonClient().requestJsonDataWithPath(
        "common/clientVersion", params, QXNetAPIClient::Get,
        [this](const QJsonValue& answer, const std::optional<NetError>& error) {
            if (error || !answer.isObject())
                return;
            // A JSON null stands for a key the answer leaves out, as it does for every record.
            QJsonObject object = answer.toObject();
            // erase returns the next position, so the loop advances only when it keeps an entry;
            // afterwards "FLAG": null counts the same as a missing FLAG.
            for (auto it = object.begin(); it != object.end();)
                it = it->isNull() ? object.erase(it) : std::next(it);
            // An answer that cannot be read offers nothing: no "升级" alert without a readable verdict.
            const QJsonValue description = object.value("DESCRIPTION");
            // DESCRIPTION must be text or absent; a number there would otherwise become its
            // decimal text in the alert.
            if (QXHelper::outcomeUnreadable(object, "FLAG") ||
                QXHelper::outcomeUnreadable(object, "UPGRADE") ||
                !(description.isString() || description.isUndefined()))
                return;
            const UpgradeMessage message = UpgradeMessage::fromJson(object);
            // A missing FLAG is a null QString, which leadingInteger reads as 0, so only a FLAG
            // starting with a non-zero integer such as "1" stops here.
            if (model::leadingInteger(message.FLAG) != 0)
                return;
            // "1" and " 01" both read as 1 and make the upgrade compulsory; "2" does not.
            needUpgrade_ = model::leadingInteger(message.UPGRADE) == 1;
            // An alert from an earlier activation is dismissed first, so at most one "升级" alert is
            // kept in alertView_.
            if (alertView_) {
                alertView_->dismiss();
                alertView_ = nullptr;
            }
            auto* alert = needUpgrade_ ? new plat::AlertView("升级", message.DESCRIPTION, "更新")
                                       : new plat::AlertView("升级", message.DESCRIPTION, "取消", {"更新"});
            alert->setDelegate(
                [this](plat::AlertView* view, int index) { alertViewClickedButtonAtIndex(view, index); });
            alertView_ = alert;
            alert->show();
        });
}

// In the compulsory alert "更新" is the cancel button and its only button; in the optional one,
// index 1 is taken as the "更新" button.
void AppUpgrade::alertViewClickedButtonAtIndex(plat::AlertView* alert, int buttonIndex) {
    if (needUpgrade_) {
        if (alert && buttonIndex == alert->cancelButtonIndex())
            goToAppstore();
    } else if (buttonIndex == 1) {
        goToAppstore();
    }
}

QString AppUpgrade::storeUrl() {
    return QStringLiteral("https://itunes.apple.com/app/id%1").arg(config::value("upgrade/store_id"));
}

void AppUpgrade::goToAppstore() {
    plat::UrlOpener::openUrl(QUrl(storeUrl()));
}
