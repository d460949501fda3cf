// Tessaly worker client — the device clock (settable by tests) and date formatting.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace plat {

class Clock {
public:
    // Now, or the fixed moment set by tests.
    static QDateTime now();
    static qint64 nowSecs();
    static void setFixed(const QDateTime& moment); // an invalid moment goes back to the real clock
};

QTimeZone shanghaiZone();

// Formats a moment with a date format in the phone's pattern letters ("yyyy-MM-dd HH:mm:ss"), in the
// given zone (default: Asia/Shanghai, the service's zone).
QString formatDate(const QDateTime& moment, const QString& format, const QTimeZone& zone = shanghaiZone());
// Reads a text in the same pattern letters; an invalid QDateTime when it does not match.
QDateTime parseDate(const QString& text, const QString& format, const QTimeZone& zone = shanghaiZone());

} // namespace plat
