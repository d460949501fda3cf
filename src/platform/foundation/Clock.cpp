// Tessaly worker client — the device clock (settable by tests) and date formatting.
#include "platform/foundation/Clock.h"

#include <QLocale>

namespace plat {
namespace {
QDateTime& fixedMoment() {
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime Clock::now() {
    const QDateTime& fixed = fixedMoment();
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

qint64 Clock::nowSecs() {
    return now().toSecsSinceEpoch();
}

void Clock::setFixed(const QDateTime& moment) {
    fixedMoment() = moment;
}

QTimeZone shanghaiZone() {
    static const QTimeZone zone = [] {
        QTimeZone z("Asia/Shanghai");
        return z.isValid() ? z : QTimeZone(8 * 3600);
    }();
    return zone;
}

// The phone's pattern letters and Qt's agree for the ones the screens use (y, M, d, H, h, m, s, a);
// formatting goes through the C locale so digits and names do not follow the machine's locale.
QString formatDate(const QDateTime& moment, const QString& format, const QTimeZone& zone) {
    if (!moment.isValid())
        return {};
    QString qtFormat = format;
    qtFormat.replace("a", "AP");
    return QLocale::c().toString(moment.toTimeZone(zone), qtFormat);
}

QDateTime parseDate(const QString& text, const QString& format, const QTimeZone& zone) {
    QString qtFormat = format;
    qtFormat.replace("a", "AP");
    QDateTime dt = QLocale::c().toDateTime(text, qtFormat);
    if (!dt.isValid())
        return {};
    dt.setTimeZone(zone);
    return dt;
}

} // namespace plat
