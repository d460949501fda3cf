// Tessaly worker client — names about the worker's account and a reader of answer objects, shared by the
// account, message and settings screens.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <optional>

namespace account {

// Posted when the current worker's record has changed (a login, a profile change); "我的" reloads.
inline constexpr const char* kUserInformationUpdate = "KUSERINFORMATIONUPDATE";
// The skill of the default team, whose workers edit neither their profile nor their service type.
inline constexpr const char* kDefaultTeamSkill = "5";

// Shown instead of sending a password when the password cipher (its plugin) is missing: a password
// never goes out as an empty text.
inline constexpr const char* kNoPasswordCipher = "无法加密密码，请重新安装应用后重试";

// The answer object of a JSON request, or nothing when no object came back.
inline std::optional<QJsonObject> answerObject(const QJsonValue& answer) {
    if (!answer.isObject())
        return std::nullopt;
    return answer.toObject();
}

} // namespace account
