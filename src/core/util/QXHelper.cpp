// Tessaly worker client — the rules, vocabulary texts, answer readers and small services every screen shares.
#include "core/util/QXHelper.h"

#include "core/model/RecordMapper.h"
#include "core/util/Money.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPalette>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

// The category under which photo compression logs sizes and view lookup warns about unknown names.
Q_LOGGING_CATEGORY(lcHelper, "tessaly.util.helper")

namespace QXHelper {

namespace {

// Each rule has to match the whole text; a match on part of it is not enough.
QRegularExpression wholeText(const QString& pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

// Spaces and tabs off both ends; line breaks stay.
QString trimmedOfBlanks(const QString& text) {
    // Unlike QString::trimmed, only spaces and tabs are removed; line breaks and other white space
    // stay.
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

// Any value at or past the table's end gives `other`. This includes the very large quint64 that a
// negative state turns into.
QString fromTable(const QStringList& table, quint64 value, const QString& other) {
    return value < quint64(table.size()) ? table.at(qsizetype(value)) : other;
}

// Saturates instead of wrapping: an outcome above the int range becomes INT_MAX, and one below it
// becomes INT_MIN.
int to32(qint64 v) {
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int readOutcome(const std::optional<QJsonObject>& answer, QLatin1StringView key) {
    if (!answer)
        return -1;
    const auto it = answer->constFind(key);
    if (it == answer->constEnd())
        return -1;
    const QJsonValue value = *it;
    switch (value.type()) {
    case QJsonValue::Double:
        // A number that integerValue does not accept as an integer reads -1, the same as a missing
        // key.
        if (const auto i = model::detail::integerValue(QCborValue::fromJsonValue(value)))
            return to32(*i);
        return -1;
    case QJsonValue::String:
        return to32(model::leadingInteger(value.toString()));
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default: // null, objects and arrays carry no outcome
        return -1;
    }
}

// One clock is shared by every caller in the process. It stays empty, meaning the platform clock,
// until setClockForTesting sets it.
std::function<QDateTime()>& clockOverride() {
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime now() {
    return clockOverride() ? clockOverride()() : plat::Clock::now();
}

// Form values: booleans become "1"/"0", floating values go through model::decimalText instead of
// QVariant's own conversion, and everything else uses toString.
QString describe(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return model::decimalText(value.toDouble());
    default:
        return value.toString();
    }
}

// One registry serves the whole process; it is created on first use.
QHash<QString, ViewFactory>& viewFactories() {
    static QHash<QString, ViewFactory> factories;
    return factories;
}

QByteArray jpeg(const QImage& image, double quality) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The 0..1 quality is scaled to 0..100 and clamped, so 0.37 gives 37 and 2.5 gives 100. If
    // encoding fails, `data` stays empty.
    image.save(&buffer, "JPG", qBound(0, int(std::lround(quality * 100)), 100));
    return data;
}

} // namespace

// The text is matched as typed, so leading or trailing spaces make a number fail.
bool DetermineWhetherCorrectMobileNumber(const QString& text) {
    if (text.isNull())
        return false;
    // Static, so the four patterns are compiled once; a number passes when any one of them
    // matches.
    static const QRegularExpression patterns[] = {
        wholeText(QStringLiteral("^1(3[0-9]|4[5-7]|5[0-35-9]|7[7-8]|8[0-9])\\d{8}$")),
        wholeText(QStringLiteral("^1(34[0-8]|(3[5-9]|47|5[017-9]|78|8[23478])\\d)\\d{7}$")),
        wholeText(QStringLiteral("^1(3[0-2]|45|5[256]|76|8[56])\\d{8}$")),
        wholeText(QStringLiteral("^1((33|53|77|8[019])[0-9]|349)\\d{7}$")),
    };
    for (const QRegularExpression& pattern : patterns) {
        if (pattern.match(text).hasMatch())
            return true;
    }
    return false;
}

bool DetermineWhetherCorrectUserName(const QString& text) {
    if (text.isNull())
        return false;
    const QString name = trimmedOfBlanks(text);
    // The length is checked after trimming. The pattern below also needs at least 2 characters and
    // rejects inner spaces, so "a" and "a b" both fail.
    if (name.size() < 1 || name.size() > 25)
        return false;
    static const QRegularExpression pattern = wholeText(QStringLiteral("[\u4e00-\u9fa5_a-zA-Z0-9]{2,25}"));
    return pattern.match(name).hasMatch();
}

bool DetermineWhetherCorrectPassWord(const QString& text) {
    if (text.isNull())
        return false;
    const QString password = trimmedOfBlanks(text);
    // Example: "abc123" passes; "abcdef" fails for lack of a digit; "  ab12c  " trims to 5
    // characters and fails.
    if (password.size() < 6 || password.size() > 20)
        return false;
    bool digit = false, letter = false;
    // Only ASCII counts here, so full-width digits or letters do not satisfy the rule.
    for (QChar c : password) {
        digit = digit || (c >= u'0' && c <= u'9');
        letter = letter || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    }
    return digit && letter;
}

bool validateIdentityCard(const QString& text) {
    if (text.isEmpty())
        return false;
    // 14 digits plus a last character gives 15, and 17 digits plus one gives 18; only that last
    // character may be x or X.
    static const QRegularExpression pattern = wholeText(QStringLiteral("^(\\d{14}|\\d{17})(\\d|[xX])$"));
    return pattern.match(text).hasMatch();
}

QString textByOrderState(quint64 state) {
    // The "all" state is checked before the table is consulted. Any other value past the table's
    // end gives the empty text.
    if (state == Order::kStateAll)
        return QStringLiteral("全部");
    static const QStringList texts = {"待提货", "待完成", "待审核", "待评价", "已完成", "已取消"};
    return fromTable(texts, state, QString(""));
}

QString textByOrderType(quint64 type) {
    static const QStringList texts = {"配送", "安装", "配送一体", "保养", "维修"};
    return fromTable(texts, type, QString(""));
}

QString textByCarType(quint64 type) {
    static const QStringList texts = {"大型货车", "中型货车", "小型货车", "小型面包", "其他"};
    return fromTable(texts, type, QString(""));
}

QString textByMessageType(quint64 type) {
    static const QStringList texts = {"中奖公告", "通知", "活动公告"};
    return fromTable(texts, type, QString(""));
}

QString getIdentifyString(quint64 atype) {
    static const QStringList texts = {"审核中...", "认证成功", "认证失败"};
    // Unlike the other tables, an unlisted value here gives "未认证" rather than the empty text.
    return fromTable(texts, atype, QStringLiteral("未认证"));
}

QString validString(const QString& text) {
    // Callers always get a non-null text, so later null checks on it fail.
    return text.isNull() ? QString("") : text;
}

int validResult(const std::optional<QJsonObject>& answer) {
    return readOutcome(answer, QLatin1StringView("RESULT"));
}
int validResult(const QJsonObject& answer) {
    return validResult(std::optional<QJsonObject>(answer));
}
int validCode(const std::optional<QJsonObject>& answer) {
    return readOutcome(answer, QLatin1StringView("CODE"));
}
int validCode(const QJsonObject& answer) {
    return validCode(std::optional<QJsonObject>(answer));
}

// Example: " -7" is readable (false); "abc", "-" and "" are unreadable (true). A boolean is never
// unreadable, because it reads as 1 or 0.
bool outcomeUnreadable(const QJsonObject& answer, const QString& key) {
    const auto it = answer.constFind(key);
    if (it == answer.constEnd())
        return false;
    const QJsonValue value = *it;
    switch (value.type()) {
    case QJsonValue::Double:
        return !model::wholeNumber(value).has_value();
    case QJsonValue::String: {
        const QString text = value.toString().trimmed();
        // At most one sign is skipped; the character right after it must be an ASCII digit.
        const qsizetype digit = (text.startsWith(u'-') || text.startsWith(u'+')) ? 1 : 0;
        return digit >= text.size() || text[digit] < u'0' || text[digit] > u'9';
    }
    case QJsonValue::Bool:
        return false;
    default: // null, lists and objects
        return true;
    }
}

// QVariantMap iterates in key order, so {b: 1.5, a: true} gives "a=1&b=1.5" once the trailing '&'
// is chopped.
QString getFormDataStringWithDictParams(const QVariantMap& params) {
    QString text("");
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        text += it.key() + u'=' + describe(it.value()) + u'&';
    // Fewer than 3 characters happens with no parameters, or with a single "=&" from an empty key
    // and empty value; both give the empty text.
    if (text.size() < 3)
        return QString("");
    text.chop(1);
    return text;
}

plat::AttributedString getAttributedMoneyString(const QString& amount) {
    // A null text and an empty text differ: null gives "0元", while empty reads as 0 and gives
    // "0.00元".
    plat::AttributedString result(amount.isNull() ? QStringLiteral("0元")
                                                  : money::yuanText(money::readAmount(amount)));
    // Only the first "元" is shrunk to 9 points; an amount text cannot hold another.
    const int yuan = int(result.text.indexOf(u'元'));
    if (yuan >= 0)
        result.addFont(yuan, 1, plat::systemFont(9));
    return result;
}

double calculateTimeRemainByOrder(const Order& order) {
    // The period is read in hours and turned into seconds: "24" gives 86400.
    const double period = money::readAmount(order.validityPeriod) * 60 * 60;
    QDateTime created = QDateTime::fromString(order.createTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // An unreadable creation time counts as 0 (1970), so nearly all of the period has passed and
    // the result is usually clamped to 0.
    const double createdSecs = created.isValid() ? double(created.toMSecsSinceEpoch()) / 1000.0 : 0.0;
    const double nowSecs = double(now().toMSecsSinceEpoch()) / 1000.0;
    return std::max(0.0, period - (nowSecs - createdSecs));
}

qint64 wholeSecondsRemainByOrder(const Order& order) {
    // About 146 million years: far beyond any order, and well inside qint64 after any arithmetic below.
    constexpr double kCap = 4.6e15;
    const double left = calculateTimeRemainByOrder(order);
    if (!(left > 0)) // NaN included
        return 0;
    // Cuts to whole seconds: 3599.9 gives 3599.
    return left >= kCap ? qint64(kCap) : qint64(std::floor(left));
}

QString calculateTimeRemainFormatStringByOrder(const Order& order) {
    const qint64 s = wholeSecondsRemainByOrder(order);
    // Example: 3725 s gives "1时2分5秒", and 125 s, being under an hour, gives "2分5秒".
    const qint64 minutes = (s % 3600) / 60, seconds = (s % 3600) % 60;
    if (s < 3600)
        return QStringLiteral("剩余时间:%1分%2秒").arg(minutes).arg(seconds);
    return QStringLiteral("剩余时间:%1时%2分%3秒").arg(s / 3600).arg(minutes).arg(seconds);
}

QString calculateDayTimeRemainFormatStringByOrder(const Order& order) {
    const qint64 s = wholeSecondsRemainByOrder(order);
    // Example: 90061 s is 1 day with 3661 s left over, giving "01天01时01分01秒". Each field is padded
    // to two digits, and days may grow past two digits.
    const qint64 rest = s % 86400;
    return QStringLiteral("剩余时间:%1天%2时%3分%4秒")
        .arg(s / 86400, 2, 10, QChar(u'0'))
        .arg(rest / 3600, 2, 10, QChar(u'0'))
        .arg((rest % 3600) / 60, 2, 10, QChar(u'0'))
        .arg((rest % 3600) % 60, 2, 10, QChar(u'0'));
}

void setClockForTesting(std::function<QDateTime()> clock) {
    clockOverride() = std::move(clock);
}

void showMessage(const QString& message) {
    plat::Window* window = plat::Application::keyWindow();
    if (!window)
        return;
    const QSize screen = plat::Application::screenSize();
    const QFont font = plat::systemFont(15);
    // The text is wrapped to the screen width minus 20 (10 px each side); the 9000 height is only
    // a large bound for measuring.
    const QRect measured = QFontMetrics(font).boundingRect(QRect(0, 0, screen.width() - 20, 9000),
                                                           Qt::AlignLeft | Qt::TextWordWrap, message);
    const int w = measured.width(), h = measured.height();

    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("messageBox"));
    // The box lets mouse events through, so taps reach the screen beneath it while it fades.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, Qt::black);
    box->setPalette(palette);

    auto* label = new QLabel(message, box);
    label->setObjectName(QStringLiteral("messageLabel"));
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setGeometry(10, 5, w, h);

    // The box is the text plus 10 px padding left and right and 5 px top and bottom. It is centred
    // horizontally, with its bottom edge 10 px above the screen's middle.
    box->setGeometry((screen.width() - w - 20) / 2, screen.height() / 2 - (h + 10) - 10, w + 20, h + 10);
    window->addOverlay(box, true);

    auto* opacity = new QGraphicsOpacityEffect(box);
    opacity->setOpacity(1.0);
    box->setGraphicsEffect(opacity);
    auto* fade = new QPropertyAnimation(opacity, "opacity", box);
    fade->setDuration(1500);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // The opacity effect and the animation are children of the box, so deleting the box when the
    // fade ends removes all three.
    QObject::connect(fade, &QPropertyAnimation::finished, box, &QObject::deleteLater);
    fade->start();
}

QImage imageCompressForWidth(const QImage& image, double targetWidth) {
    // A null or zero-width image comes back unchanged; this avoids dividing by its width.
    if (image.isNull() || image.width() <= 0)
        return image;
    const double height = image.height() * (targetWidth / image.width());
    // Each side is at least 1 px: 4000×3000 drawn to 800 wide becomes 800×600.
    const QSize size(qMax(1, int(std::lround(targetWidth))), qMax(1, int(std::lround(height))));
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    painter.end();
    return result;
}

QImage compressImage(const QImage& image, qint64 maxKiB) {
    if (image.isNull())
        return image;
    QByteArray data = jpeg(image, 1.0);
    // Integer division in KiB means 500.9 KiB counts as 500 and passes a 500 limit.
    if (data.size() / 1024 > maxKiB) {
        for (int pass = 1; pass <= 4; ++pass) {
            // Each pass scales the original image, not the previous pass's result.
            const double factor = (5 - pass) / 5.0; // 0.8, 0.6, 0.4, 0.2
            const QImage scaled = imageCompressForWidth(image, factor * image.width());
            // The quality comes from the size of the previous encoding. Example: 2048 KiB against
            // a 500 KiB limit gives about 0.244, which jpeg turns into quality 24.
            const double quality = double(maxKiB) * 1024.0 / double(qMax<qsizetype>(1, data.size()));
            data = jpeg(scaled, quality);
            if (data.size() / 1024 <= maxKiB)
                break;
        }
    }
    qCDebug(lcHelper) << "compressed photo to" << data.size() << "bytes";
    // The image is decoded back so callers get it as the JPEG holds it. Empty data gives a null
    // image.
    return QImage::fromData(data, "JPG");
}

void registerView(const QString& name, ViewFactory factory) {
    // Inserting under an existing name replaces the earlier factory.
    viewFactories().insert(name, std::move(factory));
}

QWidget* getCustomerView(const QString& name, QObject* owner) {
    const auto it = viewFactories().constFind(name);
    // An empty factory counts as unregistered; both cases are logged and give nullptr.
    if (it == viewFactories().constEnd() || !*it) {
        qCWarning(lcHelper) << "no view registered under" << name;
        return nullptr;
    }
    return (*it)(owner);
}

} // namespace QXHelper
