// Tessaly worker client — the request signature ("reqEncStr" over all parameters and "reqTime").
#pragma once

#include <QString>
#include <QVariantMap>

namespace Sha1Sign {

// {"reqEncStr": 40 upper-case hex digits, "reqTime": the signed time text} for the caller's parameters.
// Every value is signed by its wire text (plat::parameterText); "unique" and "reqTime" of the caller are
// replaced by the signer's own. "unique" never leaves the device.
QVariantMap sha1SignParams(const QVariantMap& params);

// The same signature for a given time text; the sandbox recomputes a received signature with it.
QString signatureAt(const QVariantMap& params, const QString& reqTime);

// {"unique": the unique value, "reqTime": currentTimeStamp()}.
QVariantMap defaultParams();

// Now as "yyyy-MM-dd HH:mm:ss" in the device's time zone.
QString currentTimeStamp();

// Each key followed by its value, keys ascending ignoring case (ties by exact comparison), no separators.
QString sortDictionaryByKeyAscend(const QVariantMap& params);

// Upper-case hex SHA-1 of signing constant + text + signing constant.
QString creatSign(const QString& text);

} // namespace Sha1Sign
