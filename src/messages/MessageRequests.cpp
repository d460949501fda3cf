// Tessaly worker client — requests the message lists share.
#include "messages/MessageRequests.h"

#include "core/model/AccountShared.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/QXHelper.h"
#include "platform/foundation/NotificationCenter.h"

#include <QPointer>

namespace messages {

void deleteUserMessages(const QString& ids, QObject* context, std::function<void()> done) {
    // The QPointer becomes null once context is destroyed. An answer that arrives later then does
    // nothing: no message, no done and no notification.
    QPointer<QObject> alive(context);
    QXNetAPIManager::sharedManager().requestQX(
        "center/deleteUserMsg", {{"id", ids}},
        [alive, done = std::move(done)](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (!alive)
                return;
            // With no readable answer object, the network failure text is shown.
            const std::optional<QJsonObject> object = account::answerObject(answer);
            if (!object) {
                QXHelper::showMessage(QStringLiteral("网络访问失败，请重试。"));
                return;
            }
            // An answer without a readable outcome is a failure with words, not the reader's -1.
            if (!object->contains(QStringLiteral("RESULT")) ||
                QXHelper::outcomeUnreadable(*object, QStringLiteral("RESULT"))) {
                QXHelper::showMessage(QStringLiteral("删除失败"));
                return;
            }
            // Any non-zero result is shown as its number, so a result of 3 shows "3".
            const int result = QXHelper::validResult(object);
            if (result != 0) {
                QXHelper::showMessage(QString::number(result));
                return;
            }
            if (done)
                done();
            // The notification is posted only on success, after done has run.
            plat::NotificationCenter::defaultCenter().post(account::kUserInformationUpdate);
        },
        true);
}

} // namespace messages
