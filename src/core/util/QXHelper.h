// Tessaly worker client — the rules, vocabulary texts, answer readers and small services every screen shares.
#pragma once

#include "core/model/OrderRecords.h"
#include "platform/ui/Label.h"

#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace QXHelper {

// --- Input rules. All of them answer false for a null text. ---

// Mobile number (the text as typed, not trimmed): one of the four operator number plans.
bool DetermineWhetherCorrectMobileNumber(const QString& text);
// User name: trimmed of spaces and tabs, 2 to 25 of CJK ideographs, '_', ASCII letters and digits.
bool DetermineWhetherCorrectUserName(const QString& text);
// Password: trimmed, 6 to 20 characters with at least one ASCII digit and one ASCII letter.
bool DetermineWhetherCorrectPassWord(const QString& text);
// Identity card: 15 or 18 characters, digits, the last one may be x or X.
bool validateIdentityCard(const QString& text);

// --- Vocabulary texts; a value not listed gives the last row's text (mostly the empty text). ---

QString textByOrderState(quint64 state); // -1 "全部", 0 "待提货" .. 5 "已取消"
QString textByOrderType(quint64 type);   // 0 "配送" .. 4 "维修"
QString textByCarType(quint64 type);     // 0 "大型货车" .. 4 "其他"
QString textByMessageType(quint64 type); // 0 "中奖公告", 1 "通知", 2 "活动公告"
QString getIdentifyString(quint64 atype); // 0 "审核中...", 1 "认证成功", 2 "认证失败", else "未认证"

// The text, or the empty text for a null one.
QString validString(const QString& text);

// --- Answer readers. ---

// The business outcome "RESULT" of an answer: -1 without an answer or without the key; a number as its
// integer value; a text by its leading integer (0 when it has none); null, true/false and other kinds
// read as -1, 1/0 and -1.
int validResult(const std::optional<QJsonObject>& answer);
int validResult(const QJsonObject& answer);
// The same for "CODE".
int validCode(const std::optional<QJsonObject>& answer);
int validCode(const QJsonObject& answer);
// Whether the answer holds `key` ("RESULT", "CODE", "flag"...) in a form no outcome can be read from:
// null, a list, an object, a text without a leading integer, or a number that is no whole number. An
// absent key is not unreadable (the screens give it its own meaning).
bool outcomeUnreadable(const QJsonObject& answer, const QString& key);

// "k1=v1&k2=v2" of the parameters in key order; nothing is escaped; the empty text for no parameters.
QString getFormDataStringWithDictParams(const QVariantMap& params);

// --- Money and remaining-time texts. ---

// "0元" for a null text; else the amount (money::readAmount, the empty text reads 0) to the nearest cent
// followed by "元", the "元" in the system font of 9 points.
plat::AttributedString getAttributedMoneyString(const QString& amount);

// Seconds left of an order: `validityPeriod` hours after `createTime` ("yyyy-MM-dd HH:mm:ss", local
// time; an unreadable time counts as 1970), against plat::Clock (or the test clock); never below 0.
double calculateTimeRemainByOrder(const Order& order);
// The same in whole seconds, never below 0 and capped far beyond any real order (so an absurd validity
// period converts without overflow).
qint64 wholeSecondsRemainByOrder(const Order& order);
// "剩余时间:%ld分%ld秒" under an hour, else "剩余时间:%ld时%ld分%ld秒" (hours may exceed 24).
QString calculateTimeRemainFormatStringByOrder(const Order& order);
// "剩余时间:%02ld天%02ld时%02ld分%02ld秒".
QString calculateDayTimeRemainFormatStringByOrder(const Order& order);

// Tests: the clock of the remaining-time texts (an empty function goes back to the platform clock).
void setClockForTesting(std::function<QDateTime()> clock);

// --- Message box. ---

// Fades a black box with the white text just above the middle of the key window over 1.5 s.
// Does nothing when there is no window to show it on.
void showMessage(const QString& message);

// --- Photo compression. ---

// Re-encodes as JPEG towards `maxKiB` kibibytes: first at quality 1.0; when larger, at most four passes
// scaled to 0.8, 0.6, 0.4, 0.2 of the width. Returns the decoded result (a null image for a null one).
QImage compressImage(const QImage& image, qint64 maxKiB);
// The image drawn at `targetWidth` pixels wide, aspect kept.
QImage imageCompressForWidth(const QImage& image, double targetWidth);

// --- Views by name (what nib loading was on the phone). ---

using ViewFactory = std::function<QWidget*(QObject* owner)>;
// Registers how to build the view called `name` (usually its class name). A later registration wins.
void registerView(const QString& name, ViewFactory factory);
// A new view built by the factory registered under `name`, without a parent; nullptr for an unknown name.
QWidget* getCustomerView(const QString& name, QObject* owner = nullptr);

} // namespace QXHelper
