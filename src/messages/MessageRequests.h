// Tessaly worker client — requests the message lists share.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace messages {

// "center/deleteUserMsg" for `ids` (one id, or several as "{id,id}"). A failure shows its text (a refusal its
// "RESULT", an answer without a readable one "删除失败"); on success
// `done` runs (while `context` lives) and the "我的" summary is told to reload its unread count.
void deleteUserMessages(const QString& ids, QObject* context, std::function<void()> done);

} // namespace messages
